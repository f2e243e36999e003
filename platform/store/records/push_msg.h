// Push messages to mobile clients: per camera channel, which events are
// pushed (table "push_msg_event", one row per channel 0 to 63).  Whether
// pushing is on at all, and with which stream, are the parameters
// "enable_push_msg" and "video_push_stream".
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct push_msg_event {
    int32_t channel;
    int32_t pushType; // the events pushed, as the mobile client names them
};
static_assert(sizeof(push_msg_event) == 8);
static_assert(offsetof(push_msg_event, channel) == 0);
static_assert(offsetof(push_msg_event, pushType) == 4);

inline constexpr Field push_msg_event_fields[] = {
    STORE_FIELD(push_msg_event, channel),
    STORE_FIELD(push_msg_event, pushType),
};
inline constexpr RecordLayout push_msg_event_layout{sizeof(push_msg_event), push_msg_event_fields};
inline constexpr RecordKind push_msg_event_kind{"push_msg_event", &push_msg_event_layout, "channel", MAX_CHANNELS};

// read_push_msg_event(path, channel, out), write_push_msg_event(path, event),
// read_push_msg_events(path, out, capacity, count), ...
NVR_STORE_RECORD_CALLS(push_msg_event, push_msg_events, push_msg_event, push_msg_event_kind)
