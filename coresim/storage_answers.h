// Recorder mode: the disks.  The simulated recorder has two internal SATA
// disks (ports 1 and 2) and mounts every network disk configured in the
// store it shares with nvrcgi.  It remembers the local disks a client
// removed (shared by all connections) until it stops.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3433: reply 8433, one disk_item per disk present: the local disks with
// their stored property, then the configured network disks, mounted
// (their server and share left for nvrcgi to fill from the store).
void answer_disk_list(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3434: reply 8434, 0 (formatted) for a present disk, -1 for any other port.
void answer_disk_format(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3403: reply 8403, one item whose result reads "PASSED" for a present
// local disk and "NO DISK" for any other port.
void answer_disk_self_check(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3496: reply 8496, 0 and the local disk is gone from the list, or -1 for a
// port without a local disk.
void answer_disk_remove(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3421: reply 8421, -1: the recorder has no RAID volumes.
void answer_raid_delete(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3508: reply 8508, 0: the listed network disks are unmounted.
void answer_network_disk_delete(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// The bytes of the local disks present, and the bytes in use (the storage
// totals of the status pages).
void local_disk_usage(uint64_t *total, uint64_t *used);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> storage_recorder_answers;
