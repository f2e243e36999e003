// Record schedules: one weekly schedule per camera channel (table
// "record_schedule"), with all 48 spans of a day and the whole-day fields in
// use.
#pragma once

#include "record.h"
#include "schedule.h"

inline constexpr RecordKind record_schedule_kind{"record_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS};

// read_record_schedule(path, channel, out), write_record_schedule(path, channel, schedule),
// copy_record_schedules(path, source, mask).
NVR_STORE_SCHEDULE_CALLS(record_schedule, record_schedules, record_schedule_kind)
