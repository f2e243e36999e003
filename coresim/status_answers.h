// Recorder mode: the status pages.  Streams of the cameras in use, a motion
// alarm that comes and goes, the totals of the simulated disks, and the
// host's own network interfaces with their traffic.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3300: reply 8300, an item per enabled camera of the store, ascending:
// main stream 1920x1080 at 25 frames, sub stream 704x576 at 15, one
// connection each, recording on, the alarm on while its motion bit is set.
void answer_camera_states(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3301: reply 8301, an item per network interface of the host (address,
// netmask, MAC, MTU, first IPv6 address; DNS servers from the store).
void answer_netif_list(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3302: reply 8302, an item per interface of the host with its receive and
// transmit speed in kbit/s since the previous question (0 the first time).
void answer_netif_traffic(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3305: reply 8305: the motion bit of every enabled camera is set for ten
// seconds out of thirty, the channels taking turns; nothing else is active.
void answer_alarm_states(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3306: reply 8306: total, free and used GiB of the local disks.
void answer_storage_totals(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3263: reply 8263, 64 records: smart events supported (type 1) on every
// enabled camera.
void answer_smart_support(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> status_recorder_answers;
