// An H.264 stream in Annex B form (NAL units behind 00 00 01 start codes)
// cut into its frames, the way a recorder stores them: each frame is one
// access unit, start codes included, and a frame with an IDR slice is a key
// frame.  coresim streams these frames as clips; tests cut their fixtures
// with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct annexb_frame {
    size_t offset; // of its first start code
    size_t size;
    bool key;
};

// The frames of the stream in order; bytes before the first start code are
// not part of any frame.
std::vector<annexb_frame> annexb_frames(std::span<const uint8_t> stream);
