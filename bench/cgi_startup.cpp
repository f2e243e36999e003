// Times whole CGI processes: nvrcgi for a request without a session to an
// unregistered path (start, capture, registration of all tables, the session
// check's refusal, exit) against a program that only prints a header.  Reports mean wall time and peak
// resident memory of each, and their ratios.
//   bench_cgi_startup [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

struct Figures {
    double mean_us;
    long peak_kib;
};

static Figures measure(const std::string &program, int runs)
{
    char root[] = "/tmp/nvr-bench-XXXXXX";
    if (!mkdtemp(root))
        std::exit(1);
    std::string root_env = std::string("NVR_ROOT=") + root;
    char *envp[] = {const_cast<char *>("REQUEST_METHOD=GET"), const_cast<char *>("PATH_INFO=/9999"),
                    const_cast<char *>("QUERY_STRING=a=1"), root_env.data(), nullptr};
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    long peak = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execve(argv[0], argv, envp);
            _exit(127);
        }
        int status;
        struct rusage ru;
        wait4(pid, &status, 0, &ru);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", program.c_str());
            std::exit(1);
        }
        if (ru.ru_maxrss > peak)
            peak = ru.ru_maxrss;
    }
    auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    rmdir(root);
    return {us / runs, peak};
}

int main(int argc, char **argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string dir = NVR_BIN_DIR;
    // Interleave rounds so that drift of the machine hits both alike.
    Figures base{0, 0}, cgi{0, 0};
    const int rounds = 5;
    for (int r = 0; r < rounds; r++) {
        Figures b = measure(dir + "/minimal_cgi", runs / rounds);
        Figures c = measure(dir + "/nvrcgi", runs / rounds);
        base.mean_us += b.mean_us / rounds;
        cgi.mean_us += c.mean_us / rounds;
        base.peak_kib = std::max(base.peak_kib, b.peak_kib);
        cgi.peak_kib = std::max(cgi.peak_kib, c.peak_kib);
    }
    std::printf("minimal_cgi: %.1f us per run, peak %ld KiB\n", base.mean_us, base.peak_kib);
    std::printf("nvrcgi:      %.1f us per run, peak %ld KiB\n", cgi.mean_us, cgi.peak_kib);
    std::printf("ratios: wall %.2fx (goal <= 1.2), memory %.2fx (goal <= 1.5)\n", cgi.mean_us / base.mean_us,
                static_cast<double>(cgi.peak_kib) / static_cast<double>(base.peak_kib));
    return 0;
}
