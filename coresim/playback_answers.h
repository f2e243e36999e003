// Recorder mode: record search and playback sessions.  The simulated
// recorder holds recordings on the days its record calendar shows
// (day_recorded), in a fixed daily pattern of continuous recording (type 1)
// with two event stretches (type 2), and plays them at normal speed.  It
// remembers recent searches and sessions (shared by all connections) so that
// pages, play positions and jumps follow what the client did.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 1159: reply 6159, the first page of sections of the channel between the
// two times, each carrying the new search's id.
void answer_record_search(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1161: reply 6161, a further page of a remembered search.
void answer_search_page(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1903: forgets a search; no reply.
void answer_search_release(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1160: forgets the listed sessions; no reply.
void answer_sessions_close(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1162: reply 6162, 0 (accepted) and a session at the play time, or -1.
void answer_play(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3109: reply 8103, a new session at the play time on the first channel of
// the masks, or the error flag.
void answer_mask_play(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3502: reply 8502, where the player finds a known session.
void answer_session_open(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1153: reply 6153, where a session plays now (0 for an unknown one).
void answer_play_time(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1171: reply 6171, 0 once the listed sessions play from the jump time.
void answer_jump(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> playback_recorder_answers;
