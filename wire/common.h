// What the messages of every area share: the reply numbering and the ways
// a message names channels.  All messages and replies are fixed layouts of
// 32-bit little-endian words and fixed-width texts, zeroed before they are
// filled (docs/wire-format.md).
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/channels.h"

// The reply to request id N has type N + 5000.
inline constexpr uint32_t REPLY_TYPE_OFFSET = 5000;

struct channel_id_msg {
    int32_t channel;
};
static_assert(sizeof(channel_id_msg) == 4);

// A set of channels as two words, channels 0-31 then 32-63.
struct channel_mask_msg {
    uint32_t low;
    uint32_t high;
};
static_assert(sizeof(channel_mask_msg) == 8);
static_assert(offsetof(channel_mask_msg, high) == 4);

inline channel_mask_msg mask_msg(uint64_t mask)
{
    return {static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32)};
}

// Channel ids from slot 0 without gaps, the rest 0, then how many there are.
struct channel_list_msg {
    int32_t channels[MAX_CHANNELS];
    int32_t count;
};
static_assert(sizeof(channel_list_msg) == 260);
static_assert(offsetof(channel_list_msg, count) == 256);

// The channels of mask in ascending order, with their count.
inline channel_list_msg channel_list_of(uint64_t mask)
{
    channel_list_msg list{};
    for (int c = 0; c < MAX_CHANNELS; ++c)
        if ((mask >> c) & 1u)
            list.channels[list.count++] = c;
    return list;
}
