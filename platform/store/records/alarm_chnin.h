// The cameras' alarm inputs: every camera channel 0 to 63 may have two,
// input index 0 and 1, each an event source of its own with an event
// action set (what the recorder does when it fires) and a name
// (alarm_chnin_name.h).  Each index has tables of its own, keyed by channel
// (camera_alarm_tables.h): the event record and the four action schedules.
// The white-light tables of the indexes are "alarm_chnIn<index>_whiteled_esche"
// and "alarm_chnIn<index>_white_led_params", their PTZ linkage kinds 18 and 19.
#pragma once

#include "camera_alarm_tables.h"
#include "schedule.h"

#include <cstddef>
#include <cstdint>

inline constexpr int CAMERA_ALARM_INS = CAMERA_ALARM_INDEXES;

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

// By input index; the record holds no key.
inline constexpr camera_alarm_kinds alarm_chnin_event_kinds = {
    {"alarm_chnIn0_event", &alarm_chnin_event_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnIn1_event", &alarm_chnin_event_layout, "chnid", MAX_CHANNELS},
};
static_assert(camera_alarm_kinds_valid(alarm_chnin_event_kinds, false));

// The action schedules of each input index.
inline constexpr camera_alarm_kinds alarm_chnin_effective_schedule_kinds = {
    {"alarm_chnIn0_effective_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnIn1_effective_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
};
inline constexpr camera_alarm_kinds alarm_chnin_audible_schedule_kinds = {
    {"alarm_chnIn0_audible_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnIn1_audible_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
};
inline constexpr camera_alarm_kinds alarm_chnin_mail_schedule_kinds = {
    {"alarm_chnIn0_mail_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnIn1_mail_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
};
inline constexpr camera_alarm_kinds alarm_chnin_ptz_schedule_kinds = {
    {"alarm_chnIn0_ptz_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnIn1_ptz_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
};
static_assert(camera_alarm_kinds_valid(alarm_chnin_effective_schedule_kinds, false) &&
              camera_alarm_kinds_valid(alarm_chnin_audible_schedule_kinds, false) &&
              camera_alarm_kinds_valid(alarm_chnin_mail_schedule_kinds, false) &&
              camera_alarm_kinds_valid(alarm_chnin_ptz_schedule_kinds, false));

inline int read_alarm_chnIn_event(std::string_view path, int channel, int index, alarm_chnin_event *out)
{
    return camera_alarm_read(path, alarm_chnin_event_kinds, index, channel, out);
}

inline int write_alarm_chnIn_event(std::string_view path, int channel, int index, const alarm_chnin_event *record)
{
    return camera_alarm_write(path, alarm_chnin_event_kinds, index, channel, record);
}
