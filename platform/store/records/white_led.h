// White-light parameter lists: per event family one table, per channel one
// list of up to 16 entries (which camera's light, how, for how long).  The
// caller names the family's table; the names are fixed, so a table is only
// ever one of those below.  The lists start all zero.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int WHITE_LED_ENTRIES = 16;

struct white_led_entry {
    int32_t channel; // the channel the list belongs to
    int32_t chnid;   // the camera whose light is driven
    int32_t mode;
    int32_t time;
};
static_assert(sizeof(white_led_entry) == 16);
static_assert(offsetof(white_led_entry, channel) == 0);
static_assert(offsetof(white_led_entry, chnid) == 4);
static_assert(offsetof(white_led_entry, mode) == 8);
static_assert(offsetof(white_led_entry, time) == 12);

// The first entry's channel word names the list's channel when it is written.
struct white_led_params {
    white_led_entry entries[WHITE_LED_ENTRIES];
};
static_assert(sizeof(white_led_params) == 256);

inline constexpr Field white_led_entry_fields[] = {
    STORE_FIELD(white_led_entry, channel),
    STORE_FIELD(white_led_entry, chnid),
    STORE_FIELD(white_led_entry, mode),
    STORE_FIELD(white_led_entry, time),
};
inline constexpr RecordLayout white_led_entry_layout{sizeof(white_led_entry), white_led_entry_fields};
inline constexpr Field white_led_params_fields[] = {
    STORE_FIELD(white_led_params, entries, 0, &white_led_entry_layout),
};
inline constexpr RecordLayout white_led_params_layout{sizeof(white_led_params), white_led_params_fields};

// One table per event family, keyed by channel.
inline constexpr RecordKind white_led_param_kinds[] = {
    {"alarm_chnIn0_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"alarm_chnIn1_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"alarm_in_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"motion_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"video_loss_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_regionin_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_regionexit_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_motion_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_tamper_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_linecross_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_loiter_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_human_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_people_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"vca_object_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"lpr_black_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"lpr_white_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
    {"lpr_vistor_white_led_params", &white_led_params_layout, "id", MAX_CHANNELS},
};

constexpr bool white_led_kinds_valid()
{
    for (const RecordKind &kind : white_led_param_kinds)
        if (!store_kind_valid(kind) || store_key_index(kind) >= 0)
            return false;
    return true;
}
static_assert(white_led_kinds_valid());

// The kind of a parameter table, or nullptr for a name that is none of them.
const RecordKind *white_led_kind(std::string_view table);

// Reads the list of channel from table.  *count (when given) gets the number
// of entries in use: those up to the last one with a chnid, mode or time
// that is not 0 (an entry of zeros is no entry).  0, or -1 with out cleared
// and *count 0 for an unknown table or a failed read.
int read_whiteled_params(std::string_view path, int channel, white_led_params *out, std::string_view table,
                         int *count);

// Stores the whole list under the channel of its first entry.
int write_whiteled_params_all(std::string_view path, const white_led_params *params, std::string_view table);

// Stores source as the list of every channel of mask in table; in each copy
// the first entry and the entries in use name the copy's channel.
int copy_whiteled_params(std::string_view path, const white_led_params *source, std::string_view table, uint64_t mask);
