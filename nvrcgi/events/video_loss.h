// Shared by the video loss endpoints: the event's action set.
#pragma once

#include "action_set.h"

// The video loss event's action set (video_loss.cpp): no arming schedule,
// no trigger channels, PTZ linkage kind 2.
extern const action_family VIDEO_LOSS_ACTIONS;
