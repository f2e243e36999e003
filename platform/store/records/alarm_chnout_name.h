// The names and delays of the cameras' alarm outputs, one table per output
// index (camera_alarm_tables.h).
#pragma once

#include "camera_alarm_tables.h"

#include <cstddef>
#include <cstdint>

// This is the shared index count rather than a number of its own, so the outputs per channel match
// the inputs per channel.
inline constexpr int CAMERA_ALARM_OUTS = CAMERA_ALARM_INDEXES;

// Unlike the output schedules, the record carries its own channel and index. Three 4-byte words
// put the name at 12 and the size at 12 + 64 = 76.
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
inline constexpr camera_alarm_kinds alarm_chnout_name_kinds = {
    {"alarm_chnOut0_event_name", &alarm_chnout_name_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnOut1_event_name", &alarm_chnout_name_layout, "chnid", MAX_CHANNELS},
};
static_assert(camera_alarm_kinds_valid(alarm_chnout_name_kinds));

inline int read_alarm_chnOut_event_name(std::string_view path, int channel, int index, alarm_chnout_name *out)
{
    return camera_alarm_read(path, alarm_chnout_name_kinds, index, channel, out);
}

// Stores the record under its own channel and index.
inline int write_alarm_chnOut_event_name(std::string_view path, const alarm_chnout_name *record)
{
    // The index comes from record->alarmId and the channel from record->chnid, so both must be
    // filled. A record with alarmId 1 goes to "alarm_chnOut1_event_name", whichever table it was
    // read from.
    return camera_alarm_write(path, alarm_chnout_name_kinds, record->alarmId, record->chnid, record);
}

inline int read_alarm_chnOut_event_names(std::string_view path, int index, alarm_chnout_name *out, int *count)
{
    // out needs room for one record per channel: MAX_CHANNELS, the count given by the kind.
    return camera_alarm_read_all(path, alarm_chnout_name_kinds, index, out, count);
}

inline int write_alarm_chnOut_event_names(std::string_view path, int index, const alarm_chnout_name *records,
                                          uint64_t mask)
{
    // Here the table is chosen by the index argument, not by each record's alarmId as in the
    // single write.
    return camera_alarm_write_masked(path, alarm_chnout_name_kinds, index, records, mask);
}
