// Our AVI writer on a file that can seek: the totals filled in on close,
// the frames it does not carry, and calls out of order.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "clip_files.h"
#include "harness.h"
#include "kxavi.h"

using namespace testing_nvr;

namespace {

kx_avi_frame frame(int32_t kind, int32_t codec, int32_t key, const std::string &data)
{
    kx_avi_frame f{};
    f.kind = kind;
    f.codec = codec;
    f.key = key;
    f.width = 160;
    f.height = 120;
    f.fps = 10;
    f.length = static_cast<int32_t>(data.size());
    return f;
}

int write(kx_avi *avi, const kx_avi_frame &f, const std::string &data)
{
    if (kx_avi_write_fp_ex(avi, &f, sizeof f) != 0)
        return -1;
    return kx_avi_write_fp_ex(avi, data.data(), data.size());
}

uint32_t word_at(const std::string &file, size_t at)
{
    uint32_t v = 0;
    file.copy(reinterpret_cast<char *>(&v), sizeof v, at);
    return v;
}

} // namespace

// Every fixture frame to a file: the totals are filled in, and ffprobe
// and a decode accept it; audio and another codec are left out.
TEST(AviWriter, SeekableFileGetsItsTotals)
{
    const ClipFixture &fixture = h264_fixture();
    ASSERT_EQ(fixture.frames.size(), 12u);
    TempRoot root;
    const std::string path = root.path() + "/clip.avi";
    FILE *out = std::fopen(path.c_str(), "wb");
    kx_avi *avi = kx_avi_open_fp(out);
    ASSERT_NE(avi, nullptr);
    for (size_t i = 0; i < fixture.frames.size(); ++i) {
        const FixtureFrame &f = fixture.frames[i];
        ASSERT_EQ(write(avi, frame(KX_AVI_VIDEO, KX_AVI_H264, f.key, f.data), f.data), 0) << i;
        ASSERT_EQ(write(avi, frame(KX_AVI_AUDIO, KX_AVI_H264, 0, "audio"), "audio"), 0);
        ASSERT_EQ(write(avi, frame(KX_AVI_VIDEO, KX_AVI_H265, 1, "hevc"), "hevc"), 0);
        ASSERT_EQ(write(avi, frame(KX_AVI_VIDEO, 7, 1, "other"), "other"), 0);
    }
    ASSERT_EQ(kx_avi_close_fp(avi), 0);
    std::fclose(out);

    const std::string file = read_file(path);
    const AviFile read = read_avi(file);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.riff_size, file.size() - 8);
    EXPECT_EQ(read.movi_size, read.frame_offsets.back() + 8 + read.frames.back().size() + read.frames.back().size() % 2);
    EXPECT_EQ(word_at(file, 48), 12u);  // frames in the main header
    EXPECT_EQ(word_at(file, 140), 12u); // and in the stream header
    ASSERT_EQ(read.frames.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(read.frames[i], fixture.frames[i].data) << i;
    const ClipProbe probe = probe_clip(path, fixture.fps);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.packets, 12);
    EXPECT_TRUE(probe.evenly_spaced);
    EXPECT_EQ(probe.errors, "");
}

// A clip without a frame, one of H.265 with odd sizes, and calls out of order.
TEST(AviWriter, StreamsAndMisuse)
{
    TempRoot root;
    struct Case {
        const char *what;
        std::vector<std::string> frames; // H.265 key frames
        std::string handler;
    } cases[] = {
        {"no frame", {}, "H264"},
        {"H.265, odd sizes padded", {"abc", "de", "f"}, "HEVC"},
    };
    for (const Case &c : cases) {
        const std::string path = root.path() + "/clip.avi";
        FILE *out = std::fopen(path.c_str(), "wb");
        kx_avi *avi = kx_avi_open_fp(out);
        for (const std::string &data : c.frames)
            ASSERT_EQ(write(avi, frame(KX_AVI_VIDEO, KX_AVI_H265, 1, data), data), 0) << c.what;
        ASSERT_EQ(kx_avi_close_fp(avi), 0) << c.what;
        std::fclose(out);
        const AviFile read = read_avi(read_file(path));
        EXPECT_TRUE(read.ok) << c.what;
        EXPECT_EQ(read.handler, c.handler) << c.what;
        EXPECT_EQ(read.frames, c.frames) << c.what;
        EXPECT_EQ(read.index.size(), c.frames.size()) << c.what;
        for (size_t i = 0; i < read.index.size(); ++i)
            EXPECT_EQ(read.index[i].offset % 2, 0u) << c.what << i;
    }

    FILE *out = std::fopen((root.path() + "/misuse.avi").c_str(), "wb");
    kx_avi *avi = kx_avi_open_fp(out);
    const kx_avi_frame empty = frame(KX_AVI_VIDEO, KX_AVI_H264, 1, "");
    const kx_avi_frame three = frame(KX_AVI_VIDEO, KX_AVI_H264, 1, "abc");
    EXPECT_EQ(kx_avi_write_fp_ex(avi, "abc", 3), -1);                // data before a descriptor
    EXPECT_EQ(kx_avi_write_fp_ex(avi, &empty, sizeof empty), -1);    // a frame without data
    EXPECT_EQ(kx_avi_write_fp_ex(avi, &three, sizeof three - 1), -1); // not a descriptor
    EXPECT_EQ(kx_avi_write_fp_ex(avi, &three, sizeof three), 0);
    EXPECT_EQ(kx_avi_write_fp_ex(avi, "abcd", 4), -1); // not the frame's length
    EXPECT_EQ(kx_avi_write_fp_ex(avi, "abc", 3), 0);
    EXPECT_EQ(kx_avi_close_fp(avi), 0);
    std::fclose(out);
    EXPECT_EQ(read_avi(read_file(root.path() + "/misuse.avi")).frames, std::vector<std::string>{"abc"});
}
