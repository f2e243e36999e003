// PTZ linkage: which PTZ camera moves to which preset, patrol or pattern
// when an event fires.  Per linkage kind (the event family) one table, per
// event channel (or alarm input) 0 to 63 one list of up to 64 entries, at
// most one entry per PTZ channel.  An entry is in use when its PTZ channel
// is above 0.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The event families that have PTZ linkage, by the number the pages send.
enum ptz_linkage_kind : int32_t {
    PTZ_LINKAGE_ALARM_IN = 0,
    PTZ_LINKAGE_MOTION = 1,
    PTZ_LINKAGE_VIDEO_LOSS = 2,
    PTZ_LINKAGE_CAMERA_ALARM_IN0 = 18,
    PTZ_LINKAGE_CAMERA_ALARM_IN1 = 19,
};

// What acto_ptz_type selects.
enum ptz_linkage_action : int32_t {
    PTZ_ACTION_PRESET = 1,
    PTZ_ACTION_PATROL = 2,
    PTZ_ACTION_PATTERN = 3,
};

inline constexpr int PTZ_LINKAGE_ENTRIES = 64;

struct ptz_linkage {
    int32_t chn_id;           // the event channel
    int32_t acto_ptz_channel; // the PTZ channel that moves; above 0 when in use
    int32_t reserved;         // always zero; not stored
    int32_t acto_ptz_type;    // ptz_linkage_action
    int32_t acto_ptz_preset;
    int32_t acto_ptz_patrol;
    int32_t acto_ptz_pattern;
};
static_assert(sizeof(ptz_linkage) == 28);
static_assert(offsetof(ptz_linkage, chn_id) == 0);
static_assert(offsetof(ptz_linkage, acto_ptz_channel) == 4);
static_assert(offsetof(ptz_linkage, reserved) == 8);
static_assert(offsetof(ptz_linkage, acto_ptz_type) == 12);
static_assert(offsetof(ptz_linkage, acto_ptz_preset) == 16);
static_assert(offsetof(ptz_linkage, acto_ptz_patrol) == 20);
static_assert(offsetof(ptz_linkage, acto_ptz_pattern) == 24);

// The stored list of one event channel.
struct ptz_linkage_list {
    ptz_linkage entries[PTZ_LINKAGE_ENTRIES];
};
static_assert(sizeof(ptz_linkage_list) == 1792);

inline constexpr Field ptz_linkage_fields[] = {
    STORE_FIELD(ptz_linkage, chn_id),
    STORE_FIELD(ptz_linkage, acto_ptz_channel),
    STORE_FIELD(ptz_linkage, acto_ptz_type),
    STORE_FIELD(ptz_linkage, acto_ptz_preset),
    STORE_FIELD(ptz_linkage, acto_ptz_patrol),
    STORE_FIELD(ptz_linkage, acto_ptz_pattern),
};
inline constexpr RecordLayout ptz_linkage_layout{sizeof(ptz_linkage), ptz_linkage_fields};
inline constexpr Field ptz_linkage_list_fields[] = {
    STORE_FIELD(ptz_linkage_list, entries, 0, &ptz_linkage_layout),
};
inline constexpr RecordLayout ptz_linkage_list_layout{sizeof(ptz_linkage_list), ptz_linkage_list_fields};

struct ptz_linkage_table {
    int32_t kind; // ptz_linkage_kind
    RecordKind records;
};
inline constexpr ptz_linkage_table ptz_linkage_tables[] = {
    {PTZ_LINKAGE_ALARM_IN, {"ptz_linkage_alarm_in", &ptz_linkage_list_layout, "id", MAX_CHANNELS}},
    {PTZ_LINKAGE_MOTION, {"ptz_linkage_motion", &ptz_linkage_list_layout, "id", MAX_CHANNELS}},
    {PTZ_LINKAGE_VIDEO_LOSS, {"ptz_linkage_video_loss", &ptz_linkage_list_layout, "id", MAX_CHANNELS}},
    {PTZ_LINKAGE_CAMERA_ALARM_IN0, {"ptz_linkage_camera_alarm_in0", &ptz_linkage_list_layout, "id", MAX_CHANNELS}},
    {PTZ_LINKAGE_CAMERA_ALARM_IN1, {"ptz_linkage_camera_alarm_in1", &ptz_linkage_list_layout, "id", MAX_CHANNELS}},
};

constexpr bool ptz_linkage_tables_valid()
{
    for (const ptz_linkage_table &t : ptz_linkage_tables)
        if (!store_kind_valid(t.records) || store_key_index(t.records) >= 0)
            return false;
    return true;
}
static_assert(ptz_linkage_tables_valid());

// The table of a linkage kind, or nullptr for a number that is none.
const RecordKind *ptz_linkage_records(int32_t kind);

// Every call below fails (-1) for an unknown kind or a channel outside 0 to
// 63; the changes are each one write transaction.

// The entries in use of channel's list, in stored order, into out (room for
// PTZ_LINKAGE_ENTRIES); *count gets their number.  On failure *count is 0.
int read_ptz_params(std::string_view path, int32_t kind, int channel, ptz_linkage *out, int *count);

// Stores record in the list of record->chn_id: over the entry of the same
// PTZ channel, else in a free place.  -1 also when the PTZ channel is not
// above 0 or the list is full.
int write_ptz_params(std::string_view path, int32_t kind, const ptz_linkage *record);

// Replaces channel's list with the entries in use among records, each
// stored with chn_id = channel.
int write_ptz_params_all(std::string_view path, int32_t kind, int channel, std::span<const ptz_linkage> records);

// Moves the entry of record's PTZ channel from the list of old_channel to
// that of record->chn_id and stores record there.
int update_ptz_params(std::string_view path, int32_t kind, const ptz_linkage *record, int old_channel);

// Removes the entries of the listed PTZ channels from channel's list.
int delete_ptz_params(std::string_view path, int32_t kind, int channel, std::span<const int32_t> ptz_channels);

// Gives every channel of mask the list of records (write_ptz_params_all for
// each, in one transaction).
int copy_ptz_params_all(std::string_view path, int32_t kind, std::span<const ptz_linkage> records, uint64_t mask);
