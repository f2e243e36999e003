#include "recorder.h"

#include <cstring>
#include <type_traits>

namespace {

recorder_settings settings;

using answer_fn = void (*)(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

struct recorder_answer {
    uint32_t id;
    answer_fn answer;
};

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

// 3504: may the client go straight to the main page?
void answer_start_page(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, settings.start_page_answer));
}

constexpr recorder_answer ANSWERS[] = {
    {3504, answer_start_page},
};

} // namespace

void recorder_configure(const recorder_settings &s)
{
    settings = s;
}

std::vector<sim_reply> recorder_replies(uint32_t id, std::span<const uint8_t> payload)
{
    std::vector<sim_reply> replies;
    for (const recorder_answer &a : ANSWERS) {
        if (a.id == id)
            a.answer(id, payload, &replies);
    }
    return replies;
}
