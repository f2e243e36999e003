// Record kinds kept per camera alarm terminal: every camera channel 0 to 63
// may have two alarm inputs and two alarm outputs (index 0 and 1), and each
// index is a table of its own keyed by channel, so that one index's records
// of all channels are read or written at once.  The calls below serve every
// such pair of tables; they fail (-1, reads leaving zeros) for an index
// other than 0 or 1.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstdint>
#include <cstring>

inline constexpr int CAMERA_ALARM_INDEXES = 2;
using camera_alarm_kinds = RecordKind[CAMERA_ALARM_INDEXES];

// holds_channel: the record starts with its channel (the key column), as
// the name records do; otherwise it holds no key (event records, schedules).
constexpr bool camera_alarm_kinds_valid(const camera_alarm_kinds &kinds, bool holds_channel = true)
{
    for (const RecordKind &kind : kinds)
        if (!store_kind_valid(kind) || store_key_index(kind) != (holds_channel ? 0 : -1) ||
            kind.slots != MAX_CHANNELS)
            return false;
    return true;
}

constexpr bool camera_alarm_index_valid(int index)
{
    return index >= 0 && index < CAMERA_ALARM_INDEXES;
}

// The record of one channel and index.
inline int camera_alarm_read(std::string_view path, const camera_alarm_kinds &kinds, int index, int channel,
                             void *out)
{
    if (!camera_alarm_index_valid(index)) {
        std::memset(out, 0, kinds[0].layout->size);
        return -1;
    }
    return store_read(path, kinds[index], channel, out);
}

// The records of index for all channels, in channel order (room for
// MAX_CHANNELS); *count (when given) gets the number read.
inline int camera_alarm_read_all(std::string_view path, const camera_alarm_kinds &kinds, int index, void *out,
                                 int *count)
{
    if (!camera_alarm_index_valid(index)) {
        std::memset(out, 0, kinds[0].layout->size * MAX_CHANNELS);
        if (count)
            *count = 0;
        return -1;
    }
    return store_read_all(path, kinds[index], out, MAX_CHANNELS, count);
}

// Stores the record of one channel and index.
inline int camera_alarm_write(std::string_view path, const camera_alarm_kinds &kinds, int index, int channel,
                              const void *record)
{
    return camera_alarm_index_valid(index) ? store_write(path, kinds[index], channel, record) : -1;
}

// Stores records[c] of index for every channel c of mask.
inline int camera_alarm_write_masked(std::string_view path, const camera_alarm_kinds &kinds, int index,
                                     const void *records, uint64_t mask)
{
    return camera_alarm_index_valid(index) ? store_write_masked(path, kinds[index], records, MAX_CHANNELS, mask)
                                           : -1;
}

// Stores source as the record of index for every channel of mask.
inline int camera_alarm_copy(std::string_view path, const camera_alarm_kinds &kinds, int index, const void *source,
                             uint64_t mask)
{
    return camera_alarm_index_valid(index) ? store_copy(path, kinds[index], source, mask) : -1;
}
