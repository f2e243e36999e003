/*
 * Runs lighttpd against a test root and talks to it with curl. The constructor has the
 * lighttpd-conf script print a configuration for the root, port, CGI binary and environment,
 * stores it as /lighttpd.conf in the root, starts lighttpd in the foreground and waits up to 200 ×
 * 25 ms = 5 s for the port to accept; on any failure pid_ ends at -1 and ok is false. curl adds
 * the administrator's session cookie and retries once on 401; parse_http splits curl -i output
 * into status, header lines and body.
 */
#include "lighttpd_runner.h"

#include "cgi_runner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_nvr {

static bool accepts(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

LighttpdRunner::LighttpdRunner(const TempRoot &root, const std::vector<std::string> &extra_env) : root_(root)
{
    port_ = free_port();
    std::vector<std::string> argv = {std::string(NVR_SOURCE_DIR) + "/scripts/lighttpd-conf", root.path(),
                                     std::to_string(port_), bin_path("nvrcgi"),
                                     "PATH=" + bin_path("") + ":/usr/bin:/bin"};
    argv.insert(argv.end(), extra_env.begin(), extra_env.end());
    std::vector<std::string> sh = {"/bin/bash"};
    sh.insert(sh.end(), argv.begin(), argv.end());
    ProcResult gen = run_process(sh, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"});
    // The script prints the configuration on stdout; a failed script or write leaves the runner
    // not ok and starts no server.
    if (gen.status != 0 || !write_file(root.at("/lighttpd.conf"), gen.out))
        return;
    pid_t pid = fork();
    if (pid == 0) {
        // -D keeps lighttpd in the foreground, so pid_ is lighttpd itself and the destructor's
        // SIGTERM and waitpid reach it.
        execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", root.at("/lighttpd.conf").c_str(), nullptr);
        _exit(127);
    }
    pid_ = pid;
    for (int i = 0; i < 200 && !accepts(port_); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // One last check after the loop; a server that never answered is killed and reaped here.
    if (!accepts(port_)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

LighttpdRunner::~LighttpdRunner()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string LighttpdRunner::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/cgi-bin/nvrcgi" + path;
}

ProcResult LighttpdRunner::curl_bare(const std::vector<std::string> &args) const
{
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-i", "--max-time", "60"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The process timeout of 70 s lies above curl's own 60 s, so curl gives up first and still
    // returns its output.
    return run_process(argv, {"PATH=/usr/bin:/bin"}, {}, 70000);
}

ProcResult LighttpdRunner::curl(const std::vector<std::string> &args) const
{
    auto with_cookie = [&](const std::string &id) {
        std::vector<std::string> all = {"--cookie", "sessionId=" + id};
        all.insert(all.end(), args.begin(), args.end());
        return curl_bare(all);
    };
    // The kept session first; only a 401 brings a fresh one, and other failures are returned as
    // they are.
    ProcResult r = with_cookie(admin_session_id(root_));
    if (parse_http(r.out).status == 401)
        r = with_cookie(admin_session_id(root_, true));
    return r;
}

HttpResponse parse_http(const std::string &raw)
{
    HttpResponse r;
    // "HTTP/1.1 200 OK\r\nA: b\r\n\r\nhi" gives status 200, headers {"A: b"} and body "hi";
    // without a blank line the whole text is header and the body is empty.
    size_t end = raw.find("\r\n\r\n");
    std::string head = raw.substr(0, end);
    r.body = end == std::string::npos ? "" : raw.substr(end + 4);
    size_t pos = 0;
    while (pos <= head.size()) {
        size_t nl = head.find("\r\n", pos);
        std::string line = head.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // Only the first status line sets status, from the number after its first space; a later
        // one is kept among the headers.
        if (r.status == 0 && line.rfind("HTTP/", 0) == 0)
            r.status = std::atoi(line.c_str() + line.find(' ') + 1);
        else
            r.headers.push_back(line);
        if (nl == std::string::npos)
            break;
        pos = nl + 2;
    }
    return r;
}

std::string LighttpdRunner::ok_body(const std::vector<std::string> &args) const
{
    ProcResult r = curl(args);
    // EXPECT rather than ASSERT: the test is marked failed but goes on and still gets the body.
    EXPECT_EQ(r.status, 0) << r.err;
    HttpResponse response = parse_http(r.out);
    EXPECT_EQ(response.status, 200) << r.out;
    return response.body;
}

std::string LighttpdRunner::post_json(const std::string &path, const std::string &body) const
{
    return ok_body({"-H", "Content-Type: application/json", "--data-binary", body, url(path)});
}

} // namespace testing_nvr
