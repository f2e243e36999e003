// The names and delays of the cameras' alarm outputs: every camera channel
// 0 to 63 may have two, output index 0 and 1.  Each index is a table of its
// own keyed by channel, so that one index's names of all channels are read
// or written at once.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr int CAMERA_ALARM_OUTS = 2;

struct alarm_chnout_name {
    int32_t chnid;     // channel
    int32_t alarmId;   // output index, 0 or 1
    int32_t delayTime;
    char alarmName[64];
};
static_assert(sizeof(alarm_chnout_name) == 76);
static_assert(offsetof(alarm_chnout_name, chnid) == 0);
static_assert(offsetof(alarm_chnout_name, alarmId) == 4);
static_assert(offsetof(alarm_chnout_name, delayTime) == 8);
static_assert(offsetof(alarm_chnout_name, alarmName) == 12);

inline constexpr Field alarm_chnout_name_fields[] = {
    STORE_FIELD(alarm_chnout_name, chnid),
    STORE_FIELD(alarm_chnout_name, alarmId),
    STORE_FIELD(alarm_chnout_name, delayTime),
    STORE_FIELD(alarm_chnout_name, alarmName),
};
inline constexpr RecordLayout alarm_chnout_name_layout{sizeof(alarm_chnout_name), alarm_chnout_name_fields};

// By output index.
inline constexpr RecordKind alarm_chnout_name_kinds[CAMERA_ALARM_OUTS] = {
    {"alarm_chnOut0_event_name", &alarm_chnout_name_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnOut1_event_name", &alarm_chnout_name_layout, "chnid", MAX_CHANNELS},
};

constexpr bool alarm_chnout_name_kinds_valid()
{
    for (const RecordKind &kind : alarm_chnout_name_kinds)
        if (!store_kind_valid(kind) || store_key_index(kind) != 0)
            return false;
    return true;
}
static_assert(alarm_chnout_name_kinds_valid());

// The calls below fail (-1, reads leaving zeros) for an index other than 0 or 1.

// The record of one channel and index.
inline int read_alarm_chnOut_event_name(std::string_view path, int channel, int index, alarm_chnout_name *out)
{
    if (index < 0 || index >= CAMERA_ALARM_OUTS) {
        *out = {};
        return -1;
    }
    return store_read(path, alarm_chnout_name_kinds[index], channel, out);
}

// Stores the record under its own channel and index.
inline int write_alarm_chnOut_event_name(std::string_view path, const alarm_chnout_name *record)
{
    if (record->alarmId < 0 || record->alarmId >= CAMERA_ALARM_OUTS)
        return -1;
    return store_write(path, alarm_chnout_name_kinds[record->alarmId], record->chnid, record);
}

// The records of index for all channels, in channel order (room for
// MAX_CHANNELS); *count (when given) gets the number read.
inline int read_alarm_chnOut_event_names(std::string_view path, int index, alarm_chnout_name *out, int *count)
{
    if (index < 0 || index >= CAMERA_ALARM_OUTS) {
        std::memset(out, 0, sizeof(alarm_chnout_name) * MAX_CHANNELS);
        if (count)
            *count = 0;
        return -1;
    }
    return store_read_all(path, alarm_chnout_name_kinds[index], out, MAX_CHANNELS, count);
}

// Stores records[c] of index for every channel c of mask.
inline int write_alarm_chnOut_event_names(std::string_view path, int index, const alarm_chnout_name *records,
                                          uint64_t mask)
{
    if (index < 0 || index >= CAMERA_ALARM_OUTS)
        return -1;
    return store_write_masked(path, alarm_chnout_name_kinds[index], records, MAX_CHANNELS, mask);
}
