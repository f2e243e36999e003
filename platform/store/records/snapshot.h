// Snapshots the recorder takes of a channel: its settings, one record per
// channel 0 to 63 of table "snapshot", and its weekly snapshot schedule
// (table "snapshot_schedule": the weekly schedule and one more word).
#pragma once

#include "channels.h"
#include "schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct snapshot_record {
    int32_t id;               // channel
    int32_t reserved0;
    int32_t quality;          // codes agreed with the pages, stored unchanged
    int32_t interval;
    int32_t interval_unit;
    int32_t reserved1[2];
    int32_t expiration_date;
    int32_t resolution;
};
static_assert(sizeof(snapshot_record) == 36);
static_assert(offsetof(snapshot_record, quality) == 8);
static_assert(offsetof(snapshot_record, interval) == 12);
static_assert(offsetof(snapshot_record, interval_unit) == 16);
static_assert(offsetof(snapshot_record, expiration_date) == 28);
static_assert(offsetof(snapshot_record, resolution) == 32);

inline constexpr Field snapshot_fields[] = {
    STORE_FIELD(snapshot_record, id),
    STORE_FIELD(snapshot_record, reserved0),
    STORE_FIELD(snapshot_record, quality),
    STORE_FIELD(snapshot_record, interval),
    STORE_FIELD(snapshot_record, interval_unit),
    STORE_FIELD(snapshot_record, reserved1),
    STORE_FIELD(snapshot_record, expiration_date),
    STORE_FIELD(snapshot_record, resolution),
};
inline constexpr RecordLayout snapshot_layout{sizeof(snapshot_record), snapshot_fields};
inline constexpr RecordKind snapshot_kind{"snapshot", &snapshot_layout, "id", MAX_CHANNELS};

// read_snapshot(path, channel, out), write_snapshot, read_snapshots,
// write_snapshots, copy_snapshots(path, source, mask).
NVR_STORE_RECORD_CALLS(snapshot, snapshots, snapshot_record, snapshot_kind)

struct snapshot_schedule {
    weekly_schedule schedule;
    int32_t extra; // stored unchanged; the pages never set it
};
static_assert(sizeof(snapshot_schedule) == sizeof(weekly_schedule) + 4);
static_assert(offsetof(snapshot_schedule, extra) == sizeof(weekly_schedule));

inline constexpr Field snapshot_schedule_fields[] = {
    STORE_FIELD(snapshot_schedule, schedule, 0, &weekly_schedule_layout),
    STORE_FIELD(snapshot_schedule, extra),
};
inline constexpr RecordLayout snapshot_schedule_layout{sizeof(snapshot_schedule), snapshot_schedule_fields};
inline constexpr RecordKind snapshot_schedule_kind{"snapshot_schedule", &snapshot_schedule_layout, "id",
                                                   MAX_CHANNELS};

inline int read_snapshot_schedule(std::string_view path, int channel, snapshot_schedule *out)
{
    return store_read(path, snapshot_schedule_kind, channel, out);
}

// Stores source as the snapshot schedule of every channel of mask.
inline int copy_snapshot_schedules(std::string_view path, const snapshot_schedule *source, uint64_t mask)
{
    return store_copy(path, snapshot_schedule_kind, source, mask);
}
