// The alarm messages to the core daemon, byte for byte: 32-bit
// little-endian words, every block zeroed before it is filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/common.h"

enum alarms_message : int32_t {
    MSG_ALARM_IN_CHANGED = 1404,   // channel_id_msg: the input
    MSG_ALARM_INS_CHANGED = 1415,  // channel_mask_msg: the inputs
    MSG_ALARM_OUT_CHANGED = 1405,  // channel_id_msg: the output
    MSG_ALARM_OUT_SWITCH = 1409,   // alarm_out_switch
};

// Drives an output by hand.
struct alarm_out_switch {
    int32_t output;
    int32_t state;
};
static_assert(sizeof(alarm_out_switch) == 8);
static_assert(offsetof(alarm_out_switch, output) == 0);
static_assert(offsetof(alarm_out_switch, state) == 4);
