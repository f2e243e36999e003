// Times the accounts' costs per request, as whole nvrcgi processes in a
// root of their own with coresim as the daemon: a successful "/1000" login
// (libcrypto loaded, PBKDF2 of the digest, a session opened, the log record
// sent), a wrong password and an unknown user (the same derivation, so that
// the two take as long), and the session check alone (a request with a live session to a
// path no module registers) against the same request refused for lack of one.
//   bench_login [runs (50)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string BIN = NVR_BIN_DIR;
// The password "bench password" and its MD5 digest, as a browser sends it.
const char PASSWORD[] = "bench password\n";
const char DIGEST[] = "9ef6cb91736e33df5d7bd5a3bf3aead9";

void fail(const std::string &what)
{
    std::fprintf(stderr, "bench_login: %s\n", what.c_str());
    std::exit(1);
}

// Runs a program with env and input on its standard input; its output.
std::string run(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &input)
{
    int in[2], out[2];
    if (pipe(in) || pipe(out))
        fail("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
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
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        fail("write");
    close(in[1]);
    std::string result;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        result.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status;
    waitpid(pid, &status, 0);
    return result;
}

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
    char dir[] = "/tmp/nvr-bench-login-XXXXXX";
    if (!mkdtemp(dir))
        fail("mkdtemp");
    const std::string root = dir;
    for (const char *d : {"/tmp", "/var/run", "/mnt/nand/app"})
        fs::create_directories(root + d);
    const std::string root_env = "NVR_ROOT=" + root;

    // coresim serves the root's socket: without a daemon every log record
    // would wait out its 3000 send attempts.
    pid_t sim = fork();
    if (sim == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const std::string path = BIN + "/coresim";
        char *args[] = {const_cast<char *>("coresim"), const_cast<char *>("--recorder"), nullptr};
        char *env[] = {const_cast<char *>(root_env.c_str()), nullptr};
        execve(path.c_str(), args, env);
        _exit(127);
    }
    for (int i = 0; i < 500 && !fs::exists(root + "/var/run/kxsocket"); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(root + "/var/run/kxsocket"))
        fail("coresim did not start");

    if (run({BIN + "/nvrctl", "user", "add", "bench", "--type", "0"}, {root_env}, PASSWORD).find("id=") != 0)
        fail("nvrctl user add");
    std::string session = run({BIN + "/nvrctl", "session", "new", "bench"}, {root_env}, "");
    session = session.substr(0, session.find('\n'));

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

    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    fs::remove_all(root);
    return 0;
}
