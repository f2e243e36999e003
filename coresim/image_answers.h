// Recorder mode: the camera image and camera-side detection answers.  The
// simulated cameras remember what clients wrote to them, per channel and
// for as long as coresim runs (shared by all connections), and a channel
// nobody wrote to answers with a fresh camera's settings.
#pragma once

#include <span>

#include "plan.h"

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> image_recorder_answers;
