// The detail field of an operation-log record: one kind-tagged structure.
//
// The 512-byte field holds, little-endian: the kind (int32) at 0, the size
// of the structure in bytes (int32) at 4, the structure itself from 8, and
// zeros after it.  A field that is all zero carries no detail.  The log
// search reads entries back through kxfs_log_unpack_detail (docs/log-detail.md).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t LOG_DETAIL_FIELD = 512;
inline constexpr size_t LOG_DETAIL_HEADER = 8;
inline constexpr size_t LOG_DETAIL_ROOM = LOG_DETAIL_FIELD - LOG_DETAIL_HEADER;

// Clears the field and packs the structure (size bytes, at most
// LOG_DETAIL_ROOM) tagged with kind (1 or more).  0, or -1 with the field
// untouched for a kind below 1, a missing structure or one that does not fit.
int kxfs_log_pack_detail(char (&field)[LOG_DETAIL_FIELD], int32_t kind, const void *detail, size_t size);

// Reads a packed field: *kind and *size get the tag and the structure's size
// (both 0 for a field that carries no detail), out gets the structure cut to
// room bytes and zero-filled beyond it.  0, or -1 for a field whose header
// is not one that kxfs_log_pack_detail writes (out is then zero-filled).
int kxfs_log_unpack_detail(const char (&field)[LOG_DETAIL_FIELD], int32_t *kind, void *out, size_t room,
                           size_t *size);

// Whether kind is one of the kinds docs/log-detail.md lists, packed with the
// size listed there.  A field that merely unpacks (a short text whose first
// bytes pass for a header) is not taken for a detail unless this holds.
bool log_detail_documented(int32_t kind, size_t size);

// Whether the channel of an entry of this main type and sub type is a disk
// port rather than a camera channel (the table in docs/log-detail.md).
int log_channo_is_disk(int32_t main_type, int64_t sub_type);
