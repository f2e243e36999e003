// Configuration backup against SQLite's own copy of the same file:
//   the export ("kxprofile -e") and the restore ("kxprofile -i") of a filled
//   store, each against "sqlite3 kxdb.db '.backup copy.db'": median wall time
//   of 11 runs and the peak resident memory of the process (ru_maxrss).
// Goals: at most 2x the time and 1.5x the peak memory of .backup.
//   bench_backup
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "device_root.h"
#include "params.h"
#include "paths.h"
#include "records/camera.h"
#include "records/motion.h"
#include "records/user.h"
#include "store.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// The folder of the built programs, given at build time as NVR_BIN_DIR. kxprofile runs from it,
// while execvp in measure finds sqlite3 on PATH.
const std::string BIN = NVR_BIN_DIR;
// An odd count, so the median is one run's time: of 11 runs, the sixth fastest.
constexpr int RUNS = 11;

struct Cost {
    double ms;
    // ru_maxrss, which Linux gives in KiB.
    long peak_kib;
};

// One run of argv with NVR_ROOT=root: wall time and the child's peak memory.
Cost measure(const std::vector<std::string> &argv, const std::string &root)
{
    // Taken before fork, so the time covers fork, exec, the program's whole run and the wait.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("NVR_ROOT", root.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // If execvp fails, the child exits with 127, and the parent's status check turns that into
        // a failure.
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so ru_maxrss is that program's own peak.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        bench::fail(argv[0] + " failed");
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return {took.count(), usage.ru_maxrss};
}

Cost median(std::vector<Cost> costs)
{
    auto mid = costs.begin() + static_cast<long>(costs.size() / 2);
    // Only ms orders the runs. The peak returned is the largest over all runs, not the median
    // run's. With 11 costs, mid is index 5.
    std::nth_element(costs.begin(), mid, costs.end(), [](const Cost &a, const Cost &b) { return a.ms < b.ms; });
    long peak = 0;
    for (const Cost &c : costs)
        peak = std::max(peak, c.peak_kib);
    return {mid->ms, peak};
}

// Every channel's camera and motion settings, 100 users, 200 parameters.
void fill_store()
{
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        camera_record camera;
        read_camera(PATH_CONFIG_DB, c, &camera);
        camera.enable = 1;
        std::snprintf(camera.ipAddr, sizeof camera.ipAddr, "192.168.1.%d", 10 + c);
        copy_text(camera.userName, "admin");
        copy_text(camera.password, "camera password");
        copy_text(camera.mainRtspUrl, "rtsp://camera/stream/main/with/a/long/path");
        write_camera(PATH_CONFIG_DB, &camera);
        motion_record motion;
        read_motion(PATH_CONFIG_DB, c, &motion);
        motion.enable = 1;
        motion.interval = 30;
        // Every byte of motion_table but the last becomes '1'; the last keeps what read_motion
        // left.
        std::fill(std::begin(motion.motion_table), std::end(motion.motion_table) - 1, '1');
        write_motion(PATH_CONFIG_DB, &motion);
    }
    for (int u = 0; u < MAX_USER_COUNT; ++u) {
        user_record user{};
        user.enable = 1;
        // The first user gets type 0 and the other 99 get type 2.
        user.type = u == 0 ? 0 : 2;
        std::snprintf(user.name, sizeof user.name, "user%d", u);
        add_user(PATH_CONFIG_DB, &user);
    }
    for (int p = 0; p < 200; ++p)
        set_param_value(PATH_CONFIG_DB, "bench_key_" + std::to_string(p), "a value of some length " + std::to_string(p));
    // This process's store handles close before the measured programs open the same file.
    store_close_all();
}

void report(const char *what, const Cost &ours, const Cost &sqlite)
{
    // Each ratio is ours divided by sqlite3's: 30 ms against 15 ms prints time x2.00, the edge of
    // the 2x goal.
    std::printf("%-8s %8.2f ms %7ld KiB   sqlite3 .backup %8.2f ms %7ld KiB   time x%.2f  memory x%.2f\n", what,
                ours.ms, ours.peak_kib, sqlite.ms, sqlite.peak_kib, ours.ms / sqlite.ms,
                static_cast<double>(ours.peak_kib) / static_cast<double>(sqlite.peak_kib));
}

} // namespace

int main()
{
    const std::string root = bench::make_root("bench_backup");
    // measure sets NVR_ROOT for each child, and this sets it for this process's own store calls in
    // fill_store and device_path.
    setenv("NVR_ROOT", root.c_str(), 1);
    fill_store();
    const std::string db = device_path(PATH_CONFIG_DB);
    std::printf("store: %ju bytes\n", static_cast<uintmax_t>(fs::file_size(db)));

    std::vector<Cost> exports, imports, copies;
    for (int i = 0; i < RUNS; ++i) {
        exports.push_back(measure({BIN + "/kxprofile", "-e", "/tmp/cfgexport"}, root));
        // Removed first, so each .backup writes a new copy.db and not onto the last run's file.
        fs::remove(root + "/copy.db");
        copies.push_back(measure({"sqlite3", db, ".backup " + root + "/copy.db"}, root));
    }
    std::string file;
    // file keeps the last name the listing yields, as a path under the root.
    for (const auto &e : fs::directory_iterator(root + "/tmp/cfgexport"))
        file = "/tmp/cfgexport/" + e.path().filename().string();
    // Moved to one fixed name outside the export folder, so every restore run reads the same file.
    fs::rename(root + file, root + "/tmp/saved.bin");
    for (int i = 0; i < RUNS; ++i)
        imports.push_back(measure({BIN + "/kxprofile", "-i", "/tmp/saved.bin"}, root));
    // One sqlite3 median is the baseline for both export and restore.
    const Cost sqlite = median(copies);
    report("export", median(exports), sqlite);
    report("restore", median(imports), sqlite);
    fs::remove_all(root);
    return 0;
}
