// The names of the cameras' alarm inputs, one table per input index
// (camera_alarm_tables.h).  What an input triggers is in its event record.
#pragma once

#include "camera_alarm_tables.h"

#include <cstddef>
#include <cstdint>

struct alarm_chnin_name {
    int32_t chnid;   // channel
    int32_t alarmId; // input index, 0 or 1
    char alarmName[64];
};
static_assert(sizeof(alarm_chnin_name) == 72);
static_assert(offsetof(alarm_chnin_name, chnid) == 0);
static_assert(offsetof(alarm_chnin_name, alarmId) == 4);
static_assert(offsetof(alarm_chnin_name, alarmName) == 8);

inline constexpr Field alarm_chnin_name_fields[] = {
    STORE_FIELD(alarm_chnin_name, chnid),
    STORE_FIELD(alarm_chnin_name, alarmId),
    STORE_FIELD(alarm_chnin_name, alarmName),
};
inline constexpr RecordLayout alarm_chnin_name_layout{sizeof(alarm_chnin_name), alarm_chnin_name_fields};

// By input index.
inline constexpr camera_alarm_kinds alarm_chnin_name_kinds = {
    {"alarm_chnIn0_event_name", &alarm_chnin_name_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnIn1_event_name", &alarm_chnin_name_layout, "chnid", MAX_CHANNELS},
};
static_assert(camera_alarm_kinds_valid(alarm_chnin_name_kinds));

inline int read_alarm_chnIn_event_name(std::string_view path, int channel, int index, alarm_chnin_name *out)
{
    return camera_alarm_read(path, alarm_chnin_name_kinds, index, channel, out);
}

// Stores the record under its own channel and index.
inline int write_alarm_chnIn_event_name(std::string_view path, const alarm_chnin_name *record)
{
    return camera_alarm_write(path, alarm_chnin_name_kinds, record->alarmId, record->chnid, record);
}

// The names of index for all channels, in channel order (room for MAX_CHANNELS).
inline int read_alarm_chnIn_event_names(std::string_view path, int index, alarm_chnin_name *out, int *count)
{
    return camera_alarm_read_all(path, alarm_chnin_name_kinds, index, out, count);
}
