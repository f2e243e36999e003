// Recorder mode: the administration answers.  The readiness marker
// "/tmp/kxcore" exists while the simulated recorder is up; a reboot (1703)
// removes it for RESTART_SECONDS, as a real restart would.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

inline constexpr int RESTART_SECONDS = 3;

// Makes or removes the readiness marker (recorder start and end).
void admin_ready_marker(bool up);

// 1703: a simulated restart, the marker gone for RESTART_SECONDS; no reply.
void answer_reboot(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3400: reply 8400, the device described from the store's parameters.
void answer_device_info(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3265: reply 8265, one int32 0 (no database update pending).
void answer_db_state(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> admin_recorder_answers;
