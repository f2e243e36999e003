/*
 * Starts child programs with posix_spawn and waits for them, reducing every outcome to 0 for a
 * normal exit with status 0 and -1 otherwise. run_command and run_argv share spawn_and_wait.
 * run_argv_output adds a pipe that becomes the child's standard output.
 */
#include "command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "unique_fd.h"

extern char **environ;

static int wait_for(pid_t pid)
{
    int status;
    // waitpid is retried when a signal interrupts it; a child killed by a signal has no exit
    // status and gives -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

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
    return wait_for(pid);
}

int run_argv_output(const char *const argv[], char *out, size_t size)
{
    if (!argv || !argv[0] || !out || size == 0)
        return -1;
    out[0] = '\0';
    int ends[2];
    // Both pipe ends are close-on-exec, so the child does not inherit them; the dup2 onto
    // descriptor 1 gives the child a copy without that flag.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    unique_fd reader(ends[0]), writer(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writer.get(), 1);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or read would never see end of file after the child
    // exits.
    writer.reset();
    if (rc != 0)
        return -1;
    size_t used = 0;
    char block[512];
    ssize_t n;
    while ((n = read(reader.get(), block, sizeof block)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Once size - 1 bytes are kept, take becomes 0 and later blocks are read and dropped; with
        // size 8, a 20-byte output leaves 7 bytes.
        size_t take = std::min(static_cast<size_t>(n), size - 1 - used);
        std::memcpy(out + used, block, take);
        used += take;
    }
    out[used] = '\0';
    return wait_for(pid);
}

int run_command(const char *command)
{
    if (!command)
        return -1;
    // The shell is named by absolute path, so no PATH lookup is done.
    const char *argv[] = {"/bin/sh", "-c", command, nullptr};
    return spawn_and_wait(argv, false);
}

int run_argv(const char *const argv[])
{
    if (!argv || !argv[0])
        return -1;
    return spawn_and_wait(argv, true);
}
