// The network messages to the core daemon, byte for byte.  All are
// notices: the daemon applies the settings on its own time and answers
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

enum network_message : int32_t {
    MSG_SLAVE_CLEAR = 3023,     // slave_clear_msg
    MSG_CONFIG_CHANGED = 1702,  // config_section_msg: "network"
    MSG_NETWORK_RESTART = 1712, // network_restart_msg
};

struct slave_clear_msg {
    int32_t slave_clear;
};
static_assert(sizeof(slave_clear_msg) == 4);

// Names the store section that changed, NUL-padded.
struct config_section_msg {
    char section[32];
};
static_assert(sizeof(config_section_msg) == 32);

// Carries nothing yet; the daemon expects the room.
struct network_restart_msg {
    char reserved[32];
};
static_assert(sizeof(network_restart_msg) == 32);

// Operation-log values of a network change (wire/oplog.h).
inline constexpr int32_t PARAM_NETWORK = 914;
// A change made while the client reported an address conflict is also
// logged as an exception.
inline constexpr int64_t OP_ADDRESS_CONFLICT = 406;
