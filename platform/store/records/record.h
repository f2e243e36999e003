// Record settings: how each camera channel records (table "record", one row
// per channel 0 to 63).  Which stream is recorded and the ANR switch live in
// the camera record instead.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct record_settings {
    int32_t id;   // channel
    int32_t mode; // record mode 0 to 2, interpreted by the core daemon
    char reserved0[28];
    int32_t audio_enable;
    char reserved1[8];
    int32_t prev_record_on; // pre-alarm recording, 0 or 1
    int32_t prev_record_duration;
    int32_t post_record_on; // post-alarm recording, 0 or 1
    int32_t post_record_duration;
    int32_t record_exp_date; // how long recordings are kept; the daemon's unit
    char reserved2[4];
};
static_assert(sizeof(record_settings) == 72);
static_assert(offsetof(record_settings, id) == 0);
static_assert(offsetof(record_settings, mode) == 4);
static_assert(offsetof(record_settings, reserved0) == 8);
static_assert(offsetof(record_settings, audio_enable) == 36);
static_assert(offsetof(record_settings, reserved1) == 40);
static_assert(offsetof(record_settings, prev_record_on) == 48);
static_assert(offsetof(record_settings, prev_record_duration) == 52);
static_assert(offsetof(record_settings, post_record_on) == 56);
static_assert(offsetof(record_settings, post_record_duration) == 60);
static_assert(offsetof(record_settings, record_exp_date) == 64);
static_assert(offsetof(record_settings, reserved2) == 68);

inline constexpr Field record_fields[] = {
    STORE_FIELD(record_settings, id),
    STORE_FIELD(record_settings, mode),
    STORE_FIELD(record_settings, audio_enable),
    STORE_FIELD(record_settings, prev_record_on),
    STORE_FIELD(record_settings, prev_record_duration),
    STORE_FIELD(record_settings, post_record_on),
    STORE_FIELD(record_settings, post_record_duration),
    STORE_FIELD(record_settings, record_exp_date),
};
inline constexpr RecordLayout record_layout{sizeof(record_settings), record_fields};
inline constexpr RecordKind record_kind{"record", &record_layout, "id", MAX_CHANNELS};

// read_record(path, channel, out), write_record(path, record),
// read_records(path, out, capacity, &count), write_records(path, records, count, mask),
// copy_records(path, source, mask).
NVR_STORE_RECORD_CALLS(record, records, record_settings, record_kind)
