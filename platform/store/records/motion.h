// Motion detection: one record per camera channel 0 to 63 of table
// "motion" (the switch, the area map and what the event triggers), and the
// channel's weekly schedules of the motion event: when detection is armed
// (effective), when the buzzer sounds (audible), when mail goes out, when
// PTZ actions run, and the basic schedule the camera settings page writes.
#pragma once

#include "channels.h"
#include "schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct motion_record {
    int32_t id;                 // channel
    int32_t enable;             // detection switch 0 to 2, 0 = off
    int32_t sensitivity;
    uint32_t tri_channels_mask; // bit n: character n (below 32) of tri_channels is '1'
    int32_t tri_alarms;         // alarm outputs driven, as the client sent them
    char motion_table[368];     // detection area, stored and forwarded unchanged
    int32_t interval;
    int32_t enable_kx;          // 1: the camera's own motion detection is on
    char tri_channels[66];      // one character per channel, '1' = recorded on the event
    char reserved0[2];
    int32_t email_enable;
    int32_t email_interval;
    char tri_chn_alarms[2][65]; // the two camera alarm output texts
    char reserved1[2];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
};
static_assert(sizeof(motion_record) == 616);
static_assert(offsetof(motion_record, id) == 0);
static_assert(offsetof(motion_record, enable) == 4);
static_assert(offsetof(motion_record, sensitivity) == 8);
static_assert(offsetof(motion_record, tri_channels_mask) == 12);
static_assert(offsetof(motion_record, tri_alarms) == 16);
static_assert(offsetof(motion_record, motion_table) == 20);
static_assert(offsetof(motion_record, interval) == 388);
static_assert(offsetof(motion_record, enable_kx) == 392);
static_assert(offsetof(motion_record, tri_channels) == 396);
static_assert(offsetof(motion_record, reserved0) == 462);
static_assert(offsetof(motion_record, email_enable) == 464);
static_assert(offsetof(motion_record, email_interval) == 468);
static_assert(offsetof(motion_record, tri_chn_alarms) == 472);
static_assert(offsetof(motion_record, reserved1) == 602);
static_assert(offsetof(motion_record, ptz_interval) == 604);
static_assert(offsetof(motion_record, alarmout_interval) == 608);
static_assert(offsetof(motion_record, white_interval) == 612);

inline constexpr Field motion_fields[] = {
    STORE_FIELD(motion_record, id),
    STORE_FIELD(motion_record, enable),
    STORE_FIELD(motion_record, sensitivity),
    STORE_FIELD(motion_record, tri_channels_mask),
    STORE_FIELD(motion_record, tri_alarms),
    STORE_FIELD(motion_record, motion_table),
    STORE_FIELD(motion_record, interval),
    STORE_FIELD(motion_record, enable_kx),
    STORE_FIELD(motion_record, tri_channels),
    STORE_FIELD(motion_record, email_enable),
    STORE_FIELD(motion_record, email_interval),
    STORE_FIELD(motion_record, tri_chn_alarms),
    STORE_FIELD(motion_record, ptz_interval),
    STORE_FIELD(motion_record, alarmout_interval),
    STORE_FIELD(motion_record, white_interval),
};
inline constexpr RecordLayout motion_layout{sizeof(motion_record), motion_fields};
inline constexpr RecordKind motion_kind{"motion", &motion_layout, "id", MAX_CHANNELS};

// read_motion(path, channel, out), write_motion(path, record) (channel from
// record->id), read_motions(path, out, capacity, &count), write_motions,
// copy_motions(path, source, mask).
NVR_STORE_RECORD_CALLS(motion, motions, motion_record, motion_kind)

// The motion schedules, each a table of weekly schedules keyed by channel.
inline constexpr RecordKind motion_effective_schedule_kind{"motion_effective_schedule", &weekly_schedule_layout, "id",
                                                           MAX_CHANNELS};
inline constexpr RecordKind motion_audible_schedule_kind{"motion_audible_schedule", &weekly_schedule_layout, "id",
                                                         MAX_CHANNELS};
inline constexpr RecordKind motion_email_schedule_kind{"motion_email_schedule", &weekly_schedule_layout, "id",
                                                       MAX_CHANNELS};
inline constexpr RecordKind motion_ptz_schedule_kind{"motion_ptz_schedule", &weekly_schedule_layout, "id",
                                                     MAX_CHANNELS};
inline constexpr RecordKind motion_schedule_kind{"motion_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS};

// read_motion_effective_schedule(path, channel, out), write_..., copy_motion_effective_schedules(path, source, mask),
// and the same for audible, email and ptz; read_motion_schedule and write_motion_schedule.
NVR_STORE_SCHEDULE_CALLS(motion_effective_schedule, motion_effective_schedules, motion_effective_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(motion_audible_schedule, motion_audible_schedules, motion_audible_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(motion_email_schedule, motion_email_schedules, motion_email_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(motion_ptz_schedule, motion_ptz_schedules, motion_ptz_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(motion_schedule, motion_schedules, motion_schedule_kind)
