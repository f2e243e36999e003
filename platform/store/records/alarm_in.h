// The recorder's own alarm inputs: one record per input 0 to 15 of table
// "alarm_in" (the contact's name and type, its switch and what its event
// triggers), and the input's weekly schedules: the basic schedule the input
// settings page writes, and when the event is armed (effective), when the
// buzzer sounds (audible), when mail goes out and when PTZ actions run.
#pragma once

#include "schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int MAX_ALARM_INS = 16;
// The inputs as a mask (bit n = input n); the pages' lists and masks name
// up to 64, of which the others name no input.
inline constexpr uint64_t ALL_ALARM_INS = (uint64_t{1} << MAX_ALARM_INS) - 1;

struct alarm_in_record {
    int32_t id;                 // input
    int32_t enable;             // 0 to 2, as the core daemon reads it
    char name[256];
    int32_t type;               // contact type, 0 or 1
    uint32_t tri_channels_mask; // bit n: character n (below 32) of tri_channels is '1'
    int32_t tri_alarms;         // alarm outputs driven, as the client sent them
    int32_t interval;
    char tri_channels[66];      // one character per channel, '1' = recorded on the event
    char reserved0[2];
    int32_t email_interval_mode; // 2 once an e-mail interval was set
    int32_t email_interval;
    char tri_snapshot[66];      // one character per channel, '1' = snapshot taken on the event
    char tri_chn_alarms[2][65]; // the two camera alarm output texts
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
    char reserved1[32];
};
static_assert(sizeof(alarm_in_record) == 596);
static_assert(offsetof(alarm_in_record, id) == 0);
static_assert(offsetof(alarm_in_record, enable) == 4);
static_assert(offsetof(alarm_in_record, name) == 8);
static_assert(offsetof(alarm_in_record, type) == 264);
static_assert(offsetof(alarm_in_record, tri_channels_mask) == 268);
static_assert(offsetof(alarm_in_record, tri_alarms) == 272);
static_assert(offsetof(alarm_in_record, interval) == 276);
static_assert(offsetof(alarm_in_record, tri_channels) == 280);
static_assert(offsetof(alarm_in_record, reserved0) == 346);
static_assert(offsetof(alarm_in_record, email_interval_mode) == 348);
static_assert(offsetof(alarm_in_record, email_interval) == 352);
static_assert(offsetof(alarm_in_record, tri_snapshot) == 356);
static_assert(offsetof(alarm_in_record, tri_chn_alarms) == 422);
static_assert(offsetof(alarm_in_record, ptz_interval) == 552);
static_assert(offsetof(alarm_in_record, alarmout_interval) == 556);
static_assert(offsetof(alarm_in_record, white_interval) == 560);
static_assert(offsetof(alarm_in_record, reserved1) == 564);

// Copying one input's settings to others carries its actions but not what
// names and wires the input itself: its name and the channels it records.
inline constexpr Field alarm_in_fields[] = {
    STORE_FIELD(alarm_in_record, id),
    STORE_FIELD(alarm_in_record, enable),
    STORE_FIELD(alarm_in_record, name, FIELD_PER_CHANNEL),
    STORE_FIELD(alarm_in_record, type),
    STORE_FIELD(alarm_in_record, tri_channels_mask, FIELD_PER_CHANNEL),
    STORE_FIELD(alarm_in_record, tri_alarms),
    STORE_FIELD(alarm_in_record, interval),
    STORE_FIELD(alarm_in_record, tri_channels, FIELD_PER_CHANNEL),
    STORE_FIELD(alarm_in_record, email_interval_mode),
    STORE_FIELD(alarm_in_record, email_interval),
    STORE_FIELD(alarm_in_record, tri_snapshot),
    STORE_FIELD(alarm_in_record, tri_chn_alarms),
    STORE_FIELD(alarm_in_record, ptz_interval),
    STORE_FIELD(alarm_in_record, alarmout_interval),
    STORE_FIELD(alarm_in_record, white_interval),
};
inline constexpr RecordLayout alarm_in_layout{sizeof(alarm_in_record), alarm_in_fields};
inline constexpr RecordKind alarm_in_kind{"alarm_in", &alarm_in_layout, "id", MAX_ALARM_INS};

// read_alarm_in(path, input, out), write_alarm_in(path, record) (input from
// record->id), read_alarm_ins(path, out, capacity, &count), write_alarm_ins,
// copy_alarm_ins(path, source, mask).
NVR_STORE_RECORD_CALLS(alarm_in, alarm_ins, alarm_in_record, alarm_in_kind)

// The input schedules, each a table of weekly schedules keyed by input.
inline constexpr RecordKind alarm_in_schedule_kind{"alarm_in_schedule", &weekly_schedule_layout, "id", MAX_ALARM_INS};
inline constexpr RecordKind alarmin_effective_schedule_kind{"alarmin_effective_schedule", &weekly_schedule_layout,
                                                            "id", MAX_ALARM_INS};
inline constexpr RecordKind alarmin_audible_schedule_kind{"alarmin_audible_schedule", &weekly_schedule_layout, "id",
                                                          MAX_ALARM_INS};
inline constexpr RecordKind alarmin_email_schedule_kind{"alarmin_email_schedule", &weekly_schedule_layout, "id",
                                                        MAX_ALARM_INS};
inline constexpr RecordKind alarmin_ptz_schedule_kind{"alarmin_ptz_schedule", &weekly_schedule_layout, "id",
                                                      MAX_ALARM_INS};

// read_alarm_in_schedule(path, input, out), write_alarm_in_schedule; the
// same for alarmin_effective_schedule, ..._audible_, ..._email_ and ..._ptz_,
// with copy_alarmin_effective_schedules(path, source, mask) and so on.
NVR_STORE_SCHEDULE_CALLS(alarm_in_schedule, alarm_in_schedules, alarm_in_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(alarmin_effective_schedule, alarmin_effective_schedules, alarmin_effective_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(alarmin_audible_schedule, alarmin_audible_schedules, alarmin_audible_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(alarmin_email_schedule, alarmin_email_schedules, alarmin_email_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(alarmin_ptz_schedule, alarmin_ptz_schedules, alarmin_ptz_schedule_kind)
