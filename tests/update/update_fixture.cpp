/*
 * Helpers behind the update tests. They write a boot environment of NUL-terminated texts into the
 * flash model, lay out a small device whose partitions hold known filler bytes, run the update
 * program as a child process or in-process through update_main, and read variables back. Every
 * path resolves inside the test root from envtest::root(). lay_out_device must run before
 * partition_bytes is compared with old_contents. env_value reloads the environment on each call,
 * so it sees what an earlier run wrote.
 */
#include "update_fixture.h"

#include "bootenv.h"
#include "cli.h"
#include "result.h"
#include "flash_layout.h"

#include "unique_fd.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace uptest {

std::vector<image_build_part> typical_parts(uint32_t fs_version)
{
    return {
        {SLOT_BLD, "", std::string(1500, 'b'), version(PLATFORM, 1, 2, 4), 0x07E80501, 0x80800000, 1},
        {SLOT_KER, "", std::string(2048, 'k'), version(1, 0, 0, 2), 0x07E80501, 0x80008000, 0},
        {SLOT_FS, "", std::string(3000, 'f'), fs_version, 0x07E80502, 0, 0},
        {SLOT_CMD, "", std::string(1025, 'c'), version(1, 0, 0, 1), 0x07E80503, 0, 0},
        {SLOT_JPG, "", std::string(700, 'j'), version(0, 0, 1, 0), 0x07E80504, 0, 0},
    };
}

std::string put_image(const std::string &path, const std::string &bytes)
{
    EXPECT_TRUE(testing_nvr::write_file(path, bytes));
    return path;
}

std::string table_text(const char *name, uint32_t ver)
{
    // A result longer than 128 bytes is cut by snprintf. For example, table_text("fs2", version(0,
    // 1, 0, 0)) gives a text starting "fs2=name:fs2", with ver:0x00010000 and size:1048576, which
    // the listings print as 1024 K.
    char text[128];
    snprintf(text, sizeof text, "%s=name:%s\tver:0x%08x\tsize:%u\tdate:0x%08x ", name, name, ver, 0x100000u,
             0x07E80101u);
    return text;
}

void install_env(uint32_t bld_version, uint32_t fs_version, std::vector<std::string> extra)
{
    std::vector<std::string> all = {"bootargs=console=ttyAMA0,115200 ubi.mtd=fs1 root=ubi0:fs1",
                                    "bootcmd=nand read 0x1000000 ker1; bootm", table_text("uboot", bld_version),
                                    table_text("fs1", fs_version), table_text("fs2", version(0, 1, 0, 0))};
    // An extra text replaces the usual one of its name.
    for (const std::string &text : extra) {
        // The name keeps its '=', so "fs1=" does not match "fs10=". A text without '=' gives an
        // empty name (npos + 1 wraps to 0), which matches every usual text and erases them all.
        std::string name = text.substr(0, text.find('=') + 1);
        std::erase_if(all, [&](const std::string &t) { return t.starts_with(name); });
    }
    // Extras go first, ahead of the remaining usual texts.
    all.insert(all.begin(), extra.begin(), extra.end());
    std::string data;
    for (const std::string &t : all)
        data += t + '\0';
    // Each text ends in a NUL, and one more NUL ends the list.
    data += '\0';
    envtest::make_flash(envtest::make_copy(data, 1), envtest::make_copy(envtest::texts({}), 0, false));
}

namespace {

// Replaces a model's bytes in place: emptying a file and writing it again
// makes ext4 flush it on close, which a test that lays out a device
// hundreds of times would wait for.
void overwrite(const std::string &path, const std::string &bytes)
{
    // There is no O_TRUNC, so the file keeps its size and only the bytes from offset 0 are
    // replaced.
    unique_fd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    ASSERT_EQ(pwrite(fd.get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
}

flash_info small_nand(uint32_t blocks)
{
    return {FLASH_NAND, blocks * DEVICE_BLOCK, DEVICE_BLOCK, 512, 16};
}

} // namespace

std::string old_contents(unsigned mtd)
{
    // Gives the block count for each mtd, filled with 'a' + mtd. mtd 1, the environment, has no
    // blocks and gives an empty string. For example, mtd 2 is 2 × 0x4000 = 32768 bytes of 'c'. mtd
    // must be below 8.
    static const uint32_t blocks[] = {4, 0, 2, 2, 4, 4, 6, 6};
    return std::string(blocks[mtd] * DEVICE_BLOCK, static_cast<char>('a' + mtd));
}

std::string partition_bytes(unsigned mtd)
{
    return testing_nvr::read_file(envtest::root().at("/dev/mtd" + std::to_string(mtd)));
}

void lay_out_device(std::vector<std::string> extra_env)
{
    envtest::root(); // device paths resolve inside the test root from here on
    std::vector<partition_model> layout = device_layout(0, 0);
    for (partition_model &p : layout) {
        // Every partition except the environment is sized to exactly its old contents.
        if (p.mtd != 1)
            p.geometry = small_nand(static_cast<uint32_t>(old_contents(p.mtd).size() / DEVICE_BLOCK));
    }
    ASSERT_EQ(lay_out_flash(layout), 0);
    for (const partition_model &p : layout) {
        if (p.mtd != 1)
            overwrite(envtest::root().at("/dev/mtd" + std::to_string(p.mtd)), old_contents(p.mtd));
    }
    // The environment is written last, into the laid-out environment partition.
    install_env(version(PLATFORM, 1, 2, 3), version(0, 8, 0, 1), std::move(extra_env));
}

testing_nvr::ProcResult update(std::vector<std::string> args)
{
    args.insert(args.begin(), testing_nvr::bin_path("update"));
    return testing_nvr::run_process(args, {envtest::root().env()});
}

std::string log_of(int code, std::string_view text)
{
    // For example, code -2 gives "-2\n" followed by UPDATE_LOG_RECORD - 3 NULs, then the text
    // padded the same way. The code line and the text must each be shorter than one record.
    std::string number = std::to_string(code) + "\n";
    return number + std::string(UPDATE_LOG_RECORD - number.size(), '\0') + std::string(text) +
           std::string(UPDATE_LOG_RECORD - text.size(), '\0');
}

std::string env_value(const char *name)
{
    // Dropping the loaded environment and loading it again reads the flash model afresh. Load
    // messages on stderr are discarded, and a failed load reads as (none).
    env_deinit();
    testing::internal::CaptureStderr();
    int rc = env_init();
    testing::internal::GetCapturedStderr();
    const char *value = rc == 0 ? hs_getenv(name) : nullptr;
    return value ? value : "(none)";
}

int run_update_main(std::vector<std::string> args, std::string *out)
{
    args.insert(args.begin(), "update");
    std::vector<char *> argv;
    // argv points into the strings of args, which outlive the call.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = update_main(static_cast<int>(args.size()), argv.data());
    std::string printed = testing::internal::GetCapturedStdout();
    // The result holds all of stdout followed by all of stderr, not the order in which they were
    // printed.
    printed += testing::internal::GetCapturedStderr();
    if (out)
        *out = printed;
    return rc;
}

} // namespace uptest
