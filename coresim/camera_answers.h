// Recorder mode: the camera channel answers, built from the camera records
// of the store the recorder shares with nvrcgi.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3201: reply 8201, one item per channel the device offers ("max_cameras").
void answer_camera_list(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3202 and 3227: replies 8202 and 8227, a result code for the camera named.
void answer_camera_test(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> camera_recorder_answers;
