// Arbitrary bytes in both environment copies never crash the loader or the
// calls that walk the loaded data, and a set that succeeds is what the next
// load sees.
//
// Input: byte 0 holds flags (bit 0/1: give copy 0/1 a matching CRC, bit 2:
// NOR instead of NAND, bit 3/4: copy 0/1 sits on a bad block), bytes 1 and 2
// the counters, byte 3 the fill of the data areas; the rest is split between
// the starts of the two data areas.
#include "bootenv.h"
#include "flash.h"
#include "flash_model.h"
#include "fuzz_support.h"
#include "paths.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr size_t COPY_SIZE = 0x10000;
constexpr size_t DATA_OFFSET = 4;
constexpr size_t DATA_SIZE = COPY_SIZE - 5;

std::string g_mtd1;
FILE *g_null = nullptr;

// The library reports on standard error at nearly every run; while it runs,
// that goes nowhere, and the fuzzer's own reports still reach the log.
struct quiet_library {
    FILE *saved = stderr;
    quiet_library() { stderr = g_null; }
    ~quiet_library() { stderr = saved; }
};

void build_copy(uint8_t *copy, const uint8_t *data, size_t size, uint8_t fill, uint8_t counter, bool seal)
{
    std::memset(copy, 0, DATA_OFFSET);
    std::memset(copy + DATA_OFFSET, fill, DATA_SIZE);
    std::memcpy(copy + DATA_OFFSET, data, size < DATA_SIZE ? size : DATA_SIZE);
    copy[COPY_SIZE - 1] = counter;
    if (seal) {
        uint32_t crc = static_cast<uint32_t>(crc32_z(0, copy + DATA_OFFSET, COPY_SIZE - DATA_OFFSET));
        for (int i = 0; i < 4; i++)
            copy[i] = static_cast<uint8_t>(crc >> (8 * i));
    }
}

void lay_out_flash(const uint8_t *input, size_t size)
{
    uint8_t flags = input[0];
    flash_info geometry = {FLASH_NAND, 2 * COPY_SIZE, COPY_SIZE, 2048, 64};
    if (flags & 4)
        geometry = {FLASH_NOR, 2 * COPY_SIZE, COPY_SIZE, 1, 0};
    fuzz_check(flash_model_create(g_mtd1, geometry) == 0, "flash model");
    static uint8_t copies[2][COPY_SIZE];
    const uint8_t *rest = input + 4;
    size_t half = (size - 4) / 2;
    build_copy(copies[0], rest, half, input[3], input[1], flags & 1);
    build_copy(copies[1], rest + half, size - 4 - half, input[3], input[2], flags & 2);
    int fd = open(g_mtd1.c_str(), O_WRONLY | O_CLOEXEC);
    fuzz_check(fd >= 0 && pwrite(fd, copies, sizeof copies, 0) == static_cast<ssize_t>(sizeof copies), "copies");
    close(fd);
    FILE *geom = std::fopen((g_mtd1 + ".geom").c_str(), "ae");
    fuzz_check(geom != nullptr, "geometry file");
    for (int i = 0; i < 2; i++) {
        if (flags & (8 << i))
            std::fprintf(geom, "bad 0x%zx\n", i * COPY_SIZE);
    }
    std::fclose(geom);
}

// Loads, reads, prints and sets over the laid-out flash; false when a value
// that was set successfully is not what the next load finds.
bool exercise_library()
{
    quiet_library quiet;
    if (env_init() != 0)
        return true;
    hs_getenv("bootcmd");
    hs_getenv("");
    hs_printenv();
    char p[] = "p", name[] = "a", w1[] = "b", w2[] = "c d";
    char *argv[] = {p, name, w1, w2, nullptr};
    fw_setenv(4, argv);
    bool kept = true;
    if (hs_setenv("fz", "1") == 0) {
        env_deinit();
        const char *back = env_init() == 0 ? hs_getenv("fz") : nullptr;
        kept = back && std::strcmp(back, "1") == 0;
    }
    env_deinit();
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_root();
    mkdir(device_path("/dev").c_str(), 0755);
    g_mtd1 = device_path("/dev/mtd1");
    g_null = std::fopen("/dev/null", "we");
    fuzz_check(g_null && std::freopen("/dev/null", "w", stdout), "quiet output");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    lay_out_flash(data, size);
    fuzz_check(exercise_library(), "a successful set is what the next load finds");
    return 0;
}
