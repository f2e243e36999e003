// The CRC exports against known values; linked statically, as the update
// tool links them.
#include "bootenv.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

const unsigned char CHECK[] = "123456789";
constexpr unsigned int CHECK_LEN = 9;
constexpr unsigned long CHECK_CRC = 0xCBF43926ul;

TEST(Crc, KnownValues)
{
    EXPECT_EQ(crc32(0, CHECK, CHECK_LEN), CHECK_CRC);
    EXPECT_EQ(crc32_wd(0, CHECK, CHECK_LEN), CHECK_CRC);
    EXPECT_EQ(crc32(crc32(0, CHECK, 4), CHECK + 4, CHECK_LEN - 4), CHECK_CRC) << "continues from crc";
    EXPECT_EQ(crc32(0, nullptr, 0), 0ul) << "zlib's way to get the start value";
    // Without the complements: start from all ones and complement at the end.
    EXPECT_EQ(~crc32_no_comp(0xFFFFFFFFul, CHECK, CHECK_LEN) & 0xFFFFFFFFul, CHECK_CRC);
    EXPECT_EQ(crc32_no_comp(0, CHECK, 0), 0ul);
    EXPECT_EQ(crc32_no_comp(crc32_no_comp(7, CHECK, 3), CHECK + 3, CHECK_LEN - 3), crc32_no_comp(7, CHECK, CHECK_LEN));
}

} // namespace
