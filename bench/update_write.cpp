// Times `update -u` of a 64 MiB image (an 8 MiB kernel and a 56 MiB file
// system) onto flash models against the models' raw write speed: the same
// partitions erased, then the same bytes programmed one page per
// flash_write, without reading anything back.  The update does everything
// it does on the device: header and CRC checks of the whole image, the
// environment writes, the erase, programming with read-back verification
// and bad-block handling, and the bank switch.  Reports the best of the
// rounds and the update's largest peak resident memory.
//   bench_update_write [rounds (3)] [work folder ($TMPDIR or /tmp)]
#include "bootenv.h"
#include "flash.h"
#include "flash_layout.h"
#include "image_build.h"
#include "paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t MIB = 1024 * 1024;
constexpr uint32_t KERNEL = 8 * MIB, FILESYS = 56 * MIB;
std::string work;

void fail(const char *what)
{
    std::fprintf(stderr, "bench_update_write: %s\n", what);
    std::error_code ec;
    if (!work.empty())
        fs::remove_all(work, ec);
    std::exit(1);
}

std::string random_bytes(size_t n, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::string s(n, '\0');
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t w = rng();
        std::memcpy(&s[i], &w, 8);
    }
    return s;
}

// A device booting fs1 and ker1, whose boot loader names the platform.
void boot_bank_1()
{
    env_deinit();
    if (env_init() != 0 ||
        hs_setenv("bootargs", "mem=1024M console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:rootfs rw rootfstype=ubifs") ||
        hs_setenv("bootcmd", "nand read 0x1000000 ker1 0x800000; bootm 0x1000000") ||
        hs_setenv("uboot", "name:uboot\tver:0x48010203\tsize:262144\tdate:0x07e80101 ") ||
        hs_setenv("fs1", "name:fs1\tver:0x00080001\tsize:1000\tdate:0x07e80101 "))
        fail("cannot write the boot environment");
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The raw baseline: erase the partition, then one flash_write per page of
// the part's bytes, read from the image file as the update reads them.
void raw_write(const char *node, FILE *image, long offset, uint32_t size)
{
    flash_handle dev = flash_open(device_path(node), flash_mode::read_write);
    flash_info info;
    if (!dev || flash_get_info(*dev, info) != 0 || flash_erase(*dev, 0, info.size) != 0)
        fail("raw erase");
    std::vector<uint8_t> page(info.page_size);
    std::fseek(image, offset, SEEK_SET);
    for (uint32_t at = 0; at < size; at += info.page_size) {
        std::fill(page.begin(), page.end(), 0xFF);
        if (std::fread(page.data(), 1, std::min(info.page_size, size - at), image) == 0 ||
            flash_write(*dev, at, page) != static_cast<ssize_t>(page.size()))
            fail("raw write");
    }
}

struct update_run {
    double seconds;
    long peak_kib;
};

// The peak resident memory the kernel reports for a child counts the pages
// it had before its exec, that is its parent's.  So the update is started
// from a fresh, small copy of this program (--peak), which reports the
// update's exit status and peak on its standard output.
int report_peak(char **argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 1;
    std::printf("%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128, usage.ru_maxrss);
    return 0;
}

update_run run_update(const std::string &image)
{
    int out[2];
    if (pipe(out) != 0)
        fail("pipe");
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execl("/proc/self/exe", "bench_update_write", "--peak", NVR_BIN_DIR "/update", "-u", image.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char report[64] = "";
    ssize_t n = read(out[0], report, sizeof report - 1);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = seconds_since(start);
    int update_status = -1;
    long peak = 0;
    if (n <= 0 || std::sscanf(report, "%d %ld", &update_status, &peak) != 2 || update_status != 0)
        fail("update -u failed");
    return {seconds, peak};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--peak") == 0)
        return report_peak(argv + 2);
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = argc > 2 ? argv[2] : tmp ? tmp : "/tmp";
    work = folder + "/bench-update-XXXXXX";
    if (rounds < 1 || !mkdtemp(work.data()))
        fail("usage: bench_update_write [rounds] [work folder]");
    setenv("NVR_ROOT", work.c_str(), 1);
    fs::create_directories(work + "/dev/shm");
    fs::create_directories(work + "/mnt/nand");
    fs::create_directories(work + "/var/run");
    auto layout = device_layout(16 * MIB, 64 * MIB);
    if (lay_out_flash(layout) != 0)
        fail("cannot lay out the flash models");

    std::vector<image_build_part> parts = {
        {0, "", std::string(4096, 'b'), 0x48010504}, // names the platform, another variant: not written
        {1, "", random_bytes(KERNEL, 1), 0x01000002},
        {2, "", random_bytes(FILESYS, 2), 0x00080002},
    };
    std::string bytes = image_build(parts);
    std::string image = device_path("/dev/shm/updateFM.bin");
    FILE *f = std::fopen(image.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        fail("cannot write the image");
    // The update's peak memory is measured from the fork, which starts with
    // this process's pages: the image leaves memory first.
    std::string().swap(bytes);
    for (image_build_part &p : parts)
        std::string().swap(p.data);
    FILE *in = std::fopen(image.c_str(), "rb");
    if (!in)
        fail("cannot read the image");
    constexpr long KERNEL_AT = 2048 + 4096, FILESYS_AT = KERNEL_AT + KERNEL;

    double best_raw = 1e9, best_update = 1e9;
    long peak = 0;
    for (int round = 0; round < rounds; round++) {
        auto start = std::chrono::steady_clock::now();
        raw_write("/dev/mtd5", in, KERNEL_AT, KERNEL);
        raw_write("/dev/mtd7", in, FILESYS_AT, FILESYS);
        best_raw = std::min(best_raw, seconds_since(start));

        boot_bank_1();
        update_run u = run_update(image);
        best_update = std::min(best_update, u.seconds);
        peak = std::max(peak, u.peak_kib);
    }
    double mib = static_cast<double>(KERNEL + FILESYS) / MIB;
    std::printf("raw erase + page writes: %.2f s (%.0f MiB/s)\n", best_raw, mib / best_raw);
    std::printf("update -u:               %.2f s (%.0f MiB/s), peak memory %.1f MiB\n", best_update,
                mib / best_update, static_cast<double>(peak) / 1024);
    std::printf("update speed / raw speed: %.0f%%  (goal: at least 50%%, peak under 16 MiB)\n",
                100 * best_raw / best_update);
    std::fclose(in);
    env_deinit();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
