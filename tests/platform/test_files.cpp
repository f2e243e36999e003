// move_file across file systems and copies that fail half-way.
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files.h"
#include "harness.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

// Returns the device number of path, so two paths can be tested for different file systems; if
// stat fails, st stays zeroed and 0 is returned.
dev_t device_of(const std::string &path)
{
    struct stat st{};
    stat(path.c_str(), &st);
    return st.st_dev;
}

// Counts the entries of folder, so a temporary left beside the target shows as an extra one.
size_t entries(const std::string &folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

// RAM (/dev/shm) to the build tree, as an OEM package goes from /tmp to flash.
TEST(MoveFile, AcrossFileSystemsCopiesThenRemoves)
{
    TempRoot target;
    const std::string from = "/dev/shm/nvr_move_" + std::to_string(getpid());
    // The copy path needs /dev/shm and the target on different devices; where they share one, the
    // test is skipped.
    if (!fs::is_directory("/dev/shm") || device_of("/dev/shm") == device_of(target.path()))
        GTEST_SKIP() << "no second file system here";
    ASSERT_TRUE(write_file(from, std::string(200000, 'p')));
    // An unusual mode, so the check below shows that the permissions were carried over.
    chmod(from.c_str(), 0640);
    fs::create_directories(target.at("/dest"));
    const std::string to = target.at("/dest/package.bin");
    ASSERT_EQ(move_file(from, to), 0);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(read_file(to), std::string(200000, 'p'));
    struct stat st{};
    stat(to.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(target.at("/dest")), 1u) << "a temporary was left";
}

// The copy is cut by the file size limit half-way: the target keeps its old
// content and no temporary is left.
TEST(MoveFile, CopyFailingHalfWayLeavesNothing)
{
    TempRoot root;
    const std::string from = root.at("/big"), to = root.at("/out/target");
    fs::create_directories(root.at("/out"));
    ASSERT_TRUE(write_file(from, std::string(1 << 20, 'b')));
    ASSERT_TRUE(write_file(to, "old"));
    pid_t pid = fork();
    if (pid == 0) {
        // With SIGXFSZ ignored, a write over the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // A 64 KiB limit against a 1 MiB source makes the copy fail part-way.
        rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits with 0 only when copy_file reports the failure as -1.
        _exit(copy_file(from, to, 0644) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy did not fail";
    EXPECT_EQ(read_file(to), "old");
    EXPECT_EQ(entries(root.at("/out")), 1u) << "a temporary was left";
    EXPECT_TRUE(fs::exists(from));
}

TEST(MoveFile, MissingSourceOrLinkIsRefused)
{
    TempRoot root;
    ASSERT_TRUE(write_file(root.at("/real"), "x"));
    fs::create_symlink(root.at("/real"), root.at("/link"));
    EXPECT_EQ(move_file(root.at("/none"), root.at("/to")), -1);
    // copy_file refuses a symbolic link as its source, even though the link's target exists.
    EXPECT_EQ(copy_file(root.at("/link"), root.at("/to"), 0644), -1);
    EXPECT_FALSE(fs::exists(root.at("/to")));
}
