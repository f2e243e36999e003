// Times a clip download ("/4013") of at least 1 GiB of frames into a pipe,
// against cat writing a file of the same size into the same kind of pipe,
// and compares nvrcgi's peak memory with that of a clip a tenth as long.
// coresim --recorder streams the frames of a noisy 720p H.264 clip that
// ffmpeg makes first (large frames, most of them over a chunk).
//
// How full the frame queue gets depends on how the reader keeps up: with a
// reader that takes everything at once it fills only when the reader
// stalls, which a longer run meets more often.  The memory comparison is
// therefore also made with a reader slower than the recorder (200 MiB/s),
// which keeps the queue full, the most a download can hold.
//   bench_clip_download [rounds (3)]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "device_root.h"

namespace fs = std::filesystem;

namespace {

const std::string BIN = NVR_BIN_DIR;
constexpr int FPS = 25;
constexpr uint64_t GOAL_BYTES = uint64_t{1} << 30;

struct Run {
    double seconds = 0;
    long peak_kib = 0;
    uint64_t bytes = 0; // read from the pipe
};

// Runs argv with env and input on standard input, its standard output a
// pipe that this process reads and throws away; a slow reader pauses 5 ms
// after each MiB.
Run run_into_pipe(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &input,
                  bool slow = false)
{
    int in[2], out[2];
    if (pipe(in) || pipe(out))
        bench::fail("pipe");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        std::vector<char *> av = bench::c_strings(argv), ev = bench::c_strings(env);
        execve(av[0], av.data(), ev.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        bench::fail("write");
    close(in[1]);
    Run r;
    std::vector<char> buf(128 << 10);
    uint64_t next_pause = 1 << 20;
    for (ssize_t n; (n = read(out[0], buf.data(), buf.size())) > 0;) {
        r.bytes += static_cast<uint64_t>(n);
        if (slow && r.bytes >= next_pause) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            next_pause += 1 << 20;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        bench::fail(argv[0] + " failed");
    return r;
}

std::string download_body(int seconds)
{
    const int minutes = seconds / 60, rest = seconds % 60;
    char body[256];
    std::snprintf(body, sizeof body,
                  R"({"sessionId":0,"id":0,"streamType":0,"startTime":"2024-03-05T10:00:00Z",)"
                  R"("endTime":"2024-03-05T%02d:%02d:%02dZ"})",
                  10 + minutes / 60, minutes % 60, rest);
    return body;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::string root = bench::make_root("clip");
    const std::string root_env = "NVR_ROOT=" + root;

    // 50 noisy 720p frames, a key frame every 25: about 700 KiB each.
    const std::string clip = root + "/clip.h264";
    bench::run({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                "testsrc2=size=1280x720:rate=25,noise=alls=30:allf=t", "-frames:v", "50", "-c:v", "libx264", "-preset",
                "ultrafast", "-qp", "20", "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p", "-f", "h264", "-y", clip},
               {"PATH=/usr/bin:/bin"});
    if (!fs::exists(clip))
        bench::fail("ffmpeg made no clip");
    const double frame_bytes = static_cast<double>(fs::file_size(clip)) / 50;
    const int long_seconds = static_cast<int>(std::ceil(GOAL_BYTES / (frame_bytes * FPS)));
    const int short_seconds = std::max(1, long_seconds / 10);

    const pid_t sim = bench::start_coresim(root, {"--recorder", "--clip", clip, "--clip-format", "1280x720@25"});

    bench::run({BIN + "/nvrctl", "user", "add", "bench", "--type", "0"}, {root_env}, "bench password\n");
    std::string session = bench::run({BIN + "/nvrctl", "session", "new", "bench"}, {root_env});
    session = session.substr(0, session.find('\n'));

    auto download = [&](int seconds, bool slow = false) {
        const std::string body = download_body(seconds);
        return run_into_pipe({BIN + "/nvrcgi"},
                             {root_env, "TZ=UTC0", "REQUEST_METHOD=POST", "PATH_INFO=/4013",
                              "CONTENT_TYPE=application/json", "CONTENT_LENGTH=" + std::to_string(body.size()),
                              "HTTP_COOKIE=sessionId=" + session, "REMOTE_ADDR=127.0.0.1"},
                             body, slow);
    };

    // cat's file is as large as the long download.
    const Run first = download(long_seconds);
    const std::string same_size = root + "/same-size.bin";
    {
        FILE *f = std::fopen(same_size.c_str(), "wb");
        std::vector<char> block(1 << 20, 'x');
        for (uint64_t left = first.bytes; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
            if (!f || std::fwrite(block.data(), 1, n, f) != n)
                bench::fail("cannot write " + same_size);
            left -= n;
        }
        std::fclose(f);
    }

    Run best_clip = first, best_cat{1e9, 0, 0}, best_short{1e9, 0, 0};
    long clip_peak = first.peak_kib, short_peak = 0;
    for (int i = 0; i < rounds; ++i) {
        const Run c = run_into_pipe({"/bin/cat", same_size}, {}, "");
        if (c.seconds < best_cat.seconds)
            best_cat = c;
        const Run d = download(long_seconds);
        if (d.seconds < best_clip.seconds)
            best_clip = d;
        clip_peak = std::max(clip_peak, d.peak_kib);
        const Run s = download(short_seconds);
        if (s.seconds < best_short.seconds)
            best_short = s;
        short_peak = std::max(short_peak, s.peak_kib);
    }

    const Run slow_long = download(long_seconds, true);
    const Run slow_short = download(short_seconds, true);

    std::printf("clip: %d s of 1280x720 at %d fps, %.0f KiB a frame; %d rounds, best wall time, largest peak\n",
                long_seconds, FPS, frame_bytes / 1024, rounds);
    std::printf("%-22s %10s %8s %10s %12s\n", "", "MiB", "s", "MB/s", "peak KiB");
    auto row = [](const char *what, const Run &r, long peak) {
        std::printf("%-22s %10.1f %8.3f %10.0f %12ld\n", what, r.bytes / 1048576.0, r.seconds, r.bytes / r.seconds / 1e6,
                    peak);
    };
    row("cat", best_cat, best_cat.peak_kib);
    row("nvrcgi /4013", best_clip, clip_peak);
    row("nvrcgi /4013, a tenth", best_short, short_peak);
    row("slow reader", slow_long, slow_long.peak_kib);
    row("slow reader, a tenth", slow_short, slow_short.peak_kib);
    std::printf("wall time / cat: %.2f (goal at most 3)\n", best_clip.seconds / best_cat.seconds);
    std::printf("peak memory / a tenth as long: %.3f with the fast reader, %.3f with the slow one (goal within 10 %%)\n",
                static_cast<double>(clip_peak) / static_cast<double>(short_peak),
                static_cast<double>(slow_long.peak_kib) / static_cast<double>(slow_short.peak_kib));

    bench::stop(sim);
    fs::remove_all(root);
    return 0;
}
