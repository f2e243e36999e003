// Recorder mode: firmware upgrades.  The recorder flashes its own image
// with the real update tool, built beside coresim, on the flash models of
// the root (docs/update.md); camera upgrades and the update server are
// simulated.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// Where a download (1716) copies its image from: a file of the root.
inline constexpr const char PATH_DEMO_DOWNLOAD[] = "/opt/app/demo/upgrade.bin";

// 1713: runs `update -u` on "/dev/shm/updateFM.bin" and answers 6713 with
// its result code (0 done, else the tool's negative code).
void answer_upgrade(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1715: reply 6715, one online_version offering firmware 9.0.6.
void answer_online_check(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1716: copies PATH_DEMO_DOWNLOAD to the request's target (one of the two
// image files) and answers 6716 with 0, or -1 when it cannot.
void answer_download(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1717: reply 6717, 0: nothing was downloading.
void answer_download_cancel(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3350: reply 8350, the channel and status 0 (upgraded) when the camera
// image is there and the channel's stored camera is in use, else -1.
void answer_camera_upgrade(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3365: reply 8365, for each selected channel whose stored camera is in
// use state 1 and camera firmware "V1.0.1", every other channel state 0.
void answer_camera_online_check(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

extern const std::span<const recorder_answer> upgrade_recorder_answers;
