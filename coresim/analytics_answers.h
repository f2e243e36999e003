// Recorder mode: an analytics camera with a 1920 × 1080 frame on every
// channel in use.  It keeps, per channel, the smart event, line crossing,
// object, analysis, people counting and plate settings the recorder last
// wrote (plausible defaults before that), answers every read with them and
// every write (and 3261) with 0.  A channel without a camera answers reads
// with an empty block and writes with 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plan.h"

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> analytics_recorder_answers;
