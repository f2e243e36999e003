/*
 * Children run with their own pipes, so a run's timing and output stay separate from this
 * process's.
 */
#include "bench_process.h"

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

run_result run_timed(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                     const std::string &input)
{
    int in[2], out[2];
    if (pipe(in) || pipe(out))
        fail("pipe");
    std::vector<char *> av, ev;
    for (const std::string &a : argv)
        av.push_back(const_cast<char *>(a.c_str()));
    for (const std::string &e : env)
        ev.push_back(const_cast<char *>(e.c_str()));
    av.push_back(nullptr);
    ev.push_back(nullptr);
    // Taken before fork, so ms covers exec, the run and the draining of the output until the child
    // is reaped.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The child keeps only its duplicated descriptors. If it kept in[1] open, its standard
        // input would never reach end of file.
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        execve(av[0], av.data(), ev.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        fail("write");
    // Closing the write end gives the child end of file, even when input is empty and nothing was
    // written.
    close(in[1]);
    run_result r{0, 0, 0, {}};
    // Static, so every call shares this 64 KiB buffer.
    static char buf[1 << 16];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        // head stops at 64 KiB: with 60 KiB held and 16 KiB read, room is 4 KiB. out_bytes still
        // counts all 16 KiB.
        const size_t room = sizeof buf - std::min(r.head.size(), sizeof buf);
        r.head.append(buf, std::min(static_cast<size_t>(n), room));
        r.out_bytes += static_cast<size_t>(n);
    }
    close(out[0]);
    int status;
    rusage usage{};
    // The exit status is not examined here. Callers judge the run by head.
    wait4(pid, &status, 0, &usage);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    return r;
}

device::device(const char *name, const std::vector<std::string> &coresim_args)
    : root(make_root(name)), env("NVR_ROOT=" + root), sim_(start_coresim(root, coresim_args))
{
    // The password comes on standard input. The reply must begin with "id=".
    if (run({BIN + "/nvrctl", "user", "add", "bench", "--type", "0"}, {env}, "bench password\n").find("id=") != 0)
        fail("nvrctl user add");
    session = run({BIN + "/nvrctl", "session", "new", "bench"}, {env});
    // Only the first line of nvrctl's output is kept as the session id.
    session = session.substr(0, session.find('\n'));
}

device::~device()
{
    // coresim is stopped before its root is deleted.
    stop(sim_);
    std::filesystem::remove_all(root);
}

std::vector<std::string> device::request(const std::string &method, const std::string &path) const
{
    // Callers add QUERY_STRING or CONTENT_LENGTH themselves.
    return {env,
            "REQUEST_METHOD=" + method,
            "PATH_INFO=" + path,
            "CONTENT_TYPE=application/json",
            "REMOTE_ADDR=127.0.0.1",
            "HTTP_COOKIE=sessionId=" + session,
            "TZ=UTC"};
}

} // namespace bench
