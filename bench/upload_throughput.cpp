// Times a multipart upload through nvrcgi against cat of the same body into
// a file on the same disk.  The body holds one file part of the given size
// (random bytes, so CR and '-' turn up as they do in real images); nvrcgi
// gets it as a POST, with the session cookie of an administrator made with
// nvrctl, to a path no module registers, so the run is the upload alone:
// admission, parse, file to disk, move, release.  Reports the best of the rounds
// for throughput and the largest peak resident memory of each, and checks
// the moved file after every round.
//   bench_upload_throughput [MiB (64)] [rounds (5)] [work folder (/tmp)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

struct Run {
    double seconds;
    long peak_kib;
};

static const char boundary[] = "----BenchBoundary8c2a61f0";
static std::string work;  // the work folder, removed also when a run fails

static void fail(const char *what)
{
    std::fprintf(stderr, "bench_upload_throughput: %s\n", what);
    std::error_code ec;
    if (!work.empty())
        fs::remove_all(work, ec);
    std::exit(1);
}

// Writes the request body; returns its size.
static long long write_body(const std::string &path, long long file_bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        fail("cannot write the body");
    std::fprintf(f,
                 "--%s\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nbackup of the recorder\r\n"
                 "--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\backups\\upload.bin\"\r\n"
                 "Content-Type: application/octet-stream\r\n\r\n",
                 boundary, boundary);
    std::mt19937_64 rng(1);
    std::vector<uint64_t> block(1 << 16);
    for (long long left = file_bytes; left > 0;) {
        for (auto &w : block)
            w = rng();
        size_t n = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(block.size() * 8)));
        std::fwrite(block.data(), 1, n, f);
        left -= static_cast<long long>(n);
    }
    std::fprintf(f, "\r\n--%s--\r\n", boundary);
    long long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// Runs argv with in_path on standard input and standard output to out_path.
static Run run(const std::vector<std::string> &argv, const std::vector<std::string> &env,
               const std::string &in_path, const std::string &out_path)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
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
    int status;
    struct rusage ru;
    wait4(pid, &status, 0, &ru);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(("run failed: " + argv[0]).c_str());
    return {seconds, ru.ru_maxrss};
}

// A live session of a new administrator in the root, as its cookie text.
static std::string admin_session_cookie(const std::string &root)
{
    const std::string nvrctl = std::string(NVR_BIN_DIR) + "/nvrctl";
    const std::vector<std::string> env = {"NVR_ROOT=" + root};
    const std::string password = work + "/password", id = work + "/session";
    FILE *f = std::fopen(password.c_str(), "w");
    if (!f)
        fail("cannot write the password");
    std::fputs("bench-password\n", f);
    std::fclose(f);
    run({nvrctl, "user", "add", "admin", "--type", "0"}, env, password, "/dev/null");
    run({nvrctl, "session", "new", "admin"}, env, "/dev/null", id);
    f = std::fopen(id.c_str(), "r");
    char text[64] = "";
    if (!f || !std::fgets(text, sizeof text, f))
        fail("no session");
    std::fclose(f);
    text[std::strcspn(text, "\r\n")] = '\0';
    return std::string("sessionId=") + text;
}

int main(int argc, char **argv)
{
    long long mib = argc > 1 ? std::atoll(argv[1]) : 64;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    std::string folder = argc > 3 ? argv[3] : "/tmp";
    std::string folder_pattern = folder + "/nvr-bench-upload-XXXXXX";
    if (!mkdtemp(folder_pattern.data()))
        fail("cannot make the work folder");
    work = folder_pattern;
    const std::string body = work + "/body", root = work + "/root";
    fs::create_directories(root + "/tmp");
    const long long file_bytes = mib << 20;
    const long long body_bytes = write_body(body, file_bytes);

    const std::string nvrcgi = std::string(NVR_BIN_DIR) + "/nvrcgi";
    const std::vector<std::string> env = {
        "NVR_ROOT=" + root, "HTTP_COOKIE=" + admin_session_cookie(root), "REQUEST_METHOD=POST", "PATH_INFO=/9999",
        std::string("CONTENT_TYPE=multipart/form-data; boundary=") + boundary,
        "CONTENT_LENGTH=" + std::to_string(body_bytes)};
    const std::string moved = root + "/tmp/upload.bin";

    Run cat_best{1e9, 0}, cgi_best{1e9, 0};
    // Interleaved rounds, so that drift of the machine hits both alike.
    for (int r = 0; r < rounds; r++) {
        Run c = run({"/bin/cat"}, {}, body, work + "/cat.out");
        fs::remove(work + "/cat.out");
        Run n = run({nvrcgi}, env, body, "/dev/null");
        std::error_code ec;
        if (static_cast<long long>(fs::file_size(moved, ec)) != file_bytes)
            fail("the uploaded file did not arrive whole");
        fs::remove(moved);
        for (const auto &e : fs::directory_iterator(root + "/tmp"))
            if (e.path().filename().string().rfind("cgic", 0) == 0)
                fail("temporary files were left behind");
        cat_best.seconds = std::min(cat_best.seconds, c.seconds);
        cat_best.peak_kib = std::max(cat_best.peak_kib, c.peak_kib);
        cgi_best.seconds = std::min(cgi_best.seconds, n.seconds);
        cgi_best.peak_kib = std::max(cgi_best.peak_kib, n.peak_kib);
    }
    fs::remove_all(work);

    const double mb = static_cast<double>(body_bytes) / 1e6;
    std::printf("body: %.1f MB (a %lld MiB file part), best of %d rounds\n", mb, mib, rounds);
    std::printf("cat:    %7.1f MB/s, peak %ld KiB\n", mb / cat_best.seconds, cat_best.peak_kib);
    std::printf("nvrcgi: %7.1f MB/s, peak %ld KiB\n", mb / cgi_best.seconds, cgi_best.peak_kib);
    std::printf("nvrcgi/cat throughput %.2f (goal >= 0.30), nvrcgi peak %.1f MiB (goal < 8)\n",
                cat_best.seconds / cgi_best.seconds, static_cast<double>(cgi_best.peak_kib) / 1024.0);
    return 0;
}
