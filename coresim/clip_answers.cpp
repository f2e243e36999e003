/*
 * Streams one H.264 file, loaded at startup, as the answer to every clip request. clip_load reads
 * the whole file, cuts it into frames with annexb_frames, and refuses a file with no frames or
 * with a frame over CLIP_FRAME_MAX. answer_clip turns the request's start and end times into a
 * frame count and queues a reply whose stream callback later runs stream_clip. stream_clip loops
 * over the file's frames, sending each through send_frame as one or more chunks, and then sends an
 * end chunk. A shared cancel counter lets answer_clip_cancel stop streams that began before it,
 * and a counted marker file exists while any stream runs.
 */
#include "clip_answers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "annexb.h"
#include "paths.h"
#include "wire/playback.h"
#include "text.h"

namespace {

// A clip of at most a week.
constexpr std::time_t MAX_SPAN = 7 * 24 * 3600;
// Each key frame is cut into this many pieces, each sent as its own reply; other frames go whole
// unless they exceed CLIP_CHUNK_MAX.
constexpr int KEY_FRAME_CHUNKS = 3;

// The file's bytes are kept whole in stream; each frame names its offset and size within it.
struct loaded_clip {
    std::vector<uint8_t> stream;
    std::vector<annexb_frame> frames;
    clip_format format;
};
// Only clip_load writes this, so it must finish before any connection is served; the answers read
// it without a lock.
loaded_clip clip; // set before serving, read-only after

// Raised by every cancel: a stream that began before it stops.
std::atomic<uint32_t> cancels{0};

// The download marker, present while any clip streams.
struct marker_count {
    std::mutex lock;
    int streams = 0;
};

marker_count &markers()
{
    static marker_count m;
    return m;
}

void marker_add()
{
    std::lock_guard<std::mutex> hold(markers().lock);
    // Only the first of several overlapping streams creates the file, and only the file's
    // existence matters, so it is closed at once; a failed open is ignored and the stream goes on.
    if (markers().streams++ == 0) {
        const int fd = open(device_path(PATH_CLIP_DOWNLOAD_MARKER).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            close(fd);
    }
}

void marker_drop()
{
    std::lock_guard<std::mutex> hold(markers().lock);
    // The last stream to finish removes the file; each call must pair with an earlier marker_add,
    // as it does in stream_clip.
    if (--markers().streams == 0)
        unlink(device_path(PATH_CLIP_DOWNLOAD_MARKER).c_str());
}

bool parse_request_time(const char (&field)[TIME_TEXT_WIDTH], std::time_t *when)
{
    // One byte wider than the field, so the copy has room for a terminator even when the field
    // text fills it.
    char text[TIME_TEXT_WIDTH + 1];
    copy_text(text, field_text(field));
    std::tm tm{};
    // All six numbers, year-month-day hour:minute:second, must be present or the time is refused.
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec) != 6)
        return false;
    // tm counts years from 1900 and months from 0.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // -1 lets mktime decide daylight saving for the local zone.
    tm.tm_isdst = -1;
    *when = std::mktime(&tm);
    return *when != static_cast<std::time_t>(-1);
}

// Sends one reply of the clip: its head, then the chunk.
bool send_chunk(const reply_sender &send, std::vector<uint8_t> &buf, const clip_chunk_head &head,
                const uint8_t *data)
{
    // The end chunk carries a negative length (CLIP_END or CLIP_ABORTED) and no data, so its chunk
    // is 0 bytes; buf is reused across calls.
    const size_t chunk = head.length > 0 ? static_cast<size_t>(head.length) : 0;
    buf.resize(sizeof head + chunk);
    std::memcpy(buf.data(), &head, sizeof head);
    if (chunk)
        std::memcpy(buf.data() + sizeof head, data, chunk);
    return send(REPLY_CLIP_DATA, buf);
}

// Frame i of the clip; key frames go in three chunks, any chunk at most
// CLIP_CHUNK_MAX bytes.
bool send_frame(const reply_sender &send, std::vector<uint8_t> &buf, uint64_t i, int64_t start_ms)
{
    // The modulo loops the file: with 50 frames, frame 50 is the file's first frame again.
    const annexb_frame &f = clip.frames[i % clip.frames.size()];
    clip_chunk_head head{};
    head.frame.kind = KX_AVI_VIDEO;
    head.frame.codec = KX_AVI_H264;
    head.frame.key = f.key ? 1 : 0;
    head.frame.width = clip.format.width;
    head.frame.height = clip.format.height;
    head.frame.fps = clip.format.fps;
    // Timestamps follow the frame index, not the file: at 25 fps frame 50 is start_ms + 2000.
    head.frame.timestamp_ms = start_ms + static_cast<int64_t>(i * 1000 / static_cast<uint64_t>(clip.format.fps));
    head.frame.length = static_cast<int32_t>(f.size);
    const size_t pieces = f.key ? KEY_FRAME_CHUNKS : 1;
    // Ceiling division: a 9000-byte key frame gives 3000-byte pieces; the CLIP_CHUNK_MAX cap can
    // produce more than three pieces.
    const size_t piece = std::min((f.size + pieces - 1) / pieces, static_cast<size_t>(CLIP_CHUNK_MAX));
    for (size_t done = 0; done < f.size; done += piece) {
        // Every piece repeats the frame header; continuation flags every piece after the first.
        head.continuation = done == 0 ? 0 : 1;
        head.length = static_cast<int32_t>(std::min(piece, f.size - done));
        if (!send_chunk(send, buf, head, clip.stream.data() + f.offset + done))
            return false;
    }
    return true;
}

// The marker goes before the clip's end is sent: once nvrcgi has the end,
// a new download must find none.
void stream_clip(const reply_sender &send, uint64_t frames, int64_t start_ms, uint32_t cancel_mark)
{
    marker_add();
    std::vector<uint8_t> buf;
    clip_chunk_head end{};
    // The default ending, changed to CLIP_ABORTED when a cancel arrives mid-stream.
    end.length = CLIP_END;
    bool connected = true;
    for (uint64_t i = 0; i < frames && connected; ++i) {
        // cancel_mark is the counter's value when the request was answered, so any cancel since
        // then ends this stream before its next frame.
        if (cancels != cancel_mark) {
            end.length = CLIP_ABORTED;
            break;
        }
        connected = send_frame(send, buf, i, start_ms);
    }
    marker_drop();
    // After the sender fails, no end chunk is attempted.
    if (connected)
        send_chunk(send, buf, end, nullptr);
}

} // namespace

// The trailing %c catches extra text: "640x360@25" scans 3 items, but "640x360@25fps" scans 4 and
// is refused; on refusal format is left untouched.
bool parse_clip_format(const char *text, clip_format *format)
{
    clip_format f;
    char rest = 0;
    if (std::sscanf(text, "%dx%d@%d%c", &f.width, &f.height, &f.fps, &rest) != 3 || f.width < 1 || f.height < 1 ||
        f.fps < 1 || f.fps > 240)
        return false;
    *format = f;
    return true;
}

int clip_load(const std::string &path, const clip_format &format)
{
    FILE *in = std::fopen(path.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "coresim: cannot open clip %s: %s\n", path.c_str(), std::strerror(errno));
        return -1;
    }
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0)
        clip.stream.insert(clip.stream.end(), block, block + n);
    std::fclose(in);
    clip.frames = annexb_frames(clip.stream);
    clip.format = format;
    if (clip.frames.empty()) {
        std::fprintf(stderr, "coresim: no H.264 frames in %s\n", path.c_str());
        return -1;
    }
    for (const annexb_frame &f : clip.frames) {
        if (f.size > static_cast<size_t>(CLIP_FRAME_MAX)) {
            std::fprintf(stderr, "coresim: a frame of %s is larger than a clip frame may be\n", path.c_str());
            return -1;
        }
    }
    return 0;
}

void answer_clip(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const clip_request asked = request_record<clip_request>(request);
    std::time_t from = 0, to = 0;
    uint64_t frames = 0;
    // With no clip loaded, an unreadable time, or an end not after the start, frames stays 0 and
    // the stream is only the end chunk; a 10 s span at 25 fps gives 250 frames, and spans are
    // capped at a week.
    if (!clip.frames.empty() && parse_request_time(asked.start_time, &from) &&
        parse_request_time(asked.end_time, &to) && to > from)
        frames = static_cast<uint64_t>(std::min(to - from, MAX_SPAN)) * static_cast<uint64_t>(clip.format.fps);
    const int64_t start_ms = static_cast<int64_t>(from) * 1000;
    // Taken before the reply is queued, so a cancel that arrives before streaming starts still
    // stops this clip.
    const uint32_t cancel_mark = cancels;
    sim_reply reply{REPLY_CLIP_DATA, {}, 0};
    // Only values are captured; the frames are sent when the connection runs the callback, after
    // this function has returned.
    reply.stream = [frames, start_ms, cancel_mark](const reply_sender &send) {
        stream_clip(send, frames, start_ms, cancel_mark);
    };
    replies->push_back(std::move(reply));
}

void answer_clip_cancel(uint32_t, std::span<const uint8_t>, std::vector<sim_reply> *)
{
    // Sends no reply; every stream holding an older mark ends with CLIP_ABORTED at its next frame.
    cancels++;
}

static const recorder_answer answers[] = {
    {1173, answer_clip},
    {1178, answer_clip_cancel},
};
const std::span<const recorder_answer> clip_recorder_answers = answers;
