/*
 * Runs scripts/smtp_sink.py under python3 as a child process and learns its port from what it
 * prints. The constructor forks and sends the child's stdout to a .out file, passing a .log path
 * as the argument. It then polls the .out file for up to START_TIMEOUT_MS for the ready line.
 * mails() re-reads the log, one JSON object per line, and stop() (also run by the destructor) ends
 * the child.
 */
#include "smtp_sink.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <json-c/json.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_nvr {

namespace {

constexpr const char PYTHON[] = "/usr/bin/python3";
constexpr int START_TIMEOUT_MS = 20000;
constexpr char READY[] = "smtp sink ready on ";

std::string text_member(json_object *obj, const char *key)
{
    json_object *value = nullptr;
    const char *text = json_object_object_get_ex(obj, key, &value) ? json_object_get_string(value) : nullptr;
    return text ? text : "";
}

} // namespace

SmtpSink::SmtpSink(const TempRoot &root)
{
    // Together with the pid, this counter gives each sink in the process its own file names.
    static int instances = 0;
    const std::string base = root.at("/tmp/smtp-sink-" + std::to_string(getpid()) + "-" + std::to_string(++instances));
    log_path_ = base + ".log";
    out_path_ = base + ".out";
    std::string script = std::string(NVR_SOURCE_DIR) + "/scripts/smtp_sink.py";
    // O_CLOEXEC closes the original descriptor at exec, while the dup2 copy on descriptor 1 stays
    // open as the child's stdout.
    int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out, 1);
        execl(PYTHON, PYTHON, script.c_str(), log_path_.c_str(), static_cast<char *>(nullptr));
        // When exec fails, _exit ends the child without running the parent's destructors or atexit
        // handlers.
        _exit(127);
    }
    close(out);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
    // If the deadline passes while the child still runs, pid_ is kept and port_ stays 0, so
    // ready() is false and stop() still ends the child.
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        const std::string printed = read_file(out_path_);
        const size_t at = printed.find(READY);
        // The line must be complete so that atoi reads every digit of the port.
        if (at != std::string::npos && printed.find('\n', at) != std::string::npos) {
            // sizeof READY - 1 skips the prefix without its terminating NUL.
            port_ = std::atoi(printed.c_str() + at + sizeof READY - 1);
            return;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = -1; // python3 or aiosmtpd is missing
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SmtpSink::~SmtpSink()
{
    stop();
}

void SmtpSink::stop()
{
    // Stopping twice, or after a failed start, does nothing.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    port_ = 0;
}

std::vector<ReceivedMail> SmtpSink::mails() const
{
    std::vector<ReceivedMail> list;
    std::istringstream log(read_file(log_path_));
    std::string line;
    while (std::getline(log, line)) {
        // Lines that do not parse are skipped, such as a last line still being written.
        json_object *obj = json_tokener_parse(line.c_str());
        if (!obj)
            continue;
        ReceivedMail m;
        m.mail_from = text_member(obj, "mail_from");
        m.data = text_member(obj, "data");
        json_object *to = nullptr;
        if (json_object_object_get_ex(obj, "rcpt_tos", &to)) {
            for (size_t i = 0; i < json_object_array_length(to); ++i)
                m.rcpt_tos.push_back(json_object_get_string(json_object_array_get_idx(to, i)));
        }
        json_object *auth = nullptr;
        // A present key whose value is JSON null gives a null auth, which is treated as no
        // authentication.
        if (json_object_object_get_ex(obj, "auth", &auth) && auth) {
            m.auth_login = text_member(auth, "login");
            m.auth_password = text_member(auth, "password");
        }
        // The strings have already been copied into m, so the parsed tree can be freed here.
        json_object_put(obj);
        list.push_back(std::move(m));
    }
    return list;
}

} // namespace testing_nvr
