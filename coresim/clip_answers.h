// Recorder mode: clip downloads.  Given an H.264 file (--clip), the
// simulated recorder answers a clip request with the file's frames, looped
// over the requested span at the file's frame rate, key frames in three
// chunks; then the end of the clip.  Without a file a clip is empty.  While
// it streams, "/var/run/pbdownload" marks a download in progress.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plan.h"

// How the frames of the clip file are described to nvrcgi.
struct clip_format {
    int32_t width = 640;
    int32_t height = 360;
    int32_t fps = 25;
};

// "WIDTHxHEIGHT@FPS" into format; false when it is not that.
bool parse_clip_format(const char *text, clip_format *format);
// Reads and cuts the clip file; 0, or -1 after saying why on stderr.
int clip_load(const std::string &path, const clip_format &format);

// 1173: replies 6173, the span's frames as they are sent, then length -1;
// -2 instead when a cancel (1178) comes first.
void answer_clip(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);
// 1178: the clips being streamed are broken off; no reply.
void answer_clip_cancel(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies);

// Every message id this area answers, with its answer.
extern const std::span<const recorder_answer> clip_recorder_answers;
