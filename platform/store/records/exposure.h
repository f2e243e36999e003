// The exposure table of a camera channel: up to 140 pairs of exposure time
// and gain level, in the order the image page gave them, and how many are
// in use.  One record per channel 0 to 63 of table "exposure"; a fresh
// channel has none.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int EXPOSURE_ENTRIES = 140;

struct exposure_entry {
    int32_t exposure_time;
    int32_t gain_level;
};
static_assert(sizeof(exposure_entry) == 8);
static_assert(offsetof(exposure_entry, gain_level) == 4);

struct exposure_table {
    int32_t id;     // channel
    int32_t count;  // entries in use, from the first; readers bound it by EXPOSURE_ENTRIES
    exposure_entry entries[EXPOSURE_ENTRIES];
};
static_assert(sizeof(exposure_table) == 1128);
static_assert(offsetof(exposure_table, count) == 4);
static_assert(offsetof(exposure_table, entries) == 8);

inline constexpr Field exposure_entry_fields[] = {
    STORE_FIELD(exposure_entry, exposure_time),
    STORE_FIELD(exposure_entry, gain_level),
};
inline constexpr RecordLayout exposure_entry_layout{sizeof(exposure_entry), exposure_entry_fields};

inline constexpr Field exposure_fields[] = {
    STORE_FIELD(exposure_table, id),
    STORE_FIELD(exposure_table, count),
    STORE_FIELD(exposure_table, entries, 0, &exposure_entry_layout),
};
inline constexpr RecordLayout exposure_layout{sizeof(exposure_table), exposure_fields};
inline constexpr RecordKind exposure_kind{"exposure", &exposure_layout, "id", MAX_CHANNELS};

// read_exposure(path, channel, out), write_exposure(path, table) (channel
// from table->id), read_exposures, write_exposures, copy_exposures.
NVR_STORE_RECORD_CALLS(exposure, exposures, exposure_table, exposure_kind)
