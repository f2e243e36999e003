#include "bootenv.h"
#include "env_fixture.h"

#include <filesystem>

namespace envtest {
namespace {

using PowerCut = EnvTest;

int set_a(const char *value)
{
    char p[] = "p", a[] = "a";
    char *argv[] = {p, a, const_cast<char *>(value), nullptr};
    return fw_setenv(3, argv);
}

TEST_F(PowerCut, AtEveryFlashOperationOfASetLeavesTheOldOrTheNewEnvironment)
{
    const std::string current = texts({"bootcmd=run boot", "a=1", "z=9"});
    const std::string older = texts({"bootcmd=run boot", "a=0", "z=9"});
    const std::string old_print = "bootcmd=run boot\na=1\nz=9\n", new_print = "bootcmd=run boot\nz=9\na=2\n";
    struct Start {
        const char *what;
        uint8_t type;
        uint8_t counter0, counter1;
        const std::string &env0;
        bool good0, good1;
    } starts[] = {
        {"NAND, copy 1 loaded", 4, 5, 6, current, true, true},
        {"NAND, copy 0 loaded", 4, 6, 5, current, true, true},
        {"NAND, counter wraps to 0", 4, 0xFE, 0xFF, current, true, true},
        {"NAND, 0xFF/0", 4, 0xFF, 0, current, true, true},
        {"NAND, 0/0xFF", 4, 0, 0xFF, current, true, true},
        {"NOR", 3, 5, 6, current, true, true},
        // What an earlier cut leaves: the copy not loaded is corrupt or older.
        {"other copy corrupt", 4, 5, 6, current, false, true},
        {"loaded copy 0, copy 1 corrupt", 4, 6, 5, current, true, false},
        {"other copy older", 4, 5, 6, older, true, true},
    };
    for (const Start &s : starts) {
        int cut_at = 0;
        for (;; cut_at++) {
            ASSERT_LT(cut_at, 100) << s.what << ": the set never finished";
            make_flash(make_copy(s.env0, s.counter0, s.good0), make_copy(current, s.counter1, s.good1), s.type);
            set_faults("power_cut_after " + std::to_string(cut_at) + "\n");
            testing::internal::CaptureStderr();
            int rc = set_a("2");
            testing::internal::GetCapturedStderr();
            bool was_cut = testing_nvr::read_file(mtd1() + ".faults").empty();
            std::filesystem::remove(mtd1() + ".faults");

            std::string errors;
            std::string loaded = load_and_print(&errors);
            std::string where = std::string(s.what) + ", cut at operation " + std::to_string(cut_at);
            EXPECT_TRUE(loaded == old_print || loaded == new_print) << where << ": loaded\n" << loaded;
            EXPECT_EQ(errors.find("Bad CRC"), std::string::npos) << where;
            // A set that reported success is never undone; a cut at the lock
            // after the last write comes too late to fail it.
            if (rc == 0) {
                EXPECT_EQ(loaded, new_print) << where;
            }
            if (!was_cut) {
                EXPECT_EQ(rc, 0) << where;
                break;
            }

            // The next set after the power comes back repairs both copies.
            testing::internal::CaptureStderr();
            EXPECT_EQ(set_a("3"), 0) << where;
            testing::internal::GetCapturedStderr();
            copy_view c0 = inspect(read_copy(0)), c1 = inspect(read_copy(1));
            EXPECT_TRUE(c0.crc_ok && c1.crc_ok && c0.data == c1.data) << where;
            EXPECT_STREQ(fw_getenv("a"), "3") << where;
            env_deinit();
        }
        // Loading, then per copy: geometry, bad-block query, unlock, erase, write, lock.
        EXPECT_GE(cut_at, 10) << s.what;
    }
}

} // namespace
} // namespace envtest
