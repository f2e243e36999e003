// Recorder mode: the PTZ answers.  Every channel's camera comes with four
// presets, one tour over them and one pattern; presets the client sets by
// name and tours the recorder stores or deletes are remembered (shared by
// all connections) and listed from then on.  Whether a channel has PTZ
// follows its stored camera record.  The camera settings PTZ control hands
// through (3226) are the image area's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 1253: remembers a preset set with a name (action 22); no reply.
void answer_preset_command(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1264: remembers the tour the recorder stored (the points it sent); no reply.
void answer_tour_stored(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1257: the tour the recorder deleted is empty from then on; no reply.
void answer_tour_deleted(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1265, 1268: reply 6265 or 6268, the channel's presets, tours and patterns.
void answer_preset_list(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1262: reply 6262, 0 for a channel whose stored camera is in use, else -1.
void answer_ptz_capability(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3361: reply 8361, 0 for a camera in use, -1 otherwise.
void answer_camera_ptz_command(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3363: reply 8363, the channel and its PTZ status: 1 (ready) for a camera
// in use, 0 otherwise.
void answer_camera_ptz_status(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> ptz_recorder_answers;
