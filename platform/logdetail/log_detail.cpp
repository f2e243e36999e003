#include "log_detail.h"

#include <algorithm>
#include <cstring>

namespace {

struct detail_header {
    int32_t kind;
    int32_t size;
};
static_assert(sizeof(detail_header) == LOG_DETAIL_HEADER);
static_assert(offsetof(detail_header, kind) == 0);
static_assert(offsetof(detail_header, size) == 4);

bool all_zero(const char *bytes, size_t n)
{
    return std::all_of(bytes, bytes + n, [](char c) { return c == 0; });
}

} // namespace

int kxfs_log_pack_detail(char (&field)[LOG_DETAIL_FIELD], int32_t kind, const void *detail, size_t size)
{
    if (kind < 1 || !detail || size > LOG_DETAIL_ROOM)
        return -1;
    std::memset(field, 0, sizeof field);
    const detail_header header{kind, static_cast<int32_t>(size)};
    std::memcpy(field, &header, sizeof header);
    std::memcpy(field + LOG_DETAIL_HEADER, detail, size);
    return 0;
}

int kxfs_log_unpack_detail(const char (&field)[LOG_DETAIL_FIELD], int32_t *kind, void *out, size_t room,
                           size_t *size)
{
    if (out)
        std::memset(out, 0, room);
    if (kind)
        *kind = 0;
    if (size)
        *size = 0;
    detail_header header;
    std::memcpy(&header, field, sizeof header);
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
