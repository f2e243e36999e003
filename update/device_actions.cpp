/*
 * Device builds run system programs through fork and execv and wait for them; host builds replace
 * each action with a no-op or a note under the device root.
 */
#include "device_actions.h"

#include "paths.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#ifdef NVR_DEVICE_BUILD

#include <cerrno>
#include <sys/wait.h>

int run_program(const char *const argv[])
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        execv(argv[0], const_cast<char *const *>(argv));
        // _exit, not exit: the child leaves the parent's stdio buffers and exit handlers alone;
        // 127 marks a failed exec.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child killed by a signal counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

int free_page_cache()
{
    FILE *f = std::fopen("/proc/sys/vm/drop_caches", "we");
    int rc = f && std::fputs("3\n", f) >= 0 ? 0 : -1;
    if (f && std::fclose(f) != 0)
        rc = -1;
    sync();
    return rc;
}

void sync_file_systems()
{
    sync();
}

int restart_device()
{
    sleep(3);
    static const char *const argv[] = {"/sbin/reboot", nullptr};
    return run_program(argv);
}

#else

int free_page_cache()
{
    return 0;
}

void sync_file_systems()
{
}

int restart_device()
{
    std::string note = device_path(PATH_REBOOT_NOTE);
    make_parent_folders(note);
    // Append mode keeps one line per restart requested.
    FILE *f = std::fopen(note.c_str(), "ae");
    if (!f)
        return -1;
    std::fputs("reboot\n", f);
    return std::fclose(f) == 0 ? 0 : -1;
}

#endif
