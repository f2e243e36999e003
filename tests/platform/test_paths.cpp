/*
 * Tests how fixed device paths are joined under the root given in NVR_ROOT, how copy_text and
 * field_text treat fixed-width text, and how make_parent_folders creates the missing folders above
 * a file.
 */
#include "paths.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <gtest/gtest.h>

TEST(Paths, FixedPathsResolveUnderTheRoot)
{
    // The root is read once, at the first use; this is the binary's only user.
    setenv("NVR_ROOT", "/some/root/", 1);
    // The trailing slash of NVR_ROOT is dropped, so each joined path gets exactly one slash.
    EXPECT_EQ(device_root(), "/some/root");
    EXPECT_EQ(device_path("/tmp/x"), "/some/root/tmp/x");
}

TEST(Text, CopyCutsAtWidthLessOne)
{
    // A width of 4 keeps at most three characters, and a width of 1 leaves room only for the NUL.
    struct Case { const char *src; size_t width; const char *want; } cases[] = {
        {"abcd", 4, "abc"}, {"abc", 4, "abc"}, {"", 4, ""}, {"abcd", 1, ""},
    };
    for (auto &c : cases) {
        char buf[8];
        // The 'x' fill would show as extra characters if copy_text left no terminator.
        std::memset(buf, 'x', sizeof buf);
        copy_text(buf, c.width, c.src);
        EXPECT_STREQ(buf, c.want) << c.src << " into " << c.width;
    }
    char field[3] = {'a', 'b', 'c'}; // a full field with no NUL
    EXPECT_EQ(field_text(field), "abc");
}

TEST(Paths, MakeParentFolders)
{
    char base[] = "/tmp/nvr-paths-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates a new folder.
    ASSERT_NE(mkdtemp(base), nullptr);
    std::string root = base;
    std::FILE *plain = std::fopen((root + "/plain").c_str(), "w");
    ASSERT_NE(plain, nullptr);
    std::fclose(plain);
    // The last two cases fail because plain is a file, whether the path needs it to be a folder in
    // the chain or the direct parent.
    struct Case { std::string path; int want; std::string folder; } cases[] = {
        {root + "/a/b/c/file.db", 0, root + "/a/b/c"},
        {root + "/a/b/c/other.db", 0, root + "/a/b/c"}, // folders already there
        {root + "/top.db", 0, root},
        {root + "/plain/x/file.db", -1, ""},             // a file stands in the way
        {root + "/plain/file.db", -1, ""},
    };
    for (auto &c : cases) {
        EXPECT_EQ(make_parent_folders(c.path), c.want) << c.path;
        struct stat st;
        if (c.want == 0) {
            EXPECT_TRUE(stat(c.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.folder;
        }
    }
    std::string cleanup = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}
