// Recorder mode: the disks.  The simulated recorder has two internal SATA
// disks (ports 1 and 2), builds RAID volumes of them, and mounts every
// network disk configured in the store it shares with nvrcgi.  It
// remembers the local disks a client removed, the network disks it
// unmounted, its volumes and the eSATA mode (shared by all connections)
// until it stops.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3433: reply 8433, one disk_item per disk present: the local disks with
// their stored property, then the configured network disks, mounted
// (their server and share left for nvrcgi to fill from the store), then
// the RAID volumes.
void answer_disk_list(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3434: reply 8434, 0 (formatted) for a present disk, -1 for any other port.
void answer_disk_format(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3403: reply 8403, one item whose result reads "PASSED" for a present
// local disk and "NO DISK" for any other port.
void answer_disk_self_check(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3496: reply 8496, 0 and the local disk is gone from the list, or -1 for a
// port without a local disk.
void answer_disk_remove(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3420: reply 8420, 0 and the volume is built: an id of 10 to 15 not in
// use, level 0 or 1 with two members or more, 5 with three, every member
// a present local disk in no other volume; else -1.
void answer_raid_create(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3421: reply 8421, 0 and the volume is gone, or -1 for no such volume.
void answer_raid_delete(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3423, 3424 (hot spare set, cleared): replies 8423, 8424, 0 for a present
// local disk, else -1.
void answer_disk_command(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3425: reply 8425, 0 for a built volume and a present local disk in none.
void answer_raid_rebuild(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3431: reply 8431, the eSATA mode last set (0, 0 at first).
void answer_esata_mode(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3475: reply 8475, 0, and the mode is kept.
void answer_esata_mode_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3507 (the listed network disks), 3439 (one port): replies 8507, 8439, 0,
// and the disks are mounted again.
void answer_network_disk_mount(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3440: reply 8440, three shares of any server named, none (one item of
// count 0) for an empty name.
void answer_share_search(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3508: reply 8508, 0: the listed network disks are unmounted.
void answer_network_disk_delete(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// The bytes of the local disks present, and the bytes in use (the storage
// totals of the status pages).
void local_disk_usage(uint64_t *total, uint64_t *used);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> storage_recorder_answers;
