// What the stand-in daemon answers to one message: a list of reply frames,
// each sent after its own pause.  An empty list is silence.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

#include "wire/common.h"

// A long answer made while it is sent (a clip): it hands its frames to the
// sender one by one, and stops when the sender returns false (the
// connection ended or coresim is stopping).  The sender blocks while the
// peer does not read, so the answer goes at the peer's pace.
using reply_sender = std::function<bool(uint32_t type, std::span<const uint8_t> payload)>;
using reply_stream = std::function<void(const reply_sender &send)>;

struct sim_reply {
    uint32_t type;                // reply type, normally the message id + 5000
    std::vector<uint8_t> payload; // may be empty or shorter than any record
    int delay_ms;                 // pause before this frame, real time
    reply_stream stream = {};     // when set, sends the frames instead of type and payload
};

// The replies to a message of this id and payload.
using reply_planner = std::vector<sim_reply> (*)(uint32_t id, std::span<const uint8_t> payload);

// The reply to message id carrying one fixed-layout record (host order is
// the wire's little-endian order on every machine this runs on).
template <typename Record>
sim_reply record_reply(uint32_t id, const Record &record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    sim_reply r{id + REPLY_TYPE_OFFSET, std::vector<uint8_t>(sizeof record), 0};
    std::memcpy(r.payload.data(), &record, sizeof record);
    return r;
}

// A request record from the payload; bytes the sender left out read as 0.
template <typename Record>
Record request_record(std::span<const uint8_t> request)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record{};
    std::memcpy(&record, request.data(), std::min(request.size(), sizeof record));
    return record;
}

// One message id a recorder-mode area answers, and the function that
// appends its replies.  Each area keeps a constant table of these.
using answer_fn = void (*)(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

struct recorder_answer {
    uint32_t id;
    answer_fn answer;
};
