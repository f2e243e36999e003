// What the status and log benchmarks share: a device root of their own,
// coresim serving it, a session of an administrator, and whole processes
// timed with their peak memory while their output is drained through a
// pipe, as the web server drains a CGI program's.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

inline const std::string BIN = NVR_BIN_DIR;

[[noreturn]] inline void fail(const std::string &what)
{
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

struct run_result {
    double ms;
    long peak_kib;
    size_t out_bytes;
    std::string head; // the first 64 KiB of the output
};

// Runs argv with env and input; its output is read and dropped.
inline run_result run(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                      const std::string &input = "")
{
    int in[2], out[2];
    if (pipe(in) || pipe(out))
        fail("pipe");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        std::vector<char *> av, ev;
        for (auto &a : argv)
            av.push_back(const_cast<char *>(a.c_str()));
        for (auto &e : env)
            ev.push_back(const_cast<char *>(e.c_str()));
        av.push_back(nullptr);
        ev.push_back(nullptr);
        execve(av[0], av.data(), ev.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        fail("write");
    close(in[1]);
    run_result r{0, 0, 0, {}};
    static char buf[1 << 16];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        if (r.head.size() < sizeof buf)
            r.head.append(buf, static_cast<size_t>(std::min<ssize_t>(n, static_cast<ssize_t>(sizeof buf - r.head.size()))));
        r.out_bytes += static_cast<size_t>(n);
    }
    close(out[0]);
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    return r;
}

// A fresh device root with coresim serving it (args: its mode), and an
// administrator's session.
class device {
public:
    explicit device(const std::vector<std::string> &coresim_args)
    {
        char dir[] = "/tmp/nvr-bench-XXXXXX";
        if (!mkdtemp(dir))
            fail("mkdtemp");
        root = dir;
        for (const char *d : {"/tmp", "/var/run", "/mnt/nand/app"})
            fs::create_directories(root + d);
        env = "NVR_ROOT=" + root;
        sim_ = fork();
        if (sim_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            std::vector<char *> av = {const_cast<char *>("coresim")};
            for (const std::string &a : coresim_args)
                av.push_back(const_cast<char *>(a.c_str()));
            av.push_back(nullptr);
            char *ev[] = {const_cast<char *>(env.c_str()), nullptr};
            execve((BIN + "/coresim").c_str(), av.data(), ev);
            _exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(root + "/var/run/kxsocket"); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(root + "/var/run/kxsocket"))
            fail("coresim did not start");
        if (run({BIN + "/nvrctl", "user", "add", "bench", "--type", "0"}, {env}, "bench password\n").head.find("id=") != 0)
            fail("nvrctl user add");
        session = run({BIN + "/nvrctl", "session", "new", "bench"}, {env}).head;
        session = session.substr(0, session.find('\n'));
    }
    ~device()
    {
        kill(sim_, SIGTERM);
        waitpid(sim_, nullptr, 0);
        fs::remove_all(root);
    }
    device(const device &) = delete;
    device &operator=(const device &) = delete;

    // The environment of a request to path as the administrator.
    std::vector<std::string> request(const std::string &method, const std::string &path) const
    {
        return {env,
                "REQUEST_METHOD=" + method,
                "PATH_INFO=" + path,
                "CONTENT_TYPE=application/json",
                "REMOTE_ADDR=127.0.0.1",
                "HTTP_COOKIE=sessionId=" + session,
                "TZ=UTC"};
    }

    std::string root;
    std::string env;
    std::string session;

private:
    pid_t sim_ = -1;
};

} // namespace bench
