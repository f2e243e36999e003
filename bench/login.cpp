// Times the accounts' costs per request, as whole nvrcgi processes in a
// root of their own with coresim as the daemon: a successful "/1000" login
// (PBKDF2 of the digest, a session opened, the log record
// sent), a wrong password and an unknown user (the same derivation, so that
// the two take as long), and the session check alone (a request with a live session to a
// path no module registers) against the same request refused for lack of one.
//   bench_login [runs (50)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device_root.h"

namespace fs = std::filesystem;
using bench::fail;
using bench::run;

namespace {

const std::string BIN = NVR_BIN_DIR;
// The password "bench password" and its MD5 digest, as a browser sends it.
const char PASSWORD[] = "bench password\n";
const char DIGEST[] = "9ef6cb91736e33df5d7bd5a3bf3aead9";

struct Request {
    const char *what;
    std::vector<std::string> env;
    std::string body;
    std::string expect;  // a part of the answer checked once
};

double mean_ms(const Request &r, int runs)
{
    std::string first = run({BIN + "/nvrcgi"}, r.env, r.body);
    if (first.find(r.expect) == std::string::npos)
        fail(std::string(r.what) + " answered: " + first);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++)
        run({BIN + "/nvrcgi"}, r.env, r.body);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    const std::string root = bench::make_root("login");
    const std::string root_env = "NVR_ROOT=" + root;
    pid_t sim = bench::start_coresim(root, {"--recorder"});

    if (run({BIN + "/nvrctl", "user", "add", "bench", "--type", "0"}, {root_env}, PASSWORD).find("id=") != 0)
        fail("nvrctl user add");
    std::string session = run({BIN + "/nvrctl", "session", "new", "bench"}, {root_env}, "");
    session = session.substr(0, session.find('\n'));
    // The refusals are timed, not the lock that five of them in a row set
    // on a name (a locked name is refused without the derivation).
    run({BIN + "/nvrctl", "param", "set", "login_lock_failures", "1000000"}, {root_env}, "");

    const std::vector<std::string> post = {root_env, "REQUEST_METHOD=POST", "PATH_INFO=/1000",
                                           "CONTENT_TYPE=application/json", "REMOTE_ADDR=127.0.0.1"};
    const Request requests[] = {
        {"login", post, std::string(R"({"userName":"bench","md5":")") + DIGEST + R"("})", "\"sessionId\""},
        {"wrong password", post, R"({"userName":"bench","md5":"00000000000000000000000000000000"})", "{\"type\":-1}"},
        {"unknown user", post, std::string(R"({"userName":"nobody","md5":")") + DIGEST + R"("})", "{\"type\":-1}"},
        {"live session", {root_env, "REQUEST_METHOD=GET", "PATH_INFO=/9999", "HTTP_COOKIE=sessionId=" + session},
         "", ""},
        {"no session", {root_env, "REQUEST_METHOD=GET", "PATH_INFO=/9999"}, "", "401"},
    };
    std::printf("PBKDF2-HMAC-SHA256, 16-byte salt, 32-byte key; %d runs each\n", runs);
    for (const Request &r : requests)
        std::printf("%-14s %8.2f ms per request\n", r.what, mean_ms(r, runs));

    bench::stop(sim);
    fs::remove_all(root);
    return 0;
}
