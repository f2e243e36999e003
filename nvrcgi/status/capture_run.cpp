// The capture tool under supervision.
//
// "/8005" starts a supervisor process that outlives the request: it runs the
// capture tool (by argument vector, never through a shell), tells the
// request whether the tool came up, and ends the tool with SIGTERM (so that
// it completes its files) when asked to, or when the time limit has passed,
// whatever the browser does.  The supervisor holds an exclusive lock on the
// state file "running" for its whole life and keeps its pid in it: a stop
// signals that pid only while the lock shows the supervisor alive, and
// never signals any process by name.
#include "capture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "own_folder.h"
#include "paths.h"
#include "time_scale.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using steady = std::chrono::steady_clock;

// Device time: a capture left running ends after five minutes.
constexpr seconds CAPTURE_LIMIT{300};
// Real time: how long the tool may take to come up, and to end once told.
constexpr seconds TOOL_START_LIMIT{10};
constexpr seconds TOOL_END_LIMIT{5};
constexpr milliseconds CHECK_PERIOD{10};

constexpr char LOCK_FILE[] = "lock";
constexpr char RUNNING_FILE[] = "running";
constexpr char STARTED = 'S';

bool supervisor_alive(int running)
{
    if (flock(running, LOCK_EX | LOCK_NB) == 0) {
        flock(running, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

pid_t read_pid(int running)
{
    char text[24] = {};
    if (pread(running, text, sizeof text - 1, 0) <= 0)
        return -1;
    char *end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // Never 0 or -1: kill() would reach a whole group or every process.
    return end != text && pid > 1 ? static_cast<pid_t>(pid) : -1;
}

// Descriptors 0 to 2 go to /dev/null (the request's output must end with the
// request); every other one but keep is closed.
void detach_descriptors(std::initializer_list<int> keep)
{
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        dup2(null, fd);
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return;
    const int listing = dirfd(fds);
    while (const dirent *e = readdir(fds)) {
        const int fd = std::atoi(e->d_name);
        if (fd > 2 && fd != listing && std::find(keep.begin(), keep.end(), fd) == keep.end())
            close(fd);
    }
    closedir(fds);
}

// The first signal of set within wait, or 0 when none came.
int next_signal(const sigset_t &set, steady::duration wait)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(wait, steady::duration::zero()));
    timespec timeout{static_cast<time_t>(ns.count() / 1000000000), static_cast<long>(ns.count() % 1000000000)};
    const int sig = sigtimedwait(&set, nullptr, &timeout);
    return sig > 0 ? sig : 0;
}

// The capture tool, a child of the supervisor.  Once reaped its pid is
// never signalled again: it may belong to another process by then.
struct tool_process {
    pid_t pid;
    bool ended;
};

bool tool_ended(tool_process &tool)
{
    if (!tool.ended && waitpid(tool.pid, nullptr, WNOHANG) == tool.pid)
        tool.ended = true;
    return tool.ended;
}

// SIGTERM, so that the tool writes out what it holds; SIGKILL when it does
// not end in time.
void end_tool(tool_process &tool, const sigset_t &set)
{
    if (tool_ended(tool))
        return;
    kill(tool.pid, SIGTERM);
    const auto deadline = steady::now() + TOOL_END_LIMIT;
    while (!tool_ended(tool)) {
        if (steady::now() >= deadline) {
            kill(tool.pid, SIGKILL);
            waitpid(tool.pid, nullptr, 0);
            tool.ended = true;
            return;
        }
        next_signal(set, CHECK_PERIOD);
    }
}

// Whether the tool made its first file before it ended or was told to stop.
bool tool_came_up(tool_process &tool, int folder, const std::string &first_file, const sigset_t &set)
{
    const auto deadline = steady::now() + TOOL_START_LIMIT;
    struct stat st;
    while (steady::now() < deadline) {
        if (fstatat(folder, first_file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return true;
        if (tool_ended(tool) || next_signal(set, CHECK_PERIOD) == SIGTERM)
            return false;
    }
    return false;
}

// Waits for the tool to end by itself, for a stop, or for the time limit.
void supervise_tool(tool_process &tool, const sigset_t &set)
{
    const auto deadline = steady::now() + scaled(CAPTURE_LIMIT);
    while (steady::now() < deadline) {
        const int sig = next_signal(set, deadline - steady::now());
        if (sig == SIGCHLD && tool_ended(tool))
            return;
        if (sig == SIGTERM || sig == SIGINT)
            break;
    }
    end_tool(tool, set);
}

[[noreturn]] void supervisor(int running, int folder, const char *name, const char *const argv[], int report)
{
    detach_descriptors({running, folder, report});
    const std::string pid = std::to_string(getpid());
    if (ftruncate(running, 0) != 0 || pwrite(running, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        _exit(1);

    sigset_t set, unblocked;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGCHLD})
        sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &unblocked);
    tool_process tool{fork(), false};
    if (tool.pid == 0) {
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        if (fchdir(folder) == 0)
            execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    const bool up = tool.pid > 0 && tool_came_up(tool, folder, std::string(name) + "0", set);
    const char verdict = up ? STARTED : 'F';
    if (write(report, &verdict, 1) != 1 || !up) {
        if (tool.pid > 0)
            end_tool(tool, set);
        _exit(1);
    }
    close(report);
    supervise_tool(tool, set);
    _exit(0);
}

} // namespace

int capture_lock_take(capture_lock &held)
{
    held.state = open_own_device_folder(PATH_CAPTURE_STATE_DIR, 0700, folder_mode::exact);
    if (!held.state)
        return -1;
    held.lock.reset(openat(held.state.get(), LOCK_FILE, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    while (held.lock && flock(held.lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return -1;
    }
    return held.lock ? 0 : -1;
}

void capture_end_running(const capture_lock &held)
{
    unique_fd running(openat(held.state.get(), RUNNING_FILE, O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!running || !supervisor_alive(running.get()))
        return;
    const pid_t pid = read_pid(running.get());
    if (pid < 0 || kill(pid, SIGTERM) != 0)
        return;
    // The supervisor's lock goes with it, once the tool has ended.
    const auto deadline = steady::now() + TOOL_END_LIMIT + seconds(2);
    while (supervisor_alive(running.get()) && steady::now() < deadline)
        std::this_thread::sleep_for(CHECK_PERIOD);
}

int capture_launch(const capture_lock &held, int folder, const char *name, const char *const argv[])
{
    // Locked here and inherited by the supervisor: the lock is its from the
    // first moment, and stays held as long as it runs.
    unique_fd running(openat(held.state.get(), RUNNING_FILE, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!running || flock(running.get(), LOCK_EX | LOCK_NB) != 0)
        return -1;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;
    unique_fd report_in(report[0]), report_out(report[1]);

    std::fflush(nullptr); // nothing printed so far may be written twice
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // A session of its own, and the supervisor as the child of a process
        // that ends at once: it belongs to no request and no terminal.
        setsid();
        if (fork() == 0)
            supervisor(running.get(), folder, name, argv, report_out.get());
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    report_out.reset();
    running.reset();

    pollfd p{report_in.get(), POLLIN, 0};
    const int wait_ms = static_cast<int>(std::chrono::milliseconds(TOOL_START_LIMIT + seconds(2)).count());
    char verdict = 0;
    if (poll(&p, 1, wait_ms) != 1 || read(report_in.get(), &verdict, 1) != 1)
        return -1;
    return verdict == STARTED ? 0 : -1;
}
