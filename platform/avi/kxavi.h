// Writing recorded video as an AVI file to a stream (docs/clips.md).
//
// The writer takes one frame at a time as two calls: the frame's 88-byte
// descriptor, then its data.  It carries one video stream, H.264 or H.265,
// whose format is taken from the first video frame; other frames (audio,
// another codec) are skipped.  The container is written as it goes, so a
// pipe serves: the header's totals, which are not known yet when it is
// written, stay 0 ("unknown") and are filled in on close only when the
// stream can seek.  The file ends with an idx1 index of every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The frame descriptor that comes with every frame from the recorder.
// Integers are 32-bit little-endian unless marked; every other byte is 0.
struct kx_avi_frame {
    int32_t kind;         // KX_AVI_VIDEO or KX_AVI_AUDIO
    int32_t codec;        // KX_AVI_H264 or KX_AVI_H265
    int32_t key;          // 1: a key frame
    int32_t width;
    int32_t height;
    int32_t fps;          // frames per second
    int64_t timestamp_ms; // not used: the rate alone times the frames
    char zero0[8];
    int32_t length;       // bytes of the frame's data
    char zero1[28];
    uint64_t data;        // the holder's own copy of the data; never taken from the wire
    char zero2[8];
};
static_assert(sizeof(kx_avi_frame) == 88);
static_assert(offsetof(kx_avi_frame, codec) == 4);
static_assert(offsetof(kx_avi_frame, key) == 8);
static_assert(offsetof(kx_avi_frame, width) == 12);
static_assert(offsetof(kx_avi_frame, height) == 16);
static_assert(offsetof(kx_avi_frame, fps) == 20);
static_assert(offsetof(kx_avi_frame, timestamp_ms) == 24);
static_assert(offsetof(kx_avi_frame, length) == 40);
static_assert(offsetof(kx_avi_frame, data) == 72);

inline constexpr int32_t KX_AVI_VIDEO = 0;
inline constexpr int32_t KX_AVI_AUDIO = 1;
inline constexpr int32_t KX_AVI_H264 = 0;
inline constexpr int32_t KX_AVI_H265 = 1;

struct kx_avi;

// A writer on out (which it never closes), or nullptr when none can be made.
kx_avi *kx_avi_open_fp(FILE *out);

// One call with a frame's descriptor (length sizeof(kx_avi_frame)), then
// one with its whole data (the descriptor's length).  0, or -1 for a call
// out of that order, a descriptor whose length is not positive, data of
// another length, or a failed write (the stream is then of no further use).
int kx_avi_write_fp_ex(kx_avi *avi, const void *buf, size_t length);

// Ends the file (a header first when no frame came, then the index), fills
// in the totals when out can seek, flushes out and frees the writer.  0, or
// -1 when a write failed.
int kx_avi_close_fp(kx_avi *avi);
