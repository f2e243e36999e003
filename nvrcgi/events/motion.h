// Shared by the motion endpoints: the motion family's action set and what
// is pushed to the camera itself through the core daemon.
#pragma once

#include <cstdint>
#include <string_view>

#include "action_set.h"
#include "records/channels.h"
#include "wire/events.h"

// The motion event's action set (motion_actions.cpp).
extern const action_family MOTION_ACTIONS;

inline bool channel_valid(int32_t channel)
{
    return channel >= 0 && channel < MAX_CHANNELS;
}

// The camera's motion schedule that the recorder always sends: every day
// enabled from 00:00 to 24:00, for channel and the channels of targets.
camera_motion_schedule all_day_week(int32_t channel, uint64_t targets);

// 3207: the map (cut to what the camera takes) and sensitivity of channel.
void push_camera_map(int32_t channel, int32_t sensitivity, std::string_view map);

// 3212 switching the camera's own detection of channel on when enable_kx
// is 1 (then followed by its all-day schedule, 3209), else off.
void push_camera_switch(int32_t channel, int32_t enable_kx);
