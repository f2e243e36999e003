#include "annexb.h"

namespace {

enum nal_type : uint8_t {
    NAL_SLICE = 1,
    NAL_IDR = 5,
    NAL_SEI = 6,
    NAL_SPS = 7,
    NAL_PPS = 8,
    NAL_AUD = 9,
};

struct nal {
    size_t start;  // of its start code (a four-byte one from its zero byte)
    size_t header; // of the NAL header byte
};

std::vector<nal> find_nals(std::span<const uint8_t> s)
{
    std::vector<nal> nals;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            nals.push_back({i > 0 && s[i - 1] == 0 ? i - 1 : i, i + 3});
            i += 2;
        }
    }
    return nals;
}

bool is_slice(uint8_t type)
{
    return type >= NAL_SLICE && type <= NAL_IDR;
}

// Whether a NAL opens a new access unit after one that has a slice: an
// access unit delimiter, parameter sets, SEI, or the first slice of a
// picture (first_mb_in_slice 0, whose Exp-Golomb code is the single bit 1).
bool opens_frame(std::span<const uint8_t> s, const nal &n)
{
    const uint8_t type = s[n.header] & 0x1f;
    if (type == NAL_AUD || type == NAL_SPS || type == NAL_PPS || type == NAL_SEI)
        return true;
    return is_slice(type) && n.header + 1 < s.size() && (s[n.header + 1] & 0x80) != 0;
}

} // namespace

std::vector<annexb_frame> annexb_frames(std::span<const uint8_t> stream)
{
    std::vector<annexb_frame> frames;
    bool has_slice = false;
    for (const nal &n : find_nals(stream)) {
        if (frames.empty() || (has_slice && opens_frame(stream, n))) {
            if (!frames.empty())
                frames.back().size = n.start - frames.back().offset;
            frames.push_back({n.start, 0, false});
            has_slice = false;
        }
        const uint8_t type = stream[n.header] & 0x1f;
        has_slice = has_slice || is_slice(type);
        frames.back().key = frames.back().key || type == NAL_IDR;
    }
    if (!frames.empty())
        frames.back().size = stream.size() - frames.back().offset;
    return frames;
}
