// Recorder mode: the events answers, built from the motion and camera
// alarm records of the store the recorder shares with nvrcgi and from what
// the simulated cameras were told.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3206: reply 8206, the camera's motion map of the channel asked for.
void answer_camera_motion_map(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> event_recorder_answers;
