// Script mode: the replies to each message id come from a JSON file (the
// format is in docs/coresim.md).  An id the script does not name is met
// with silence.
#pragma once

#include <string>

#include "plan.h"

// Loads the script; 0, or -1 after printing what is wrong on stderr.
int script_load(const std::string &path);
// The scripted replies (a reply_planner).
std::vector<sim_reply> script_replies(uint32_t id, std::span<const uint8_t> payload);
