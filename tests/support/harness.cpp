/*
 * Provides the test roots and the process runner the other support files build on. TempRoot makes
 * a unique directory under the system temp folder, creates the device folders in it and removes
 * the whole tree on destruction. run_process forks, joins three pipes to the child's standard
 * streams and drives them with poll from one thread, feeding stdin while draining stdout and
 * stderr so neither side stalls on a full pipe, until both output pipes close or the timeout kills
 * the child. The rest are small file, path and port helpers.
 */
#include "harness.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_nvr {

TempRoot::TempRoot()
{
    std::string tmpl = (fs::temp_directory_path() / "nvr-root-XXXXXX").string();
    // mkdtemp fills in XXXXXX in place; without a root no test can run, so failure aborts.
    if (!mkdtemp(tmpl.data()))
        std::abort();
    path_ = tmpl;
    for (const char *d : {"/tmp", "/var/run", "/mnt/nand/app", "/mnt/nand2", "/dev/shm", "/opt/app/bin"})
        fs::create_directories(path_ + d);
}

TempRoot::~TempRoot()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempRoot::at(std::string_view fixed) const
{
    return path_ + std::string(fixed);
}

const TempRoot &process_root()
{
    // The root is created first, then NVR_ROOT is set once, overwriting any value, through the
    // one-time initialisation of set.
    static const TempRoot root;
    static const bool set = setenv("NVR_ROOT", root.path().c_str(), 1) == 0;
    (void)set;
    return root;
}

static void set_nonblock(int fd)
{
    // Only the parent's ends, so a read or write returns EAGAIN instead of blocking when poll woke
    // for another descriptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

ProcResult run_process(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                       std::string_view stdin_data, int timeout_ms)
{
    ProcResult r;
    int in[2], out[2], err[2];
    // A failed pipe returns the default result, status -1, without starting a child.
    if (pipe(in) || pipe(out) || pipe(err))
        return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // After dup2 the originals are closed; a kept copy of in[1] would stop the child from ever
        // seeing the end of its input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        std::vector<char *> av, ev;
        for (auto &a : argv)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        for (auto &e : env)
            ev.push_back(const_cast<char *>(e.c_str()));
        ev.push_back(nullptr);
        execve(av[0], av.data(), ev.data());
        _exit(127);
    }
    // The parent closes the child's ends, so end of file on out and err comes when the child side
    // closes them.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    set_nonblock(in[1]);
    set_nonblock(out[0]);
    set_nonblock(err[0]);
    // Ignored for the whole test process, so writing to a child that quit without reading fails
    // with EPIPE rather than ending the test.
    signal(SIGPIPE, SIG_IGN);

    size_t sent = 0;
    // Empty input is closed at once, so the child sees end of file immediately.
    if (stdin_data.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open) {
        pollfd fds[3];
        int n = 0;
        int io = -1, oo = -1, eo = -1;
        if (in[1] >= 0) { io = n; fds[n++] = {in[1], POLLOUT, 0}; }
        if (out_open) { oo = n; fds[n++] = {out[0], POLLIN, 0}; }
        if (err_open) { eo = n; fds[n++] = {err[0], POLLIN, 0}; }
        // The time left is recomputed each round; at 0 the child is killed and the loop ends,
        // keeping the output read so far.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // An interrupted poll just goes round again.
        if (poll(fds, n, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        if (io >= 0 && (fds[io].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(in[1], stdin_data.data() + sent, stdin_data.size() - sent);
            if (w > 0)
                sent += static_cast<size_t>(w);
            // A write error other than EAGAIN, such as EPIPE, drops the rest of the input.
            if (w < 0 && errno != EAGAIN) sent = stdin_data.size();
            if (sent >= stdin_data.size()) { close(in[1]); in[1] = -1; }
        }
        if (oo >= 0 && (fds[oo].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t k = read(out[0], buf, sizeof buf);
            // 0 is end of file and closes the stream; EAGAIN after a spurious wake keeps it open.
            if (k > 0) r.out.append(buf, static_cast<size_t>(k));
            else if (k == 0 || errno != EAGAIN) out_open = false;
        }
        if (eo >= 0 && (fds[eo].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t k = read(err[0], buf, sizeof buf);
            if (k > 0) r.err.append(buf, static_cast<size_t>(k));
            else if (k == 0 || errno != EAGAIN) err_open = false;
        }
    }
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    int st = 0;
    // Blocking wait; after a timeout's SIGKILL the status is 128 + 9 = 137.
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

std::string bin_path(std::string_view name)
{
    // NVR_BIN_DIR is fixed at build time; bin_path("") gives the folder with a trailing slash.
    return std::string(NVR_BIN_DIR) + "/" + std::string(name);
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool write_file(const std::string &path, std::string_view data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    // False when the file could not be opened, such as in a missing folder, or the write failed.
    return static_cast<bool>(f);
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

int free_port()
{
    // Binding port 0 lets the kernel choose an unused port, which getsockname reports; a failed
    // socket or bind leaves 0.
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

} // namespace testing_nvr
