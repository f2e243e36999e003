// Whether an image fits the device: the platform and firmware line rules,
// the installed partition table they read, and the board values.
#include "update_fixture.h"

#include "board_id.h"
#include "bootenv.h"
#include "compat.h"
#include "i2c.h"
#include "paths.h"
#include "ptable.h"
#include "result.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace uptest {
namespace {

using envtest::root;
using testing_nvr::file_exists;
using testing_nvr::write_file;

// Sets only the file system and both boot loader versions and leaves the rest of the header zero.
// The default boot loader version carries PLATFORM, and a second boot loader version of 0 leaves
// that variant unset.
image_header header_for(uint32_t fs_version, uint32_t bld_version = version(PLATFORM, 1, 2, 4),
                        uint32_t bld2_version = 0)
{
    image_header h{};
    h.parts[SLOT_FS].version = fs_version;
    h.parts[SLOT_BLD].version = bld_version;
    h.parts[SLOT_BLD2].version = bld2_version;
    return h;
}

TEST(Compat, FirmwareLineRules)
{
    struct Case {
        unsigned M, m, p; // new firmware
        unsigned C;       // installed major
        bool oem, special;
        int soc, i2c;
        bool accept, mark;
        const char *message;
    } cases[] = {
        {7, 1, 9, 7, true, false, 0, 0, true, false, ""},
        {7, 0, 9, 7, true, true, 0, 0, false, false, "OEM special do not support update 7.0.x "},
        {7, 0, 1, 7, true, false, 0, 0x44, true, false, ""}, // OEM 7.x devices skip the board rules
        {8, 0, 1, 7, true, false, 0, 0, false, false, "OEM do not support update 7.x to 8.x "},
        {8, 0, 1, 7, true, true, 0, 0, true, false, ""},
        {7, 1, 9, 8, true, true, 0, 0, false, false, "OEM do not support update 8.x to 7.x "},
        {9, 0, 5, 8, true, false, 0, 0, false, false, "OEM do not support update 8.x to 9.x "},
        {9, 0, 5, 8, true, true, 0, 0, true, false, ""},
        {8, 1, 0, 8, true, false, 0, 0, true, false, ""},
        {7, 1, 8, 7, false, false, -1, 0, false, false, "OEM do not support update < 7.x.9 "},
        {7, 1, 8, 7, false, false, 0x4D, 0, true, false, ""},
        {8, 0, 3, 9, false, false, 0, 0, false, false, "do not support back to < 9.0.1 form 9.0.x. "},
        {7, 1, 9, 7, false, false, 0, 0x44, false, false, "do not support update < 8.x.10 0x44\n"},
        {7, 1, 9, 7, false, false, 0, 0xE3, false, false, "do not support update < 8.x.10 0xe3\n"},
        {7, 1, 10, 7, false, false, 0, 0xE3, true, false, ""},
        {8, 0, 1, 7, false, false, 0, 0, true, true, ""},
        {9, 0, 1, 9, false, false, 0, 0, true, false, ""},
    };
    for (const Case &c : cases) {
        // The installed version always has platform byte 0, minor 3 and patch 4, so only its major
        // C changes from case to case. The image differs only in its file system version.
        compat_facts facts{version(0, c.C, 3, 4), c.oem, c.special, c.soc, c.i2c};
        compat_verdict v = compat_decide(header_for(version(0, c.M, c.m, c.p)), facts);
        // A label such as "8.0.1 over 7 oem special" names the failing case.
        std::string what = std::to_string(c.M) + "." + std::to_string(c.m) + "." + std::to_string(c.p) + " over " +
                           std::to_string(c.C) + (c.oem ? " oem" : "") + (c.special ? " special" : "");
        EXPECT_EQ(v.accept, c.accept) << what;
        EXPECT_EQ(v.mark_upgrade, c.mark) << what;
        // Messages are compared exactly, including the trailing space or newline that each rule
        // prints.
        EXPECT_STREQ(v.message, c.message) << what;
    }
}

TEST(Compat, EitherBootLoaderVariantNamesThePlatform)
{
    // The image matches when either boot loader version carries PLATFORM. In the last check
    // neither does, since they carry 71 and 73.
    uint32_t installed = version(PLATFORM, 1, 0, 0);
    EXPECT_TRUE(platform_matches(header_for(0, version(PLATFORM, 2, 0, 0)), installed));
    EXPECT_TRUE(platform_matches(header_for(0, version(71, 0, 0, 0), version(PLATFORM, 5, 0, 0)), installed));
    EXPECT_FALSE(platform_matches(header_for(0, version(71, 0, 0, 0), version(73, 0, 0, 0)), installed));
}

class CheckFirmware : public envtest::EnvTest {
protected:
    void SetUp() override
    {
        EnvTest::SetUp();
        // Each case starts with no OEM file, no special OEM file and no upgrade marker. Removing a
        // file that is missing is harmless.
        for (const char *f : {PATH_OEM_DB, PATH_SPECIAL_OEM, PATH_UPDB_MARKER})
            std::remove(root().at(f).c_str());
    }

    struct Run {
        int rc;
        std::string out;
    };
    // Builds a real image and checks its header while capturing both streams. Only stdout is
    // returned, and stderr is captured just to keep it out of the test output.
    Run check(uint32_t fs_version, bool env_loaded = true)
    {
        std::string bytes = image_build(typical_parts(fs_version));
        image_header header;
        std::memcpy(&header, bytes.data(), sizeof header);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (env_loaded) {
            // env_init runs only when the case has an environment; with env_loaded false,
            // check_firmware is told none was loaded.
            EXPECT_EQ(env_init(), 0);
        }
        int rc = check_firmware(header, env_loaded);
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        return {rc, out};
    }
};

TEST_F(CheckFirmware, ReadsTheInstalledTableAndTheDevice)
{
    struct Case {
        const char *what;
        uint32_t bld, installed_fs, next_fs;
        std::vector<std::string> extra_env;
        bool oem, special;
        int rc;
        const char *last_line;
        bool marker;
    } cases[] = {
        {"8.0.1 over 7.x", version(PLATFORM, 1, 2, 3), version(0, 7, 2, 11), version(0, 8, 0, 1), {}, false, false,
         0, "version = 8.0.1", true},
        {"9.0.5 over 8.x on an OEM device", version(PLATFORM, 1, 2, 3), version(0, 8, 1, 2), version(0, 9, 0, 5),
         {}, true, false, UPDATE_FIRMWARE_MISMATCH, "OEM do not support update 8.x to 9.x ", false},
        {"8.0.3 over 9.0.1", version(PLATFORM, 1, 2, 3), version(0, 9, 0, 1), version(0, 8, 0, 3), {}, false, false,
         UPDATE_FIRMWARE_MISMATCH, "do not support back to < 9.0.1 form 9.0.x. ", false},
        {"other platform", version(71, 1, 2, 3), version(0, 8, 0, 1), version(0, 8, 0, 2), {}, false, false,
         UPDATE_FIRMWARE_MISMATCH, "platform dismatch !", false},
        // fs1 holds 9.x, the fs2 in use an older line: only fs2 counts.
        {"fs2 in use decides", version(PLATFORM, 1, 2, 3), version(0, 9, 0, 1), version(0, 8, 0, 3),
         {"bootargs=root=ubi0:fs2"}, false, false, 0, "version = 8.0.3", true},
        // An old boot loader left its version out of the table: "ver" has it.
        {"version from ver", version(0, 0, 0, 0), version(0, 8, 0, 1), version(0, 8, 0, 2),
         {"ver=U-Boot 2016 (72.1.2.3)"}, false, false, 0, "version = 8.0.2", false},
        // An unreadable "ver" leaves the version 0, which an image without
        // a second boot loader (version 0 too) matches.
        {"unreadable ver", version(0, 0, 0, 0), version(0, 8, 0, 1), version(0, 8, 0, 2), {"ver=72.x"}, false,
         false, 0, "uboot version format invalid, eg: xx.xx.xx.xxversion = 8.0.2", false},
    };
    for (const Case &c : cases) {
        // SetUp is run again for every case, so the files written by the previous case are
        // removed. The env_deinit at the end of the loop pairs with the env_init inside check.
        SetUp();
        std::vector<std::string> env = c.extra_env;
        // The extra environment lines let a case pick the file system in use or supply a "ver"
        // string.
        install_env(c.bld, c.installed_fs, env);
        if (c.oem)
            write_file(root().at(PATH_OEM_DB), "");
        if (c.special)
            write_file(root().at(PATH_SPECIAL_OEM), "");
        Run r = check(c.next_fs);
        EXPECT_EQ(r.rc, c.rc) << c.what << "\n" << r.out;
        // Appending "\n" makes the expected text end where a line ends. In the "unreadable ver"
        // case, two messages share one line because the first is printed without a newline.
        EXPECT_NE(r.out.find(std::string(c.last_line) + "\n"), std::string::npos) << c.what << "\n" << r.out;
        // In the first case the marker appears, matching the 8.0.1 over 7 row of the rules table,
        // whose verdict marks the upgrade.
        EXPECT_EQ(file_exists(root().at(PATH_UPDB_MARKER)), c.marker) << c.what;
        env_deinit();
    }
}

TEST_F(CheckFirmware, TheVersionFromVerIsWrittenBackToTheTable)
{
    install_env(0, version(0, 8, 0, 1), {"ver=U-Boot 72.01.02.03 release"});
    ASSERT_EQ(check(version(0, 8, 0, 2)).rc, 0);
    env_deinit();
    // The environment is unloaded and loaded again, so the table read next comes from a fresh
    // load.
    ASSERT_EQ(env_init(), 0);
    ptable table;
    ASSERT_EQ(flprog_get_part_table(table, true), 0);
    EXPECT_EQ(table.entries[PT_UBOOT].version, 0x48010203u);
    // The variable must match exactly, with tab separators and a trailing space.
    EXPECT_STREQ(hs_getenv("uboot"), "name:uboot\tver:0x48010203\tsize:1048576\tdate:0x07e80101 ");
}

TEST_F(CheckFirmware, RefusesWithoutAnEnvironment)
{
    install_env(version(PLATFORM, 1, 2, 3), version(0, 8, 0, 1));
    Run r = check(version(0, 8, 0, 2), false);
    EXPECT_EQ(r.rc, UPDATE_FIRMWARE_MISMATCH);
    // The output is compared whole: the failure to read the table is the only line printed, so no
    // later rule runs.
    EXPECT_EQ(r.out, "flprog_get_part_table faild!\n");
}

TEST_F(CheckFirmware, TheI2cBoardValueRefusesOldFirmware)
{
    install_env(version(PLATFORM, 1, 2, 3), version(0, 7, 1, 9));
    std::string model = root().at(std::string(I2C_MODEL_DIR) + "/2-40");
    std::filesystem::create_directories(root().at(I2C_MODEL_DIR));
    std::string memory(0x100, '\0');
    // The only nonzero byte is 0xE3 at offset 0x43, and the refusal message names that same value.
    // With firmware 7.1.9 this matches the 0xE3 row of the rules table.
    memory[0x43] = static_cast<char>(0xE3);
    write_file(model, memory);
    Run r = check(version(0, 7, 1, 9));
    EXPECT_EQ(r.rc, UPDATE_FIRMWARE_MISMATCH);
    EXPECT_NE(r.out.find("do not support update < 8.x.10 0xe3\n"), std::string::npos) << r.out;
    // The model file is removed so the checks that follow do not read this board value.
    std::remove(model.c_str());
}

// A stand-in for the SoC controller behind "/dev/mem": a sparse file whose
// register window a thread serves as the hardware would.
class SocController {
public:
    SocController(bool answers, uint32_t status) : path_(root().at("/dev/mem"))
    {
        // The file is extended past WINDOW so that one page at that offset can be mapped. Most of
        // it stays unallocated.
        int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(ftruncate(fd, WINDOW + 0x1000), 0);
        base_ = mmap(nullptr, 0x1000, PROT_READ | PROT_WRITE, MAP_SHARED, fd, WINDOW);
        // The mapping stays valid after the descriptor is closed.
        close(fd);
        EXPECT_NE(base_, MAP_FAILED);
        // The status register is written before the thread starts. Without answers there is no
        // thread, so a command written to the controller is never completed.
        reg(0x3D0) = status;
        if (answers)
            thread_ = std::thread([this] { serve(); });
    }
    ~SocController()
    {
        // The thread is stopped and joined before the page is unmapped, so it never touches
        // unmapped memory.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        munmap(base_, 0x1000);
        std::remove(path_.c_str());
    }

private:
    static constexpr off_t WINDOW = 0xF9841000;
    // volatile makes every poll re-read the shared mapping rather than a cached value.
    volatile uint32_t &reg(size_t offset) { return *reinterpret_cast<volatile uint32_t *>(static_cast<char *>(base_) + offset); }
    void serve()
    {
        while (!stop_) {
            // Only this exact command word gets an answer. The value is stored before the command
            // register changes, so a reader that sees the change also finds the value.
            if (reg(0x3C0) == ((4 << 8 | 2) | 0x120000)) {
                reg(0x3C4) = 0x004D1234; // the value in the top half
                reg(0x3C0) = 0x20402;    // done: busy cleared
            }
            usleep(100);
        }
    }
    std::string path_;
    void *base_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(BoardValue, SocControllerAnswers)
{
    struct Case {
        const char *what;
        bool answers;
        uint32_t status;
        int value;
    } cases[] = {
        {"value read", true, 0, 0x4D},
        {"value flagged invalid", true, 1, 0},
        {"controller stays busy", false, 0, -1},
    };
    for (const Case &c : cases) {
        SocController soc(c.answers, c.status);
        // Status 0 with an answer gives 0x4D from 0x004D1234. Status 1 gives 0, and no answer
        // gives -1. Each controller's destructor removes the file before the next case builds its
        // own.
        EXPECT_EQ(read_board_value_soc(), c.value) << c.what;
    }
    // After the last controller is destroyed the file is gone, and reading gives -1.
    EXPECT_EQ(read_board_value_soc(), -1) << "no /dev/mem";
}

} // namespace
} // namespace uptest
