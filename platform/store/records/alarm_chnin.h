// The cameras' alarm inputs: every camera channel 0 to 63 may have two,
// input index 0 and 1, each an event source of its own with an event
// action set (what the recorder does when it fires) and a name.  Each index
// is a set of tables of its own, keyed by channel: the event record, the
// name record and the four action schedules.  The white-light tables of the
// indexes are "alarm_chnIn<index>_whiteled_esche" and
// "alarm_chnIn<index>_white_led_params", their PTZ linkage kinds 18 and 19.
#pragma once

#include "alarm_chnin_name.h"
#include "channels.h"
#include "schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int CAMERA_ALARM_INS = 2;

// What an input's event triggers.
struct alarm_chnin_event {
    int32_t other;              // not set by the web pages; kept across changes
    int32_t interval_mode;      // 2 once the pages set the interval
    uint32_t tri_channels_mask; // bit n: character n (below 32) of tri_channels is '1'
    char tri_channels[66];      // one character per channel, '1' = recorded on the event
    char reserved0[2];
    int32_t tri_alarms;         // alarm outputs driven, as the client sent them
    int32_t interval;
    int32_t email_interval;
    char tri_chn_alarms[2][65]; // the two camera alarm output texts
    char reserved1[2];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
    char reserved2[4];
};
static_assert(sizeof(alarm_chnin_event) == 240);
static_assert(offsetof(alarm_chnin_event, interval_mode) == 4);
static_assert(offsetof(alarm_chnin_event, tri_channels_mask) == 8);
static_assert(offsetof(alarm_chnin_event, tri_channels) == 12);
static_assert(offsetof(alarm_chnin_event, tri_alarms) == 80);
static_assert(offsetof(alarm_chnin_event, interval) == 84);
static_assert(offsetof(alarm_chnin_event, email_interval) == 88);
static_assert(offsetof(alarm_chnin_event, tri_chn_alarms) == 92);
static_assert(offsetof(alarm_chnin_event, ptz_interval) == 224);
static_assert(offsetof(alarm_chnin_event, alarmout_interval) == 228);
static_assert(offsetof(alarm_chnin_event, white_interval) == 232);

// A copy to other channels carries everything: a camera input is wired by
// its camera, not by the record.
inline constexpr Field alarm_chnin_event_fields[] = {
    STORE_FIELD(alarm_chnin_event, other),
    STORE_FIELD(alarm_chnin_event, interval_mode),
    STORE_FIELD(alarm_chnin_event, tri_channels_mask),
    STORE_FIELD(alarm_chnin_event, tri_channels),
    STORE_FIELD(alarm_chnin_event, tri_alarms),
    STORE_FIELD(alarm_chnin_event, interval),
    STORE_FIELD(alarm_chnin_event, email_interval),
    STORE_FIELD(alarm_chnin_event, tri_chn_alarms),
    STORE_FIELD(alarm_chnin_event, ptz_interval),
    STORE_FIELD(alarm_chnin_event, alarmout_interval),
    STORE_FIELD(alarm_chnin_event, white_interval),
};
inline constexpr RecordLayout alarm_chnin_event_layout{sizeof(alarm_chnin_event), alarm_chnin_event_fields};

// The tables of each index.
struct alarm_chnin_kinds {
    RecordKind event;
    RecordKind name;
    RecordKind effective_schedule;
    RecordKind audible_schedule;
    RecordKind mail_schedule;
    RecordKind ptz_schedule;
};

inline constexpr alarm_chnin_kinds alarm_chnin_tables[CAMERA_ALARM_INS] = {
    {{"alarm_chnIn0_event", &alarm_chnin_event_layout, "chnid", MAX_CHANNELS},
     alarm_chnin_name_kinds[0],
     {"alarm_chnIn0_effective_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
     {"alarm_chnIn0_audible_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
     {"alarm_chnIn0_mail_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
     {"alarm_chnIn0_ptz_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS}},
    {{"alarm_chnIn1_event", &alarm_chnin_event_layout, "chnid", MAX_CHANNELS},
     alarm_chnin_name_kinds[1],
     {"alarm_chnIn1_effective_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
     {"alarm_chnIn1_audible_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
     {"alarm_chnIn1_mail_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
     {"alarm_chnIn1_ptz_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS}},
};

constexpr bool alarm_chnin_tables_valid()
{
    for (const alarm_chnin_kinds &k : alarm_chnin_tables) {
        // The event record and the schedules hold no key; the name record
        // holds its channel.
        for (const RecordKind *kind : {&k.event, &k.effective_schedule, &k.audible_schedule, &k.mail_schedule,
                                       &k.ptz_schedule})
            if (!store_kind_valid(*kind) || store_key_index(*kind) >= 0)
                return false;
        if (!store_kind_valid(k.name) || store_key_index(k.name) != 0)
            return false;
    }
    return true;
}
static_assert(alarm_chnin_tables_valid());

// The calls below fail (-1, reads leaving zeros) for an index other than 0 or 1.

inline int read_alarm_chnIn_event(std::string_view path, int channel, int index, alarm_chnin_event *out)
{
    if (index < 0 || index >= CAMERA_ALARM_INS) {
        *out = {};
        return -1;
    }
    return store_read(path, alarm_chnin_tables[index].event, channel, out);
}

inline int write_alarm_chnIn_event(std::string_view path, int channel, int index, const alarm_chnin_event *record)
{
    if (index < 0 || index >= CAMERA_ALARM_INS)
        return -1;
    return store_write(path, alarm_chnin_tables[index].event, channel, record);
}
