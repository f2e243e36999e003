#include "command.h"

#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

static int spawn_and_wait(const char *const argv[], bool search_path)
{
    // Whatever we printed so far must reach the client before the child's output.
    std::fflush(stdout);
    pid_t pid;
    char *const *args = const_cast<char *const *>(argv);
    int rc = search_path ? posix_spawnp(&pid, argv[0], nullptr, nullptr, args, environ)
                         : posix_spawn(&pid, argv[0], nullptr, nullptr, args, environ);
    if (rc != 0)
        return -1;
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

int run_command(const char *command)
{
    if (!command)
        return -1;
    const char *argv[] = {"/bin/sh", "-c", command, nullptr};
    return spawn_and_wait(argv, false);
}

int run_argv(const char *const argv[])
{
    if (!argv || !argv[0])
        return -1;
    return spawn_and_wait(argv, true);
}
