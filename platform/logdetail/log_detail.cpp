/*
 * Packs a log entry's detail into a fixed field as a header of two 32-bit values, kind then size,
 * followed by the detail bytes, and unpacks it again. The header is copied with memcpy, so it is
 * stored in host byte order. Two table lookups answer whether a kind and size pair is a documented
 * one and whether a main and sub type name an entry whose channel is a disk port.
 */
#include "log_detail.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct detail_header {
    int32_t kind;
    int32_t size;
};
static_assert(sizeof(detail_header) == LOG_DETAIL_HEADER);
static_assert(offsetof(detail_header, kind) == 0);
static_assert(offsetof(detail_header, size) == 4);

// The kinds of docs/log-detail.md and the size each packs.
struct documented_kind {
    int32_t kind;
    size_t size;
};
constexpr documented_kind DOCUMENTED_KINDS[] = {
    {111, 176}, // a camera added or changed
    {102, 72},  // a disk formatted
    {101, 208}, // a network disk added or deleted
    {110, 208}, // a network disk changed
    {107, 20},  // a playback picture changed
};

// Entries whose channel is a disk port: formats, network disks and their
// removal, and the disk exceptions and information.
struct disk_entry {
    int32_t main_type;
    int64_t sub_type;
};
constexpr disk_entry DISK_ENTRIES[] = {
    {4, 113}, {4, 126}, {4, 127}, {4, 128}, {4, 129}, {4, 130}, {4, 140}, {4, 141}, {4, 142},
    {4, 207}, {4, 219}, {4, 220}, {4, 221}, {4, 224},
    {32, 400}, {32, 401}, {32, 402}, {32, 409},
    {8, 502},
};

bool all_zero(const char *bytes, size_t n)
{
    return std::all_of(bytes, bytes + n, [](char c) { return c == 0; });
}

} // namespace

int kxfs_log_pack_detail(char (&field)[LOG_DETAIL_FIELD], int32_t kind, const void *detail, size_t size)
{
    // The kind must be positive and the detail must fit in the room after the header; a size of 0
    // is allowed when detail is not null.
    if (kind < 1 || !detail || size > LOG_DETAIL_ROOM)
        return -1;
    // Zeroing the whole field first leaves every byte after the detail zero.
    std::memset(field, 0, sizeof field);
    const detail_header header{kind, static_cast<int32_t>(size)};
    std::memcpy(field, &header, sizeof header);
    std::memcpy(field + LOG_DETAIL_HEADER, detail, size);
    return 0;
}

int kxfs_log_unpack_detail(const char (&field)[LOG_DETAIL_FIELD], int32_t *kind, void *out, size_t room,
                           size_t *size)
{
    // The outputs are cleared first, so they hold zeros on every error return.
    if (out)
        std::memset(out, 0, room);
    if (kind)
        *kind = 0;
    if (size)
        *size = 0;
    detail_header header;
    std::memcpy(&header, field, sizeof header);
    // An all-zero field is an entry with no detail and succeeds with kind and size 0. A zero
    // header followed by non-zero bytes is refused.
    if (header.kind == 0 && header.size == 0)
        return all_zero(field, sizeof field) ? 0 : -1;
    if (header.kind < 1 || header.size < 0 || static_cast<size_t>(header.size) > LOG_DETAIL_ROOM)
        return -1;
    const size_t packed = static_cast<size_t>(header.size);
    if (out)
        std::memcpy(out, field + LOG_DETAIL_HEADER, std::min(packed, room));
    if (kind)
        *kind = header.kind;
    if (size)
        *size = packed;
    return 0;
}

bool log_detail_documented(int32_t kind, size_t size)
{
    // Both the kind and its packed size must match a documented pair.
    return std::any_of(std::begin(DOCUMENTED_KINDS), std::end(DOCUMENTED_KINDS),
                       [&](const documented_kind &d) { return d.kind == kind && d.size == size; });
}

int log_channo_is_disk(int32_t main_type, int64_t sub_type)
{
    // Returns 1 or 0, for a C-style caller.
    return std::any_of(std::begin(DISK_ENTRIES), std::end(DISK_ENTRIES),
                       [&](const disk_entry &d) { return d.main_type == main_type && d.sub_type == sub_type; });
}
