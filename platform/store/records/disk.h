// Disks the recorder was told about: one row per port of table "disk".
// Internal SATA disks only keep their property here (the core daemon finds
// them itself); network disks keep everything the recorder needs to mount
// them, and are listed even while the daemon does not see them.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

// Ports 0 to 35: the SATA ports, RAID volumes, network disks and eSATA.
inline constexpr int DISK_SLOTS = 36;
inline constexpr int32_t DISK_TYPE_NETWORK = 3;
inline constexpr int32_t DISK_TYPE_RAID = 4;
// What a removed local disk's property is reset to.
inline constexpr int32_t DISK_PROPERTY_DEFAULT = 1;

struct disk_record {
    int32_t port_id;
    int32_t enable; // 1: a configured network disk
    char vendor[64];
    char address[64];    // network disks: the server
    char directory[128]; // network disks: the share
    int32_t type;        // 3 network disk, 4 RAID volume, others the daemon's
    int32_t group;       // the disk group (0 to 15, disk_group.h); the daemon's, kept across changes
    int32_t property;
    int32_t raid_level;
};
static_assert(sizeof(disk_record) == 280);
static_assert(offsetof(disk_record, port_id) == 0);
static_assert(offsetof(disk_record, enable) == 4);
static_assert(offsetof(disk_record, vendor) == 8);
static_assert(offsetof(disk_record, address) == 72);
static_assert(offsetof(disk_record, directory) == 136);
static_assert(offsetof(disk_record, type) == 264);
static_assert(offsetof(disk_record, group) == 268);
static_assert(offsetof(disk_record, property) == 272);
static_assert(offsetof(disk_record, raid_level) == 276);

inline constexpr Field disk_fields[] = {
    STORE_FIELD(disk_record, port_id),
    STORE_FIELD(disk_record, enable),
    STORE_FIELD(disk_record, vendor),
    STORE_FIELD(disk_record, address),
    STORE_FIELD(disk_record, directory),
    STORE_FIELD(disk_record, type),
    // "group" is a word of SQL; the column keeps the name it was first stored under.
    STORE_COLUMN(disk_record, group, "other"),
    STORE_FIELD(disk_record, property),
    STORE_FIELD(disk_record, raid_level),
};
inline constexpr RecordLayout disk_layout{sizeof(disk_record), disk_fields};
inline constexpr RecordKind disk_kind{"disk", &disk_layout, "port_id", DISK_SLOTS};

// read_disk(path, port, out), write_disk(path, record) (slot from
// record->port_id), read_disks(path, out, capacity, &count).
NVR_STORE_RECORD_CALLS(disk, disks, disk_record, disk_kind)
