/*
 * Starts coresim as a child inside a test root, with its stdout going to one file and its message
 * log to another, and reads both files back for the test. start forks and execs, then polls the
 * stdout file for "ready" until it appears, the child exits, or ten seconds pass; ready_ is set
 * only in the first case. messages re-reads the whole log at each call and picks each field out of
 * a line by plain text search. stop sends SIGTERM and reaps the child, killing it after ten
 * seconds; the destructor calls stop.
 */
#include "coresim_runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The test's own environment, copied by child_environment.
extern char **environ;

namespace testing_nvr {

namespace {

constexpr int START_TIMEOUT_MS = 10000;
constexpr int STOP_TIMEOUT_MS = 10000;
constexpr auto POLL_STEP = std::chrono::milliseconds(2);

// Several coresims may run in one root, one after the other or at once.
std::string instance_file(const TempRoot &root, std::string_view suffix)
{
    // A counter shared by the whole process, together with the pid, gives every instance files of
    // its own, such as /tmp/coresim-4242-3.log inside the root.
    static std::atomic<int> instances{0};
    return root.at("/tmp/coresim-" + std::to_string(getpid()) + "-" + std::to_string(++instances) +
                   std::string(suffix));
}

// The child's environment: the test's own with NVR_ROOT replaced.
std::vector<std::string> child_environment(const TempRoot &root)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        // Drops any NVR_ROOT the test already has (process_root sets one), so the child sees only
        // this root's.
        if (std::string_view(*e).substr(0, 9) != "NVR_ROOT=")
            env.emplace_back(*e);
    }
    env.push_back(root.env());
    return env;
}

// The value after "key": in a log line, up to the next ',' or '"'.
std::string_view member(std::string_view line, std::string_view key)
{
    // Built by appending: GCC 12 at -O3 takes "text" + std::string for an
    // overlapping copy (a false -Wrestrict).
    std::string pattern = "\"";
    pattern += key;
    pattern += "\":";
    // For key "id" the pattern is "id": with its leading quote; a quoted value loses its opening
    // quote and any value stops at the first ',', '"' or '}', so "id":7} gives 7 and
    // "payload":"0aff" gives 0aff. A missing key gives an empty view.
    size_t at = line.find(pattern);
    if (at == std::string_view::npos)
        return {};
    line.remove_prefix(at + pattern.size());
    if (!line.empty() && line.front() == '"')
        line.remove_prefix(1);
    return line.substr(0, line.find_first_of(",\"}"));
}

uint32_t number(std::string_view text)
{
    // strtoul stops at the first non-digit and gives 0 for empty text, so an absent member reads
    // as 0.
    return static_cast<uint32_t>(std::strtoul(std::string(text).c_str(), nullptr, 10));
}

std::vector<uint8_t> bytes_of_hex(std::string_view hex)
{
    std::vector<uint8_t> out;
    // Two hex digits per byte; an odd last digit is dropped, and a pair that is not hex makes
    // std::stoul throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

int wait_exit(pid_t pid, int timeout_ms)
{
    // Polls every 2 ms without blocking; after the deadline it sends SIGKILL and waits, so the
    // result is then 128 + 9 = 137.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

CoreSim::CoreSim(const TempRoot &root, std::string_view script_json)
{
    // A script file of this instance's own, so coresims in the same root never overwrite each
    // other's script.
    std::string script_path = instance_file(root, ".json");
    write_file(script_path, script_json);
    start(root, {"--script", script_path});
}

CoreSim::CoreSim(const TempRoot &root, std::initializer_list<std::string_view> mode_options)
{
    start(root, std::vector<std::string>(mode_options.begin(), mode_options.end()));
}

CoreSim::~CoreSim()
{
    stop();
}

void CoreSim::start(const TempRoot &root, std::vector<std::string> args)
{
    log_path_ = instance_file(root, ".log");
    out_path_ = instance_file(root, ".out");
    // The full path goes first, since execve does not search PATH.
    args.insert(args.begin(), bin_path("coresim"));
    args.push_back("--log");
    args.push_back(log_path_);
    std::vector<std::string> env = child_environment(root);
    std::vector<char *> argv, envp;
    // argv and envp point into args and env, which stay alive in this frame until execve has
    // copied them.
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // O_CLOEXEC keeps this descriptor out of other programs; the copy dup2 makes as fd 1 in the
    // child does not carry the flag, so coresim keeps it.
    int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out, 1);
        int devnull = open("/dev/null", O_RDONLY);
        // Standard input from /dev/null, so coresim never reads the test's input.
        dup2(devnull, 0);
        execve(argv[0], argv.data(), envp.data());
        // An exec failure exits at once, which the loop below sees as an early end.
        _exit(127);
    }
    close(out);
    // fork failed: pid_ stays negative, ready_ false, and stop returns -1.
    if (pid_ < 0)
        return;
    // coresim prints its ready line only once its socket listens.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        // When the deadline passes without "ready", pid_ is kept and ready_ stays false, so the
        // destructor still stops the child.
        if (output().find("ready") != std::string::npos) {
            ready_ = true;
            return;
        }
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1; // ended at once: a bad script or command line
            return;
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
}

int CoreSim::stop()
{
    if (pid_ < 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = wait_exit(pid_, STOP_TIMEOUT_MS);
    // Cleared so that a second stop, or the destructor after an explicit stop, returns -1 without
    // signalling.
    pid_ = -1;
    ready_ = false;
    return status;
}

std::vector<LoggedMessage> CoreSim::messages() const
{
    std::vector<LoggedMessage> list;
    std::istringstream log(read_file(log_path_));
    std::string line;
    while (std::getline(log, line)) {
        // getline sets eof only when the last line has no newline, so a finished line is always
        // kept and only a partial one is dropped.
        if (log.eof())
            break; // no newline yet: still being written
        LoggedMessage m;
        m.connection = number(member(line, "conn"));
        m.sender = number(member(line, "sender"));
        m.id = number(member(line, "id"));
        m.length = number(member(line, "length"));
        m.payload = bytes_of_hex(member(line, "payload"));
        list.push_back(std::move(m));
    }
    return list;
}

std::vector<LoggedMessage> CoreSim::wait_messages(size_t count, int timeout_ms) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<LoggedMessage> list = messages();
    // Re-parses the whole log every 2 ms until it holds count messages.
    while (list.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(POLL_STEP);
        list = messages();
    }
    return list;
}

std::string CoreSim::output() const
{
    return read_file(out_path_);
}

} // namespace testing_nvr
