// The kind-tagged detail of operation-log records: what is packed reads
// back, and nothing else does.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "log_detail.h"

namespace {

// Wraps a raw byte range in a std::string so gtest compares the whole range, embedded zeros
// included, and prints both sides when they differ.
std::string bytes(const void *p, size_t n)
{
    return std::string(static_cast<const char *>(p), n);
}

} // namespace

TEST(LogDetail, PackedDetailReadsBack)
{
    char field[LOG_DETAIL_FIELD];
    // The 0x5a filler stands for stale bytes: the zero-tail check below only passes if packing
    // overwrites the entire field, not just the header and the detail.
    std::memset(field, 0x5a, sizeof field); // whatever was there before
    unsigned char detail[LOG_DETAIL_ROOM];
    // Each byte depends on its position (byte 0 is 1, byte 1 is 8, byte 2 is 15, wrapping modulo
    // 256), so a detail copied from the wrong offset does not match.
    for (size_t i = 0; i < sizeof detail; ++i)
        detail[i] = static_cast<unsigned char>(i * 7 + 1);

    // The sizes cover an empty detail, two partial ones and a detail that fills LOG_DETAIL_ROOM
    // exactly.
    for (size_t size : {size_t{0}, size_t{20}, size_t{176}, sizeof detail}) {
        ASSERT_EQ(kxfs_log_pack_detail(field, 111, detail, size), 0) << size;
        // The layout other readers rely on: kind, size, structure, zeros.
        int32_t head[2];
        // The header is copied out with memcpy because the char field gives no int32_t alignment.
        std::memcpy(head, field, sizeof head);
        EXPECT_EQ(head[0], 111);
        EXPECT_EQ(head[1], static_cast<int32_t>(size));
        EXPECT_EQ(bytes(field + 8, size), bytes(detail, size));
        // The detail starts at byte 8, after the kind and size words, and everything after it up
        // to 8 + LOG_DETAIL_ROOM must be zero, whatever the field held before.
        EXPECT_EQ(bytes(field + 8 + size, LOG_DETAIL_ROOM - size), std::string(LOG_DETAIL_ROOM - size, '\0'));

        int32_t kind = -1;
        size_t got_size = 0;
        unsigned char out[LOG_DETAIL_ROOM];
        // out is pre-filled with 0x77 so the zero check below shows that unpacking clears the
        // caller's buffer past the detail.
        std::memset(out, 0x77, sizeof out);
        ASSERT_EQ(kxfs_log_unpack_detail(field, &kind, out, sizeof out, &got_size), 0);
        EXPECT_EQ(kind, 111);
        EXPECT_EQ(got_size, size);
        EXPECT_EQ(bytes(out, size), bytes(detail, size));
        EXPECT_EQ(bytes(out + size, sizeof out - size), std::string(sizeof out - size, '\0'));
    }

    // A reader with less room gets the beginning and the whole size.
    ASSERT_EQ(kxfs_log_pack_detail(field, 102, detail, 72), 0);
    unsigned char small[16];
    size_t size = 0;
    int32_t kind = 0;
    // With 16 bytes of room and a 72-byte detail, only the first 16 bytes are copied, yet the
    // reported size stays 72, so the caller can tell the detail was cut.
    ASSERT_EQ(kxfs_log_unpack_detail(field, &kind, small, sizeof small, &size), 0);
    EXPECT_EQ(kind, 102);
    EXPECT_EQ(size, 72u);
    EXPECT_EQ(bytes(small, sizeof small), bytes(detail, sizeof small));
}

TEST(LogDetail, RefusedPacksLeaveTheFieldAlone)
{
    char field[LOG_DETAIL_FIELD];
    std::memset(field, 0x33, sizeof field);
    const std::string before = bytes(field, sizeof field);
    // One byte more than LOG_DETAIL_ROOM: the smallest size that packing refuses.
    unsigned char detail[LOG_DETAIL_ROOM + 1] = {};
    EXPECT_EQ(kxfs_log_pack_detail(field, 111, detail, sizeof detail), -1);
    EXPECT_EQ(kxfs_log_pack_detail(field, 0, detail, 4), -1);
    EXPECT_EQ(kxfs_log_pack_detail(field, -5, detail, 4), -1);
    EXPECT_EQ(kxfs_log_pack_detail(field, 111, nullptr, 4), -1);
    // The field is compared with the snapshot taken before any call, so none of the four refused
    // packs wrote even its header.
    EXPECT_EQ(bytes(field, sizeof field), before);
}

TEST(LogDetail, FieldsThatCarryNoDetail)
{
    struct Case {
        const char *what;
        int32_t kind, size;
        int result;
    } cases[] = {
        {"all zero: no detail", 0, 0, 0},
        {"size beyond the field", 111, static_cast<int32_t>(LOG_DETAIL_ROOM + 1), -1},
        {"negative size", 111, -1, -1},
        {"negative kind", -3, 4, -1},
        {"no kind but a size", 0, 4, -1},
    };
    for (const Case &c : cases) {
        char field[LOG_DETAIL_FIELD] = {};
        // The header is written directly, bypassing the pack call, to build fields that packing
        // would refuse.
        std::memcpy(field, &c.kind, 4);
        std::memcpy(field + 4, &c.size, 4);
        int32_t kind = 9;
        size_t size = 9;
        unsigned char out[8];
        // kind, size and out are preset to non-zero values, so the checks below show that every
        // outcome, the accepted empty field included, leaves them zeroed.
        std::memset(out, 0x11, sizeof out);
        EXPECT_EQ(kxfs_log_unpack_detail(field, &kind, out, sizeof out, &size), c.result) << c.what;
        EXPECT_EQ(kind, 0) << c.what;
        EXPECT_EQ(size, 0u) << c.what;
        EXPECT_EQ(bytes(out, sizeof out), std::string(sizeof out, '\0')) << c.what;
    }
    // A zero header over bytes that are not zero is not an empty field.
    char field[LOG_DETAIL_FIELD] = {};
    // A kind and size of 0 only mean 'no detail' when the rest of the field is zero too; a single
    // non-zero byte at offset 100 makes unpacking fail, even with no output buffers given.
    field[100] = 1;
    EXPECT_EQ(kxfs_log_unpack_detail(field, nullptr, nullptr, 0, nullptr), -1);
}
