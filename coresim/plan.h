// What the stand-in daemon answers to one message: a list of reply frames,
// each sent after its own pause.  An empty list is silence.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct sim_reply {
    uint32_t type;                // reply type, normally the message id + 5000
    std::vector<uint8_t> payload; // may be empty or shorter than any record
    int delay_ms;                 // pause before this frame, real time
};

// The replies to a message of this id and payload.
using reply_planner = std::vector<sim_reply> (*)(uint32_t id, std::span<const uint8_t> payload);

inline constexpr uint32_t REPLY_TYPE_OFFSET = 5000;
