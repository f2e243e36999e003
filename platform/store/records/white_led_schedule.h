// White-light schedules: when an event may switch on a camera's white
// light.  Every event family keeps one weekly schedule per channel (or
// alarm input) in a table of its own; a schedule is addressed by the
// channel and the family's table name.  The names are a fixed list, so a
// table is only ever one of those below.
#pragma once

#include "channels.h"
#include "schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Which white-light schedule: a channel and its family's table name.
struct white_led_schedule_key {
    int32_t channel;
    char table[64];
};
static_assert(sizeof(white_led_schedule_key) == 68);
static_assert(offsetof(white_led_schedule_key, channel) == 0);
static_assert(offsetof(white_led_schedule_key, table) == 4);

inline constexpr RecordKind white_led_schedule_kinds[] = {
    {"motion_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"videoloss_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"alarmin_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"alarm_chnIn0_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"alarm_chnIn1_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_regionin_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_regionexit_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_motion_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_tamper_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_linecross_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_loiter_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_human_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_people_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"vca_object_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"lpr_black_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"lpr_white_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"lpr_vistor_whiteled_esche", &weekly_schedule_layout, "id", MAX_CHANNELS},
};

constexpr bool white_led_schedule_kinds_valid()
{
    for (const RecordKind &kind : white_led_schedule_kinds)
        if (!store_kind_valid(kind) || store_key_index(kind) >= 0 || kind.layout != &weekly_schedule_layout)
            return false;
    return true;
}
static_assert(white_led_schedule_kinds_valid());

// The kind of a schedule table, or nullptr for a name that is none of them.
const RecordKind *white_led_schedule_kind(std::string_view table);

// Reads the schedule of key->channel from key->table.  0, or -1 with out
// cleared for an unknown table or a failed read.
int read_whiteled_effective_schedule(std::string_view path, const white_led_schedule_key *key, weekly_schedule *out);

// Stores the schedule of key->channel in key->table.
int write_whiteled_effective_schedule(std::string_view path, const white_led_schedule_key *key,
                                      const weekly_schedule *schedule);

// Stores source as the schedule of every channel of mask in table.
int copy_whiteled_effective_schedules(std::string_view path, std::string_view table, const weekly_schedule *source,
                                      uint64_t mask);
