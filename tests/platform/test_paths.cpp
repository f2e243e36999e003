#include "paths.h"
#include "text.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(Paths, FixedPathsResolveUnderTheRoot)
{
    // The root is read once, at the first use; this is the binary's only user.
    setenv("NVR_ROOT", "/some/root/", 1);
    EXPECT_EQ(device_root(), "/some/root");
    EXPECT_EQ(device_path("/tmp/x"), "/some/root/tmp/x");
}

TEST(Text, CopyCutsAtWidthLessOne)
{
    struct Case { const char *src; size_t width; const char *want; } cases[] = {
        {"abcd", 4, "abc"}, {"abc", 4, "abc"}, {"", 4, ""}, {"abcd", 1, ""},
    };
    for (auto &c : cases) {
        char buf[8];
        std::memset(buf, 'x', sizeof buf);
        copy_text(buf, c.width, c.src);
        EXPECT_STREQ(buf, c.want) << c.src << " into " << c.width;
    }
    char field[3] = {'a', 'b', 'c'}; // a full field with no NUL
    EXPECT_EQ(field_text(field), "abc");
}
