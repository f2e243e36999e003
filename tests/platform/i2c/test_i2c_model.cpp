/*
 * Tests the i2c_ calls against a file model: each device is a file in I2C_MODEL_DIR, such as
 * "1-a2" for bus 1, address 0xA2, here 256 zero bytes. Every call appends a line to "log" in that
 * directory, and a "faults" file makes chosen calls fail with -EIO. Calls made before i2c_init
 * give -EBADF, so init comes first and deinit last. SetUp rebuilds the directory for each test.
 */
#include "harness.h"
#include "i2c.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using testing_nvr::read_file;
using testing_nvr::write_file;

namespace {

// One root per test process: device paths read NVR_ROOT once.
const testing_nvr::TempRoot &root()
{
    static testing_nvr::TempRoot r;
    // The static bool runs setenv only on the first call, before the directory path is built.
    static bool set = setenv("NVR_ROOT", r.path().c_str(), 1) == 0;
    (void)set;
    return r;
}

class I2cModel : public ::testing::Test {
protected:
    std::string dir = root().at(I2C_MODEL_DIR);
    std::string memory = dir + "/1-a2";

    void SetUp() override
    {
        // Clearing the directory drops the previous test's log and faults.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(write_file(memory, std::string(256, '\0')));
    }
};

TEST_F(I2cModel, ReadsAndWritesTheDeviceMemoryAndLogsEachCall)
{
    const uint8_t data[2] = {'h', 'i'};
    uint8_t back[2] = {};
    EXPECT_EQ(i2c_read(1, 0xA2, 0x10, 1, back, 2), -EBADF) << "not open yet";
    ASSERT_EQ(i2c_init(), 0);
    EXPECT_EQ(i2c_write(1, 0xA2, 0x10, 1, data, 2), 0);
    EXPECT_EQ(i2c_read(1, 0xA2, 0x10, 1, back, 2), 0);
    EXPECT_EQ(i2c_read(1, 0xA4, 0x10, 1, back, 2), -ENXIO) << "no such device";
    // Register 0xFF plus two bytes runs past the 256-byte memory and gives -ENXIO, the same as a
    // missing device.
    EXPECT_EQ(i2c_read(1, 0xA2, 0xFF, 1, back, 2), -ENXIO) << "past the end";
    EXPECT_EQ(i2c_deinit(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 2), "hi");
    EXPECT_EQ(read_file(memory).substr(0x10, 2), "hi");

    // Each log line is a microsecond stamp, a space, then the call; stamps must not decrease, and
    // only the text after the first space is compared.
    std::istringstream log(read_file(dir + "/log"));
    std::string line, calls;
    unsigned long long last = 0;
    while (std::getline(log, line)) {
        unsigned long long usec = std::stoull(line);
        EXPECT_GE(usec, last);
        last = usec;
        calls += line.substr(line.find(' ') + 1) + "\n";
    }
    // Init and deinit log bus, dev, reg and len as zero; rc=-6 is -ENXIO.
    EXPECT_EQ(calls, "init bus=0 dev=0x00 reg=0x00 len=0 rc=0\n"
                     "write bus=1 dev=0xa2 reg=0x10 len=2 rc=0\n"
                     "read bus=1 dev=0xa2 reg=0x10 len=2 rc=0\n"
                     "read bus=1 dev=0xa4 reg=0x10 len=2 rc=-6\n"
                     "read bus=1 dev=0xa2 reg=0xff len=2 rc=-6\n"
                     "deinit bus=0 dev=0x00 reg=0x00 len=0 rc=0\n");
}

TEST_F(I2cModel, InjectedFailures)
{
    const uint8_t byte = 1;
    ASSERT_TRUE(write_file(dir + "/faults", "fail write 0x11\nfail init\n"));
    // With "fail init" listed, init returns -EIO; the file is then removed so init can succeed.
    EXPECT_EQ(i2c_init(), -EIO);
    std::filesystem::remove(dir + "/faults");
    ASSERT_EQ(i2c_init(), 0);
    ASSERT_TRUE(write_file(dir + "/faults", "fail write 0x11\n"));
    // "fail write 0x11" hits only writes whose register range holds 0x11: 0x10 alone passes, while
    // 0x10 with length 2 covers 0x11 and fails.
    EXPECT_EQ(i2c_write(1, 0xA2, 0x10, 1, &byte, 1), 0);
    EXPECT_EQ(i2c_write(1, 0xA2, 0x11, 1, &byte, 1), -EIO);
    EXPECT_EQ(i2c_write(1, 0xA2, 0x10, 1, &byte, 1), 0);
    uint8_t two[2] = {};
    EXPECT_EQ(i2c_write(1, 0xA2, 0x10, 1, two, 2), -EIO) << "a range that holds the register";
    ASSERT_TRUE(write_file(dir + "/faults", "fail read\n"));
    // "fail read" names no register, so this read fails at register 0.
    EXPECT_EQ(i2c_read(1, 0xA2, 0, 1, two, 2), -EIO);
    i2c_deinit();
}

} // namespace
