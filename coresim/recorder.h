// Recorder mode: coresim plays a recorder for the demo.  Each message id it
// answers has one answer function and one line in its area's table of
// answers (camera_answers.cpp, ...; listed in recorder.cpp); every other id
// is met with silence, as a busy daemon would.
#pragma once

#include "plan.h"

struct recorder_settings {
    // First word of the start-page reply 8504: 0 lets the browser in
    // without a login (as a temporary user), anything else asks for one.
    int32_t start_page_answer = 1;
};

// Starts the recorder: its readiness marker "/tmp/kxcore" appears.
void recorder_configure(const recorder_settings &settings);
// Ends it: the marker goes.
void recorder_stop();
// The recorder's replies (a reply_planner).
std::vector<sim_reply> recorder_replies(uint32_t id, std::span<const uint8_t> payload);

// Whether the simulated recorder holds recordings of the channel on that
// day (month 1 to 12): every day up to today, but for a few days per
// channel when the recorder was off.  The record calendar and the record
// search both answer from it.
bool day_recorded(int year, int month, int day, int channel);

// Whether the stored camera record of channel is in use (enable 1): the
// simulated camera is there and answers.
bool camera_in_use(int32_t channel);
