// Recorder mode: the answers about the cameras' alarm inputs and outputs.
// A channel whose stored camera is in use has two inputs and two outputs;
// their settings and output states are remembered as the recorder last set
// them (shared by all connections, starting at 0).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 3325, 3324: the settings of the first alarmCnt inputs or outputs, for
// every channel of the message's mask; no reply.
void answer_camera_alarm_ins_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
void answer_camera_alarm_outs_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3352: the state of one output, switched by hand; no reply.
void answer_camera_alarm_out_switch(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3298, 3296: reply 8298 or 8296, the channel's inputs or outputs: alarmCnt
// 2 and their state for a camera in use; alarmCnt 0 and zeros otherwise.
// Inputs never fire (status 0).
void answer_camera_alarm_ins(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
void answer_camera_alarm_outs(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> alarm_recorder_answers;
