/*
 * Tests how env_init picks the copy to load, what it reports when the flash fails, and how the
 * loaded texts are looked up and printed. The two copies carry different "which" values, so
 * hs_getenv shows which copy was chosen. Each case builds a fresh flash and ends with env_deinit,
 * so nothing loaded carries over to the next case.
 */
#include "bootenv.h"
#include "env_fixture.h"

#include <cstring>
#include <filesystem>

namespace envtest {
namespace {

using Load = EnvTest;

const std::string COPY0_TEXTS = texts({"which=copy0", "bootdelay=1"});
const std::string COPY1_TEXTS = texts({"which=copy1", "bootdelay=2"});

TEST_F(Load, ChoosesTheNewerGoodCopy)
{
    struct Case {
        const char *what;
        uint8_t counter0, counter1;
        bool good0, good1;
        int bad_block; // copy whose block is bad, or -1
        const char *expect; // "copy0", "copy1", "default" or "fail"
    } cases[] = {
        {"5/6", 5, 6, true, true, -1, "copy1"},
        {"6/5", 6, 5, true, true, -1, "copy0"},
        {"0xFF/0 wraps", 0xFF, 0, true, true, -1, "copy1"},
        // The rule only treats 0 as following 0xFF in copy 1; this pair
        // arises only after an interrupted set and then loads copy 1.
        {"0/0xFF", 0, 0xFF, true, true, -1, "copy1"},
        {"equal", 7, 7, true, true, -1, "copy0"},
        {"bad CRC in copy 0", 9, 1, false, true, -1, "copy1"},
        {"bad CRC in copy 1", 1, 9, true, false, -1, "copy0"},
        {"both CRCs bad", 1, 2, false, false, -1, "default"},
        {"bad block in copy 0", 1, 2, true, true, 0, "copy1"},
        {"bad block in copy 1", 1, 2, true, true, 1, "copy0"},
        {"bad block and bad CRC", 1, 2, false, true, 1, "fail"},
    };
    for (const Case &c : cases) {
        make_flash(make_copy(COPY0_TEXTS, c.counter0, c.good0), make_copy(COPY1_TEXTS, c.counter1, c.good1));
        // The bad-block mark goes at the start of that copy's block, which is its index times
        // COPY_SIZE.
        if (c.bad_block >= 0)
            mark_bad(static_cast<uint32_t>(c.bad_block * COPY_SIZE));
        std::string errors;
        std::string printed = load_and_print(&errors);
        std::string expect = c.expect;
        // "fail" means load_and_print reports the load as failed. "default" means both CRCs failed
        // and a default environment, with bootdelay 5 and baudrate 115200, was loaded along with
        // its warning.
        if (expect == "fail") {
            EXPECT_EQ(printed, "(load failed)") << c.what;
        } else if (expect == "default") {
            EXPECT_EQ(errors, "Warning: Bad CRC, using default environment\n") << c.what;
            EXPECT_STREQ(hs_getenv("bootdelay"), "5") << c.what;
            EXPECT_STREQ(hs_getenv("baudrate"), "115200") << c.what;
        } else {
            EXPECT_STREQ(hs_getenv("which"), c.expect) << c.what;
        }
        if (c.bad_block >= 0) {
            // With a bad block this must be the only message on standard error, so no CRC warning
            // may appear for the other copy.
            EXPECT_EQ(errors, "Too few good blocks within range\n") << c.what;
        }
        env_deinit();
    }
}

TEST_F(Load, NorFlashHasNoBadBlockQueries)
{
    make_flash(make_copy(COPY0_TEXTS, 1), make_copy(COPY1_TEXTS, 2), 3 /* NOR */);
    // This fault fails any bad-block query, so a successful load shows that loading NOR flash
    // makes none.
    set_faults("fail isbad\n");
    ASSERT_EQ(env_init(), 0);
    EXPECT_STREQ(hs_getenv("which"), "copy1");
}

TEST_F(Load, FailuresAndTheirMessages)
{
    struct Case {
        const char *what;
        const char *faults;
        const char *errors;
    } cases[] = {
        {"reads fail", "fail read\n", "Read error on /dev/mtd1: Input/output error\n"
                                      "Read error on /dev/mtd1: Input/output error\n"},
        {"no geometry", "fail info\n", "Cannot get MTD information: Input/output error\n"
                                       "Cannot get MTD information: Input/output error\n"},
        {"bad block query", "fail isbad\n", "Cannot read bad block mark: Input/output error\n"
                                            "Cannot read bad block mark: Input/output error\n"},
    };
    for (const Case &c : cases) {
        make_flash(make_copy(COPY0_TEXTS, 1), make_copy(COPY1_TEXTS, 2));
        set_faults(c.faults);
        std::string errors;
        EXPECT_EQ(load_and_print(&errors), "(load failed)") << c.what;
        // Each failure is expected twice on standard error, and the load is reported as failed.
        EXPECT_EQ(errors, c.errors) << c.what;
        std::filesystem::remove(mtd1() + ".faults");
    }

    // With the device file gone, env_init fails outright and nothing is loaded.
    std::filesystem::remove(mtd1());
    testing::internal::CaptureStderr();
    EXPECT_EQ(env_init(), -1);
    EXPECT_EQ(fw_getenv("which"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot access MTD device /dev/mtd1: No such file or directory\n"
                                                      "Cannot access MTD device /dev/mtd1: No such file or directory\n");
}

TEST_F(Load, GetAndPrint)
{
    // Copy 1's bad CRC leaves copy 0 loaded even though its counter is lower.
    make_flash(make_copy(texts({"a=1", "ab=2", "empty=", "x==y"}), 1), make_copy(COPY1_TEXTS, 0, false));
    testing::internal::CaptureStdout();
    ASSERT_EQ(env_init(), 0);
    EXPECT_EQ(hs_printenv(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a=1\nab=2\nempty=\nx==y\n");
    EXPECT_STREQ(hs_getenv("a"), "1");
    EXPECT_STREQ(kx_getenv("ab"), "2");
    EXPECT_STREQ(hs_getenv("empty"), "");
    // A name ends at the first '=', so "x==y" gives the value "=y", and the whole text "a=1" is no
    // name at all.
    EXPECT_STREQ(hs_getenv("x"), "=y");
    EXPECT_EQ(hs_getenv("b"), nullptr);
    EXPECT_EQ(hs_getenv("a=1"), nullptr);
    EXPECT_STREQ(fw_getenv("ab"), "2");
    env_deinit();
    EXPECT_EQ(hs_getenv("a"), nullptr) << "nothing loaded";
    EXPECT_EQ(hs_printenv(), -1);
}

TEST_F(Load, DataThatRunsIntoTheCounterIsNotTerminated)
{
    // One text filling the area up to the byte before the counter, with the
    // counter 0: the old reading took the counter as the ending empty text.
    // The text itself is whole and can be read.
    std::string data(DATA_SIZE, 'x');
    data.replace(0, 2, "a=");
    // The data area is "a=" then x's, with only its last byte NUL. The counter 0 follows, so the
    // text is DATA_SIZE - 1 characters long and its value DATA_SIZE - 3.
    data[DATA_SIZE - 1] = '\0';
    make_flash(make_copy(data, 0), make_copy(COPY1_TEXTS, 0, false));
    ASSERT_EQ(env_init(), 0);
    ASSERT_NE(hs_getenv("a"), nullptr);
    EXPECT_EQ(std::strlen(hs_getenv("a")), DATA_SIZE - 3);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // printenv prints the whole text and its newline, DATA_SIZE bytes, and then reports the
    // missing ending text and fails.
    int printed = hs_printenv();
    size_t printed_size = testing::internal::GetCapturedStdout().size();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## Error: environment not terminated\n");
    EXPECT_EQ(printed, -1);
    EXPECT_EQ(printed_size, DATA_SIZE) << "the text itself and its newline";
}

} // namespace
} // namespace envtest
