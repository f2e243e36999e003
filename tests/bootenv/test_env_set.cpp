/*
 * Tests the calls that change the environment (fw_setenv with command-line words, hs_setenv and
 * hs_setenv_all) and fw_printenv's command line. Most tests start with both copies holding the
 * same data and counters 5 and 6, so copy 1 is loaded. A successful set must rewrite both copies
 * with the new data: copy 0 with counter 7 and copy 1 with 8. The cases cover the naming rules,
 * the exact room left before the counter, several settings in one write, data with no ending, and
 * which copy's write decides the result.
 */
#include "bootenv.h"
#include "env_batch.h"
#include "env_fixture.h"

#include <cerrno>
#include <filesystem>
#include <vector>

namespace envtest {
namespace {

using Set = EnvTest;

// fw_setenv or fw_printenv over a command line given as words.
template <typename Call>
int run(Call call, std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // words is taken by value, so its strings can hand out writable pointers that live until the
    // call returns. The count leaves out the closing null pointer.
    return call(static_cast<int>(words.size()), argv.data());
}

// After a successful set both copies hold the same sealed data and the
// loaded copy (copy 1 here) is one generation ahead.
void expect_copies_agree(const char *what)
{
    copy_view c0 = inspect(read_copy(0)), c1 = inspect(read_copy(1));
    EXPECT_TRUE(c0.crc_ok && c1.crc_ok) << what;
    EXPECT_EQ(c0.data, c1.data) << what;
    // The cast keeps the comparison within the counter's byte, so 0xFF in copy 0 is followed by 0
    // in copy 1.
    EXPECT_EQ(static_cast<uint8_t>(c0.counter + 1), c1.counter) << what;
}

TEST_F(Set, Rules)
{
    const std::string start = texts({"a=1", "ethaddr=00:11:22:33:44:55", "b=2"});
    struct Case {
        const char *what;
        bool hs; // hs_setenv(words[1], words[2]) instead of fw_setenv(words)
        std::vector<std::string> words;
        const std::string &before;
        int rc, err;
        const char *errors;
        std::string after; // the environment a fresh load then sees
    } cases[] = {
        {"words joined", false, {"p", "c", "x", "y  z"}, start, 0, 0, "",
         texts({"a=1", "ethaddr=00:11:22:33:44:55", "b=2", "c=x y  z"})},
        {"replaced at the end", false, {"p", "a", "9"}, start, 0, 0, "",
         texts({"ethaddr=00:11:22:33:44:55", "b=2", "a=9"})},
        {"deleted", false, {"p", "b"}, start, 0, 0, "", texts({"a=1", "ethaddr=00:11:22:33:44:55"})},
        {"deleting the only one", false, {"p", "only"}, texts({"only=1"}), 0, 0, "", texts({})},
        {"deleting a missing one", false, {"p", "zz"}, start, 0, 0, "", start},
        {"existing ethaddr", false, {"p", "ethaddr", "66:77:88:99:aa:bb"}, start, -1, EROFS,
         "Can't overwrite \"ethaddr\"\n", start},
        {"existing ethaddr not deleted", false, {"p", "ethaddr"}, start, -1, EROFS, "Can't overwrite \"ethaddr\"\n",
         start},
        {"new ethaddr", false, {"p", "ethaddr", "66:77"}, texts({"a=1"}), 0, 0, "", texts({"a=1", "ethaddr=66:77"})},
        {"existing serial#", false, {"p", "serial#", "2"}, texts({"serial#=1"}), -1, EROFS,
         "Can't overwrite \"serial#\"\n", texts({"serial#=1"})},
        {"new serial#", false, {"p", "serial#", "2"}, start, 0, 0, "",
         texts({"a=1", "ethaddr=00:11:22:33:44:55", "b=2", "serial#=2"})},
        {"no name", false, {"p"}, start, -1, EINVAL, "", start},
        {"hs_setenv has no protected names", true, {"p", "ethaddr", "1"}, start, 0, 0, "",
         texts({"a=1", "b=2", "ethaddr=1"})},
        {"hs_setenv with an empty value", true, {"p", "e", ""}, start, 0, 0, "",
         texts({"a=1", "ethaddr=00:11:22:33:44:55", "b=2", "e="})},
    };
    for (const Case &c : cases) {
        // The cases expect several rules. A replaced name moves to the end. Words after the name
        // join with one blank ("x" and "y  z" give "x y  z"). A name alone deletes it. An existing
        // ethaddr or serial# is refused with EROFS through fw_setenv, but not through hs_setenv.
        make_flash(make_copy(c.before, 5), make_copy(c.before, 6));
        ASSERT_EQ(env_init(), 0);
        std::string flash_before = flash_bytes();
        testing::internal::CaptureStderr();
        // errno is cleared first, so a failing case is checked against only the error that the set
        // itself reports.
        errno = 0;
        int rc = c.hs ? hs_setenv(c.words[1].c_str(), c.words[2].c_str()) : run(fw_setenv, c.words);
        int err = errno;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.what;
        EXPECT_EQ(rc, c.rc) << c.what;
        if (rc != 0) {
            EXPECT_EQ(err, c.err) << c.what;
            // Comparing every flash byte shows that a refused set writes nothing to either copy.
            EXPECT_TRUE(flash_bytes() == flash_before) << c.what << ": the flash is left as it was";
        } else {
            expect_copies_agree(c.what);
        }
        // Copy 1 is checked in both outcomes; after a refusal it still holds the starting texts.
        EXPECT_EQ(inspect(read_copy(1)).data, c.after) << c.what;
        env_deinit();
    }
}

TEST_F(Set, ExactFitAndOverflow)
{
    // With k deleted, a filler leaves `room` bytes between the ending empty
    // text and the counter.  "k=" + value needs the name, '=', the value and
    // two NULs; fw_setenv counts each word with its blank or NUL.
    const size_t room = 100;
    // The filler text and its NUL take DATA_SIZE - room bytes, leaving room = 100 bytes for a new
    // text and the ending NUL. "k=" with 96 characters, its NUL and the ending NUL gives 2 + 96 +
    // 1 + 1 = 100, an exact fit; one more character overflows.
    std::string filler = "f=" + std::string(DATA_SIZE - room - 3, 'x');
    std::string start = texts({filler, "k=old"});
    ASSERT_EQ(DATA_SIZE - (texts({filler}).size() - 1), room);
    struct Case {
        const char *what;
        bool hs;
        std::vector<std::string> words;
        int rc;
    } cases[] = {
        {"hs exact fit", true, {"p", "k", std::string(room - 4, 'v')}, 0},
        {"hs one byte more", true, {"p", "k", std::string(room - 3, 'v')}, -1},
        {"fw exact fit", false, {"p", "k", std::string(50, 'v'), std::string(room - 55, 'w')}, 0},
        {"fw one byte more", false, {"p", "k", std::string(50, 'v'), std::string(room - 54, 'w')}, -1},
    };
    for (const Case &c : cases) {
        make_flash(make_copy(start, 5), make_copy(start, 6));
        ASSERT_EQ(env_init(), 0);
        std::string flash_before = flash_bytes();
        testing::internal::CaptureStderr();
        // For fw_setenv the value is the words joined by one blank: 50 + 1 + 45 = 96 characters
        // fits exactly, and 97 overflows.
        int rc = c.hs ? hs_setenv("k", c.words[2].c_str()) : run(fw_setenv, c.words);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.rc) << c.what;
        if (rc == 0) {
            EXPECT_EQ(errors, "") << c.what;
            expect_copies_agree(c.what);
            copy_view loaded = inspect(read_copy(1));
            // Counters 5 and 6 become 7 and 8, so the loaded copy carries 8.
            EXPECT_EQ(loaded.counter, 8) << c.what << ": the last NUL ends right before the counter";
            EXPECT_EQ(loaded.data.size(), DATA_SIZE) << c.what;
            // The print is the filler and a newline, then "k=", the 96-character value and a
            // newline.
            EXPECT_EQ(load_and_print().size(), filler.size() + 1 + 2 + (room - 4) + 1) << c.what;
        } else {
            EXPECT_EQ(errors, "Error: environment overflow, \"k\" deleted\n") << c.what;
            EXPECT_TRUE(flash_bytes() == flash_before) << c.what << ": the flash keeps the old value";
            // On overflow the name is dropped from the loaded environment, while a fresh load
            // would still find k=old on the flash.
            EXPECT_EQ(hs_getenv("k"), nullptr) << c.what << ": only the loaded copy lost it";
        }
        env_deinit();
    }
}

// The update tool switches banks with several variables in one write: all
// of them land, in one generation, or none does.
TEST_F(Set, SeveralVariablesInOneWrite)
{
    const size_t room = 100;
    std::string filler = "f=" + std::string(DATA_SIZE - room - 3, 'x');
    std::string start = texts({filler, "a=old", "b=old"});
    make_flash(make_copy(start, 5), make_copy(start, 6));
    ASSERT_EQ(env_init(), 0);
    const env_setting both[] = {{"a", "new"}, {"b", "new"}};
    ASSERT_EQ(hs_setenv_all(both), 0);
    expect_copies_agree("both set");
    EXPECT_EQ(inspect(read_copy(1)).counter, 8) << "one write";
    // Replaced names move after the filler, in the order they were given.
    EXPECT_EQ(load_and_print(), filler + "\na=new\nb=new\n");

    // The second does not fit: the first is not stored either.
    std::string flash_before = flash_bytes();
    const std::string large(room, 'v');
    // "newer" alone would fit, but b's 100-byte value cannot, since only 100 bytes of room exist
    // in all.
    const env_setting too_much[] = {{"a", "newer"}, {"b", large.c_str()}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(hs_setenv_all(too_much), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: environment overflow, \"b\" deleted\n");
    EXPECT_TRUE(flash_bytes() == flash_before);
    // Unlike a single hs_setenv overflow, both names keep their values in the loaded environment.
    EXPECT_STREQ(hs_getenv("a"), "new");
    EXPECT_STREQ(hs_getenv("b"), "new");
}

TEST_F(Set, NotTerminatedDataIsNotWritten)
{
    // The data area has no NUL at all, so the texts have no ending and neither set call writes.
    std::string data(DATA_SIZE, 'x');
    data.replace(0, 2, "a=");
    make_flash(make_copy(data, 5), make_copy(data, 6));
    ASSERT_EQ(env_init(), 0);
    std::string flash_before = flash_bytes();
    testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_EQ(run(fw_setenv, {"p", "b", "1"}), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(hs_setenv("b", "1"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## Error: environment not terminated\n"
                                                      "## Error: environment not terminated\n");
    EXPECT_TRUE(flash_bytes() == flash_before);
}

TEST_F(Set, TheResultIsThatOfTheLoadedCopysWrite)
{
    const std::string old_env = texts({"a=1"}), new_env = texts({"a=2"});
    struct Case {
        const char *what;
        const char *faults;
        uint32_t bad_block; // 0 for none, else 1 + copy index
        int result;
        const char *errors;
    } cases[] = {
        {"other copy will not erase", "fail erase 0x0\n", 0, 0, "MTD erase error on /dev/mtd1: Input/output error\n"},
        {"other copy will not program", "fail write 0x0\n", 0, 0, "Write error on /dev/mtd1: Input/output error\n"},
        {"other copy is a bad block", "", 1, 0, "End of range reached, aborting\n"},
        {"loaded copy will not erase", "fail erase 0x10000\n", 0, -1,
         "MTD erase error on /dev/mtd1: Input/output error\nError: can't write fw_env to flash\n"},
    };
    for (const Case &c : cases) {
        make_flash(make_copy(old_env, 5), make_copy(old_env, 6));
        ASSERT_EQ(env_init(), 0);
        // Offset 0x0 is copy 0, the copy not loaded, and 0x10000 is copy 1. Only a failure in copy
        // 1's write makes the result -1; copy 0's failures are only reported.
        set_faults(c.faults);
        // bad_block - 1 is the copy index, so the mark lands at the start of that copy's block.
        if (c.bad_block)
            mark_bad((c.bad_block - 1) * COPY_SIZE);
        testing::internal::CaptureStderr();
        EXPECT_EQ(hs_setenv("a", "2"), c.result) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.what;
        // Either copy that was written whole holds the new setting.
        std::filesystem::remove(mtd1() + ".faults");
        std::string errors;
        EXPECT_EQ(load_and_print(&errors), "a=2\n") << c.what;
        env_deinit();
    }
}

TEST_F(Set, PrintCommandLine)
{
    // Copy 1's bad CRC leaves copy 0's "a=1" and "b=2" as the environment. No env_init is made, so
    // the cases rely on fw_printenv reading this flash on its own.
    make_flash(make_copy(texts({"a=1", "b=2"}), 1), make_copy(texts({}), 0, false));
    struct Case {
        std::vector<std::string> words;
        int rc;
        const char *out, *errors;
    } cases[] = {
        {{"p"}, 0, "a=1\nb=2\n", ""},
        {{"p", "b", "a"}, 0, "b=2\na=1\n", ""},
        {{"p", "a", "zz", "b"}, -1, "a=1\nb=2\n", "## Error: \"zz\" not defined\n"},
        {{"p", "-n", "b"}, 0, "2\n", ""},
        {{"p", "-n", "a", "b"}, -1, "", "## Error: `-n' option requires exactly one argument\n"},
        {{"p", "-n"}, -1, "", "## Error: `-n' option requires exactly one argument\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Names print in the order asked. An undefined name is reported and fails the call, yet
        // the other names still print. -n prints the bare value and takes exactly one name. The
        // word count identifies a failing case.
        EXPECT_EQ(run(fw_printenv, c.words), c.rc) << c.words.size();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
    }
}

} // namespace
} // namespace envtest
