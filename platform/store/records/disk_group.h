// Disk groups: the recorder can split its disks into 16 groups and record
// each channel onto one group.  One row per group of table "disk_group";
// the disks name their group in disk_record::group.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int DISK_GROUPS = 16;

struct disk_group_record {
    int32_t id; // group 0 to 15
    // One character per channel 0 to 63, '1' where the channel records onto
    // this group: 64 characters and the NUL.
    char channel[MAX_CHANNELS + 1];
    char reserved[3];
};
static_assert(sizeof(disk_group_record) == 72);
static_assert(offsetof(disk_group_record, id) == 0);
static_assert(offsetof(disk_group_record, channel) == 4);
static_assert(offsetof(disk_group_record, reserved) == 69);

inline constexpr Field disk_group_fields[] = {
    STORE_FIELD(disk_group_record, id),
    STORE_FIELD(disk_group_record, channel),
};
inline constexpr RecordLayout disk_group_layout{sizeof(disk_group_record), disk_group_fields};
inline constexpr RecordKind disk_group_kind{"disk_group", &disk_group_layout, "id", DISK_GROUPS};

// read_group(path, group, out), write_group(path, record) (group from
// record->id), read_groups(path, out, capacity, &count).
NVR_STORE_RECORD_CALLS(group, groups, disk_group_record, disk_group_kind)
