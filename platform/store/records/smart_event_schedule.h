// The arming ("effective") schedules of the smart events: per event one
// table of weekly schedules keyed by channel 0 to 63, addressed together by
// (channel, event).  Events are numbered as the pages send them:
//   0 region entrance, 1 region exit, 2 advanced motion, 3 tamper,
//   4 line crossing, 5 loitering, 6 human detection, 7 people counting,
//   8 object left or removed.
// A fresh channel's schedules are empty.
#pragma once

#include "channels.h"
#include "schedule.h"
#include "store.h"

#include <cstring>

inline constexpr int SMART_EVENTS = 9;

inline constexpr RecordKind smart_event_effective_schedule_kinds[SMART_EVENTS] = {
    {"vca_regionin_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_regionexit_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_motion_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_tamper_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_linecross_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_loiter_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_human_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_people_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_object_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
};

constexpr bool smart_event_schedule_kinds_valid(const RecordKind (&kinds)[SMART_EVENTS])
{
    for (const RecordKind &kind : kinds)
        if (!store_kind_valid(kind) || store_key_index(kind) >= 0 || kind.layout != &weekly_schedule_layout)
            return false;
    return true;
}
static_assert(smart_event_schedule_kinds_valid(smart_event_effective_schedule_kinds));

inline bool smart_event_valid(int event)
{
    return event >= 0 && event < SMART_EVENTS;
}

// The event's schedule of the channel.  0, or -1 with out cleared for an
// event outside 0 to 8 or a failed read.
inline int read_smart_event_effective_schedule(std::string_view path, int channel, int event, weekly_schedule *out)
{
    if (!smart_event_valid(event)) {
        std::memset(out, 0, sizeof *out);
        return -1;
    }
    return store_read(path, smart_event_effective_schedule_kinds[event], channel, out);
}

// Stores the event's schedule of the channel; -1 for an event outside 0 to 8.
inline int write_smart_event_effective_schedule(std::string_view path, int channel, int event,
                                                const weekly_schedule *schedule)
{
    if (!smart_event_valid(event))
        return -1;
    return store_write(path, smart_event_effective_schedule_kinds[event], channel, schedule);
}
