// Recorder mode: what the cameras draw over their picture.  The simulated
// cameras remember their own text and date overlay, and the recorder keeps
// the privacy masks it sends them in the shared store.
#pragma once

#include <span>

#include "plan.h"

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> overlay_recorder_answers;
