// Recorder mode: what the browser's player needs.  The simulated recorder
// keeps the playback picture each channel was given (shared by all
// connections, until it stops), serves every camera in use (stored
// `enable` 1) as a stream of its own, and transcodes any session asked for.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// 1205: keeps the channel's picture; no reply.
void answer_image_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3002: reply 8002, the channel's picture (128 each and i2ddnr 0 until
// set), result 0; -1 for a channel outside 0 to 63.
void answer_image_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3500: reply 8500, the recorder's stream of a camera in use, or result -1.
void answer_live_source(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3503: reply 8503, one item per camera in use.
void answer_stream_addresses(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 3506: reply 8506, the UPnP external port 8554 and no DDNS port (0).
void answer_external_ports(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1176, 1177: replies 6176 (state 1, transcoding) and 6177 (state 0).
void answer_transcode(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> stream_recorder_answers;
