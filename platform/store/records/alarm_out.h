// The recorder's own alarm outputs (relays): one record per output 0 to 3
// of table "alarm_out" and one weekly schedule per output.  The names of
// the cameras' alarm outputs are in alarm_chnout_name.h.
#pragma once

#include "schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int MAX_ALARM_OUTS = 4;

struct alarm_out_record {
    int32_t id; // output
    char name[256];
    int32_t type;         // as the core daemon reads it
    int32_t enable;
    int32_t durationTime; // how long the output stays active
};
static_assert(sizeof(alarm_out_record) == 272);
static_assert(offsetof(alarm_out_record, id) == 0);
static_assert(offsetof(alarm_out_record, name) == 4);
static_assert(offsetof(alarm_out_record, type) == 260);
static_assert(offsetof(alarm_out_record, enable) == 264);
static_assert(offsetof(alarm_out_record, durationTime) == 268);

// A copy to other outputs carries the settings, not the name.
inline constexpr Field alarm_out_fields[] = {
    STORE_FIELD(alarm_out_record, id),
    STORE_FIELD(alarm_out_record, name, FIELD_PER_CHANNEL),
    STORE_FIELD(alarm_out_record, type),
    STORE_FIELD(alarm_out_record, enable),
    STORE_FIELD(alarm_out_record, durationTime),
};
inline constexpr RecordLayout alarm_out_layout{sizeof(alarm_out_record), alarm_out_fields};
inline constexpr RecordKind alarm_out_kind{"alarm_out", &alarm_out_layout, "id", MAX_ALARM_OUTS};

// read_alarm_out(path, output, out), write_alarm_out(path, record) (output
// from record->id), read_alarm_outs, write_alarm_outs, copy_alarm_outs.
NVR_STORE_RECORD_CALLS(alarm_out, alarm_outs, alarm_out_record, alarm_out_kind)

// When each output may be driven.
inline constexpr RecordKind alarm_out_schedule_kind{"alarm_out_schedule", &weekly_schedule_layout, "id",
                                                    MAX_ALARM_OUTS};

// read_alarm_out_schedule(path, output, out), write_alarm_out_schedule,
// copy_alarm_out_schedules(path, source, mask).
NVR_STORE_SCHEDULE_CALLS(alarm_out_schedule, alarm_out_schedules, alarm_out_schedule_kind)
