/*
 * Builds the flash images that the boot environment tests load, and reads back what the code under
 * test leaves there. A copy is COPY_SIZE bytes: a little-endian CRC-32 of everything after it, the
 * data area, and a counter in the last byte. "/dev/mtd1" holds copy 0 in its first block and copy
 * 1 in its second. root() must run before any device path is used, which EnvTest::SetUp ensures.
 */
#include "env_fixture.h"

#include "bootenv.h"
#include "flash.h"
#include "flash_model.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <zlib.h>

namespace envtest {

using testing_nvr::read_file;
using testing_nvr::write_file;

const testing_nvr::TempRoot &root()
{
    static testing_nvr::TempRoot r;
    static bool set = setenv("NVR_ROOT", r.path().c_str(), 1) == 0;
    (void)set;
    return r;
}

std::string mtd1()
{
    return root().at("/dev/mtd1");
}

std::string texts(std::initializer_list<std::string_view> list)
{
    std::string out;
    for (std::string_view t : list) {
        out += t;
        out += '\0';
    }
    // An empty list still ends in two NULs, the stored form of an empty environment: {} gives
    // "\0\0" and {"a=1"} gives "a=1\0\0".
    if (list.size() == 0)
        out += '\0';
    return out + '\0';
}

std::string make_copy(std::string_view data, uint8_t counter, bool good_crc)
{
    std::string copy(COPY_SIZE, '\0');
    copy.replace(4, data.size(), data);
    copy[COPY_SIZE - 1] = static_cast<char>(counter);
    // The CRC covers bytes 4 to the end with the counter included, so changing only the counter
    // changes the CRC too.
    uint32_t crc = static_cast<uint32_t>(
        ::crc32_z(0, reinterpret_cast<const unsigned char *>(copy.data()) + 4, COPY_SIZE - 4));
    if (!good_crc)
        crc ^= 1;
    for (int i = 0; i < 4; i++)
        copy[i] = static_cast<char>(crc >> (8 * i));
    return copy;
}

copy_view inspect(const std::string &copy)
{
    copy_view v{};
    // Rebuilding the copy from its own data area and counter gives the CRC it ought to carry, and
    // comparing the first four bytes tells whether it does.
    std::string good = make_copy(copy.substr(4, DATA_SIZE), static_cast<uint8_t>(copy[COPY_SIZE - 1]));
    v.crc_ok = good.compare(0, 4, copy, 0, 4) == 0;
    v.counter = static_cast<uint8_t>(copy[COPY_SIZE - 1]);
    size_t end = copy.find(std::string_view("\0\0", 2), 4);
    // The data runs through the first pair of NULs: "a=1\0\0" at offset 4 gives end 7 and a length
    // of 7 + 2 - 4 = 5.
    v.data = end == std::string::npos ? copy.substr(4, DATA_SIZE) : copy.substr(4, end + 2 - 4);
    if (v.data.starts_with(std::string_view("\0", 1)))
        v.data = std::string(2, '\0');
    return v;
}

void make_flash(const std::string &copy0, const std::string &copy1, uint8_t type)
{
    // Each copy fills exactly one erase block of COPY_SIZE. NAND gets 2048 and 64 for the last two
    // values; other types get 1 and 0.
    flash_info geometry{type, 2 * COPY_SIZE, COPY_SIZE, type == FLASH_NAND ? 2048u : 1u, type == FLASH_NAND ? 64u : 0u};
    ASSERT_EQ(flash_model_create(mtd1(), geometry), 0);
    std::fstream f(mtd1(), std::ios::in | std::ios::out | std::ios::binary);
    f.write(copy0.data(), static_cast<std::streamsize>(copy0.size()));
    f.seekp(COPY_SIZE);
    f.write(copy1.data(), static_cast<std::streamsize>(copy1.size()));
}

std::string flash_bytes()
{
    return read_file(mtd1());
}

std::string read_copy(int index)
{
    return flash_bytes().substr(index * COPY_SIZE, COPY_SIZE);
}

void set_faults(std::string_view text)
{
    ASSERT_TRUE(write_file(mtd1() + ".faults", text));
}

void mark_bad(uint32_t offset)
{
    std::ofstream(mtd1() + ".geom", std::ios::app) << "bad " << offset << "\n";
}

std::string load_and_print(std::string *errors)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string out = "(load failed)";
    if (env_init() == 0 && hs_printenv() == 0)
        out.clear();
    std::string printed = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    if (errors)
        *errors = err;
    return out.empty() ? printed : out;
}

void EnvTest::SetUp()
{
    // root() comes first so NVR_ROOT is set. A faults file left by an earlier test is removed so
    // it cannot fail this test's flash operations.
    root();
    std::filesystem::remove(mtd1() + ".faults");
}

void EnvTest::TearDown()
{
    env_deinit();
}

} // namespace envtest
