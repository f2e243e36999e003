// The factory settings file: values found by whole key, the file as
// installed, and a missing file or key.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "factory_defaults.h"
#include "factory_files.h"
#include "harness.h"
#include "paths.h"

using namespace testing_nvr;

namespace {

// The root is read once per process: one for the whole binary.
const TempRoot &root()
{
    static const TempRoot shared;
    // The static root lives for the whole process, and setenv overwrites on every call, so
    // NVR_ROOT keeps pointing at it.
    setenv("NVR_ROOT", shared.path().c_str(), 1);
    return shared;
}

std::string lookup(const char *key, int *rc, size_t size = 64)
{
    char buf[64];
    // Pre-filling with 'x' makes the empty results of failed lookups show that factory_default
    // writes a terminator even when it finds no key.
    std::memset(buf, 'x', sizeof buf);
    *rc = factory_default(key, buf, size);
    return buf;
}

} // namespace

TEST(FactoryDefaults, InstalledFileHoldsThePoePassword)
{
    ASSERT_TRUE(install_factory_defaults(root()));
    ASSERT_EQ(device_root(), root().path());
    int rc;
    EXPECT_EQ(lookup("poepsd", &rc), "qv7788");
    EXPECT_EQ(rc, 0);
}

TEST(FactoryDefaults, Lookup)
{
    ASSERT_TRUE(install_factory_defaults(root())); // the folder, as installed
    // Edge cases: a commented line, a longer key starting with poepsd, a line without '=', a value
    // holding '=', a CRLF ending, an empty value, a duplicate key and a last line without a
    // newline.
    ASSERT_TRUE(write_file(root().at(PATH_FACTORY_DEFAULTS), "# poepsd=commented\n"
                                                            "poepsdx=longer key\n"
                                                            "broken line\n"
                                                            "url=a=b\r\n"
                                                            "empty=\n"
                                                            "poepsd=first\n"
                                                            "poepsd=second\n"
                                                            "last=no newline"));
    ASSERT_EQ(device_root(), root().path());
    // The first duplicate wins, the value splits at the first '=' only and loses the trailing CR,
    // "poep" matches nothing because keys compare whole, and an empty key gives -1.
    struct Case {
        const char *key;
        std::string value;
        int rc;
    } cases[] = {
        {"poepsd", "first", 0}, {"url", "a=b", 0}, {"empty", "", 0}, {"last", "no newline", 0},
        {"poep", "", -1},       {"missing", "", -1}, {"", "", -1},
    };
    for (const Case &c : cases) {
        int rc;
        EXPECT_EQ(lookup(c.key, &rc), c.value) << c.key;
        EXPECT_EQ(rc, c.rc) << c.key;
    }
    int rc;
    // With size 4, "first" is cut to three characters plus the terminator.
    EXPECT_EQ(lookup("poepsd", &rc, 4), "fir"); // cut to the buffer

    std::remove(root().at(PATH_FACTORY_DEFAULTS).c_str());
    // Once the file is gone, the lookup fails with -1 and still leaves an empty string.
    EXPECT_EQ(lookup("poepsd", &rc), "");
    EXPECT_EQ(rc, -1);
}
