// What the event endpoints tell the core daemon after a change: notices
// and operation-log records, all sent without waiting.
#pragma once

#include <cstdint>

#include "recording/recording_msgs.h"

// Operation-log parameter type of event settings.
inline constexpr int32_t PARAM_EVENT_SETTINGS = 909;

// A notice carrying one channel id.
void events_notify_channel(int32_t msg_id, int32_t channel);
// A notice carrying a channel mask (low word first).
void events_notify_mask(int32_t msg_id, uint64_t mask);

// The operation-log record of a change to one channel (counted from 1 in the record).
void events_log_channel(int32_t param_type, int32_t channel);
// The operation-log record of a change to the channels of mask.
void events_log_batch(int32_t param_type, uint64_t mask);

// The channels of mask in ascending order, with their count.
channel_list_msg channel_list_of(uint64_t mask);
