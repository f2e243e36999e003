/*
 * Helpers that give each benchmark a device root of its own and run the built programs in it.
 * make_root creates the root and its folders, and run executes a program with given input and
 * returns its output. start_coresim launches the daemon on that root and blocks until its socket
 * appears, so it must run after make_root and before requests that need the daemon. stop reaps it.
 * fail reports what went wrong and ends the process with status 1.
 */
#include "device_root.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bench {

void fail(const std::string &what)
{
    // program_invocation_short_name is glibc's name for the running program.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::exit(1);
}

std::string make_root(const char *name)
{
    // mkdtemp overwrites the XXXXXX in place, which is why it gets dir's own buffer.
    std::string dir = std::string("/tmp/nvr-bench-") + name + "-XXXXXX";
    if (!mkdtemp(dir.data()))
        fail("mkdtemp");
    // Paths such as /tmp are made under the new root, not the machine's.
    for (const char *d : {"/tmp", "/var/run", "/mnt/nand/app"})
        fs::create_directories(dir + d);
    return dir;
}

std::vector<char *> c_strings(const std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    // The pointers point into texts, so they stay valid only while texts lives unchanged.
    for (const std::string &t : texts)
        pointers.push_back(const_cast<char *>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string run(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &input)
{
    int in[2], out[2];
    if (pipe(in) || pipe(out))
        fail("pipe");
    std::vector<char *> av = c_strings(argv), ev = c_strings(env);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execve(av[0], av.data(), ev.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // All input is written before any output is read. An empty input writes nothing and passes the
    // check.
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        fail("write to " + argv[0]);
    close(in[1]);
    std::string result;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        result.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status;
    // The child is reaped, but its exit status is ignored. Callers judge the run by the output
    // they get back.
    waitpid(pid, &status, 0);
    return result;
}

pid_t start_coresim(const std::string &root, const std::vector<std::string> &args)
{
    const std::string socket = root + "/var/run/kxsocket";
    std::vector<std::string> argv = {std::string(NVR_BIN_DIR) + "/coresim"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"NVR_ROOT=" + root};
    std::vector<char *> av = c_strings(argv), ev = c_strings(env);
    pid_t pid = fork();
    if (pid == 0) {
        // Only standard output goes to /dev/null, so coresim's standard error still reaches the
        // terminal.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execve(av[0], av.data(), ev.data());
        _exit(127);
    }
    // At most 500 checks 10 ms apart, so about 5 s before the benchmark fails.
    for (int i = 0; i < 500 && !fs::exists(socket); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(socket))
        fail("coresim did not start");
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    // Waiting reaps the daemon, so no zombie is left behind.
    waitpid(pid, nullptr, 0);
}

} // namespace bench
