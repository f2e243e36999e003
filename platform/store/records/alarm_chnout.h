// When the cameras' alarm outputs may be driven: a weekly schedule per
// channel and output index, one table per index (camera_alarm_tables.h).
// Their names and delays are in alarm_chnout_name.h.
#pragma once

#include "camera_alarm_tables.h"
#include "schedule.h"

#include <cstdint>

// By output index; the schedule holds no key.
inline constexpr camera_alarm_kinds alarm_chnout_schedule_kinds = {
    {"alarm_chnOut0_effective_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
    {"alarm_chnOut1_effective_schedule", &weekly_schedule_layout, "chnid", MAX_CHANNELS},
};
static_assert(camera_alarm_kinds_valid(alarm_chnout_schedule_kinds, false));

inline int read_alarm_chnOut_effective_schedule(std::string_view path, int channel, int index, weekly_schedule *out)
{
    return camera_alarm_read(path, alarm_chnout_schedule_kinds, index, channel, out);
}

inline int write_alarm_chnOut_effective_schedule(std::string_view path, int channel, int index,
                                                 const weekly_schedule *schedule)
{
    return camera_alarm_write(path, alarm_chnout_schedule_kinds, index, channel, schedule);
}

// Stores source as the schedule of index for every channel of mask.
inline int copy_alarm_chnOut_effective_schedules(std::string_view path, int index, const weekly_schedule *source,
                                                 uint64_t mask)
{
    return camera_alarm_copy(path, alarm_chnout_schedule_kinds, index, source, mask);
}
