// Clips for the tests: a short H.264 fixture made with ffmpeg once per test
// binary and cut into its frames, our own reading of an AVI file, and
// ffprobe's and ffmpeg's verdict on one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_nvr {

struct FixtureFrame {
    std::string data; // one access unit, start codes included
    bool key;
};

struct ClipFixture {
    std::string path; // the Annex B file
    int width = 0;
    int height = 0;
    int fps = 0;
    std::vector<FixtureFrame> frames;
};

// 12 frames of 160x120 at 10 per second, a key frame every 4, no B-frames;
// made at the first call.  No frames when ffmpeg failed.
const ClipFixture &h264_fixture();

struct AviIndexEntry {
    std::string id;
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
};

// An AVI file as the writer lays it out: RIFF AVI, the header list of one
// video stream, the movi list (its size may be 0, unknown), idx1 last.
struct AviFile {
    bool ok = false; // every part where it belongs, nothing after idx1
    std::string handler; // the stream's codec fourcc
    uint32_t rate = 0;   // frames per second
    uint32_t riff_size = 0;
    uint32_t movi_size = 0;
    std::vector<std::string> frames; // the data of each 00dc chunk, in order
    std::vector<uint32_t> frame_offsets; // of each chunk's head, from the "movi" word
    std::vector<AviIndexEntry> index;
};
AviFile read_avi(std::string_view bytes);

struct ClipProbe {
    std::string codec;
    int packets = -1;
    bool evenly_spaced = false; // packet times 0, 1/fps, 2/fps, ...
    std::string errors;         // what ffprobe and a full decode (of a clip with frames) complained of
};
ClipProbe probe_clip(const std::string &path, int fps);

} // namespace testing_nvr
