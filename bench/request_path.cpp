// The request path as a user meets it: the project's web server (lighttpd,
// configured by scripts/lighttpd-conf) serving nvrcgi and, beside it in the
// same server, a minimal static CGI program that prints "{}".  A small HTTP
// client of our own keeps its connections alive, so each request costs the
// server one CGI process and nothing else.
//
// Measured in rounds; within a round the programs take turns in short
// slices (SLICES per measurement), so that drift of the machine, which on a
// shared host moves by a fifth within seconds, hits all of them alike:
//   - latency with one client: the minimal program, "/2000?1" with a live
//     session (session check, three record reads, the answer), and the same
//     request without a cookie (refused with 401);
//   - requests per second with 8 clients: the minimal program and "/2000?1";
//   - an edit ("/2003", one change of the store, then two messages to the
//     daemon, each followed by the messaging layer's 10 ms pause);
//   - peak resident memory of the session-checked read and of the minimal
//     program, as whole processes started directly (wait4's ru_maxrss).
//
//   bench_request_path [seconds per measurement (2)] [rounds (5)] [nvrcgi (the built one)]
//
// The third argument measures another build of nvrcgi (a copy kept from
// before a change) against the same minimal program.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_process.h"

namespace fs = std::filesystem;
using bench::BIN;
using bench::fail;
using bench::run;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int CLIENTS = 8;
constexpr int SLICES = 10;

// The web server, ended at every exit (bench::fail exits from any thread);
// the device (root and daemon) is a static object, ended after it.
pid_t g_server = -1;

void stop_server()
{
    if (g_server > 0)
        bench::stop(g_server);
}

int free_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) || getsockname(s, reinterpret_cast<sockaddr *>(&a), &len))
        fail("no free port");
    close(s);
    return ntohs(a.sin_port);
}

int connect_to(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a)) {
        close(s);
        return -1;
    }
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

// One request of a benchmark: its raw HTTP/1.1 text and the status it must get.
struct Request {
    const char *what;
    std::string text;
    int status;
};

Request get(const char *what, const std::string &target, const std::string &cookie, int status)
{
    std::string text = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty())
        text += "Cookie: sessionId=" + cookie + "\r\n";
    return {what, text + "\r\n", status};
}

Request post_json(const char *what, const std::string &target, const std::string &cookie, const std::string &body)
{
    std::string text = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: sessionId=" + cookie +
                       "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\n\r\n" + body;
    return {what, text, 200};
}

// A keep-alive connection that sends a request and reads its whole answer
// (Content-Length or chunked, as lighttpd sends CGI output).
class Connection {
public:
    explicit Connection(int port) : port_(port), fd_(open_to(port)) {}
    ~Connection() { close(fd_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The answer's status; body gets its body.
    int exchange(const std::string &request, std::string *body = nullptr)
    {
        for (size_t sent = 0; sent < request.size();) {
            ssize_t n = write(fd_, request.data() + sent, request.size() - sent);
            if (n <= 0)
                fail("write to the web server");
            sent += static_cast<size_t>(n);
        }
        size_t head_end;
        while ((head_end = buf_.find("\r\n\r\n")) == std::string::npos)
            fill();
        const std::string head = buf_.substr(0, head_end);
        buf_.erase(0, head_end + 4);
        const int status = std::atoi(head.c_str() + head.find(' ') + 1);
        std::string content;
        if (size_t at = find_nocase(head, "\r\ncontent-length:"); at != std::string::npos) {
            content = take(std::strtoul(head.c_str() + at + 17, nullptr, 10));
        } else if (find_nocase(head, "\r\ntransfer-encoding: chunked") != std::string::npos) {
            for (;;) {
                size_t size = std::strtoul(line().c_str(), nullptr, 16);
                content += take(size);
                line(); // the CRLF after the chunk, or the end of the trailer
                if (size == 0)
                    break;
            }
        } else {
            fail("an answer without a length: " + head);
        }
        // lighttpd ends a connection after 1000 requests (its
        // max-keep-alive-requests), as its last answer says; a browser
        // opens the next one.
        if (find_nocase(head, "\r\nconnection: close") != std::string::npos) {
            close(fd_);
            buf_.clear();
            fd_ = open_to(port_);
        }
        if (body)
            *body = content;
        return status;
    }

private:
    static int open_to(int port)
    {
        int fd = connect_to(port);
        if (fd < 0)
            fail("cannot connect to the web server");
        return fd;
    }
    static size_t find_nocase(std::string text, const char *what)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text.find(what);
    }
    void fill()
    {
        char chunk[8192];
        ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n <= 0)
            fail("the web server closed the connection (" + std::to_string(buf_.size()) + " bytes of an answer)");
        buf_.append(chunk, static_cast<size_t>(n));
    }
    std::string line()
    {
        size_t end;
        while ((end = buf_.find("\r\n")) == std::string::npos)
            fill();
        std::string l = buf_.substr(0, end);
        buf_.erase(0, end + 2);
        return l;
    }
    std::string take(size_t n)
    {
        while (buf_.size() < n)
            fill();
        std::string t = buf_.substr(0, n);
        buf_.erase(0, n);
        return t;
    }

    int port_;
    int fd_;
    std::string buf_;
};

// Answers of all clients together, and the time they took.
struct Tally {
    long answers = 0;
    double seconds = 0;
};

// Sends r over one connection per client for the given time.  The first
// answer of each client is checked.
Tally send_for(int port, const Request &r, int clients, double seconds)
{
    std::atomic<long> done{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; c++)
        threads.emplace_back([&] {
            Connection conn(port);
            std::string body;
            int status = conn.exchange(r.text, &body);
            if (status != r.status)
                fail(std::string(r.what) + ": status " + std::to_string(status) + ": " + body);
            ++ready;
            while (!go)
                std::this_thread::yield();
            long n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                conn.exchange(r.text);
                n++;
            }
            done += n;
        });
    // Counted from the moment every client has had its first answer.
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread &t : threads)
        t.join();
    return {done.load(), std::chrono::duration<double>(Clock::now() - start).count()};
}

// Requests per second of each request of rs with clients clients, each given
// seconds in all, in SLICES turns (each turn starting with the next request).
std::vector<double> rates(int port, const std::vector<const Request *> &rs, int clients, double seconds)
{
    std::vector<Tally> sum(rs.size());
    for (int slice = 0; slice < SLICES; slice++)
        for (size_t k = 0; k < rs.size(); k++) {
            const size_t i = (k + static_cast<size_t>(slice)) % rs.size();
            const Tally t = send_for(port, *rs[i], clients, seconds / SLICES);
            sum[i].answers += t.answers;
            sum[i].seconds += t.seconds;
        }
    std::vector<double> out;
    for (const Tally &t : sum)
        out.push_back(static_cast<double>(t.answers) / t.seconds);
    return out;
}

double latency_ms(int port, const Request &r, double seconds)
{
    const Tally t = send_for(port, r, 1, seconds);
    return 1000.0 * t.seconds / static_cast<double>(t.answers);
}

// Peak resident memory (KiB) of program run directly as the CGI process of
// a request, the largest of runs runs.
long peak_kib(const std::string &program, const std::vector<std::string> &env, int runs)
{
    long peak = 0;
    for (int i = 0; i < runs; i++)
        peak = std::max(peak, bench::run_timed({program}, env).peak_kib);
    return peak;
}

// Copies a program to where the server runs it, with its permissions.
void install(const std::string &from, const std::string &to)
{
    std::error_code error;
    if (!fs::copy_file(from, to, error))
        fail("cannot copy " + from + " to " + to + ": " + error.message());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    static const bench::device dev("request-path", {"--recorder"});
    const std::string &root = dev.root;
    const std::string &session = dev.session;
    const int port = free_port();

    // Both programs are served from copies in the root, as a device serves
    // the programs its update installed.  The linker writes its output
    // through a mapping, and a file written so started measurably slower on
    // every run here than a copy of it, byte for byte the same: how each
    // program was written would be measured beside the request path.
    const std::string nvrcgi = root + "/nvrcgi", minimal_cgi = root + "/www/cgi-bin/minimal";
    install(argc > 3 ? fs::absolute(argv[3]).string() : BIN + "/nvrcgi", nvrcgi);

    // The server exactly as the demo configures it, with the minimal program beside nvrcgi.
    std::string conf = run({"/bin/bash", std::string(NVR_SOURCE_DIR) + "/scripts/lighttpd-conf", root,
                            std::to_string(port), nvrcgi},
                           {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"});
    std::ofstream(root + "/lighttpd.conf") << conf;
    install(BIN + "/minimal_cgi_static", minimal_cgi);

    std::atexit(stop_server);
    g_server = fork();
    if (g_server == 0) {
        execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", (root + "/lighttpd.conf").c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 200; i++) {
        int s = connect_to(port);
        if (s >= 0) {
            close(s);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }

    const std::string cgi = "/cgi-bin/nvrcgi";
    const Request minimal = get("minimal", "/cgi-bin/minimal", "", 200);
    const Request read = get("read", cgi + "/2000?1", session, 200);
    const Request refused = get("refused", cgi + "/2000?1", "", 401);
    const Request edit = post_json("edit", cgi + "/2003", session,
                                   R"({"id":1,"name":"Door","enable":1,"ipAddr":"192.168.1.64","managePort":80,)"
                                   R"("camProtocol":0,"transmitProtocol":0,"userName":"admin","password":"x"})");

    // The edit stores channel 1's camera, so that the read finds a row.
    double edit_ms = latency_ms(port, edit, seconds);
    {
        Connection conn(port);
        std::string body;
        conn.exchange(read.text, &body);
        if (body.find("192.168.1.64") == std::string::npos)
            fail("the read does not show the edit: " + body);
    }

    std::printf("%.1f s per measurement, %d rounds; ratios to the minimal program\n", seconds, rounds);
    std::printf("%-6s %9s %9s %9s %7s %7s %10s %10s %7s\n", "round", "min ms", "read ms", "401 ms", "read", "401",
                "min req/s", "read req/s", "read");
    std::vector<double> read_lat, refused_lat, read_rate;
    for (int i = 0; i < rounds; i++) {
        const std::vector<double> one = rates(port, {&minimal, &read, &refused}, 1, seconds);
        const double m = 1000.0 / one[0], r = 1000.0 / one[1], x = 1000.0 / one[2];
        const std::vector<double> many = rates(port, {&minimal, &read}, CLIENTS, seconds);
        const double mr = many[0], rr = many[1];
        read_lat.push_back(r / m);
        refused_lat.push_back(x / m);
        read_rate.push_back(rr / mr);
        std::printf("%-6d %9.2f %9.2f %9.2f %6.2fx %6.2fx %10.0f %10.0f %6.2fx\n", i + 1, m, r, x, r / m, x / m, mr, rr,
                    rr / mr);
    }
    // Three places: a goal is not met by rounding.
    std::printf("median: read latency %.3fx (goal at most 1.3), 401 latency %.3fx (at most 1.15), "
                "read throughput %.3fx (at least 0.85)\n",
                median(read_lat), median(refused_lat), median(read_rate));
    std::printf("edit \"/2003\": %.1f ms, of which 20 ms are the two messages' pauses\n", edit_ms);

    std::vector<std::string> read_env = dev.request("GET", "/2000");
    read_env.push_back("QUERY_STRING=1");
    std::printf("peak memory: read %ld KiB (goal at most 2048), minimal %ld KiB\n", peak_kib(nvrcgi, read_env, 50),
                peak_kib(minimal_cgi, {}, 50));
    return 0;
}
