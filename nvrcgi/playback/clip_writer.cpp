#include "clip_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>

#include "messaging.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds IDLE_PAUSE{40};
// 1500 pauses of 40 ms: a minute without a frame ends the writer.
constexpr int IDLE_PASSES = 1500;

// A frame in the queue: this head, then the frame's data, then padding to
// the next multiple of 8.  A frame given up half way is still queued, so
// that the queue stays in order, and skipped by the writer.
struct queued_frame {
    kx_avi_frame descriptor;
    int32_t skip;
    int32_t zero;
};
static_assert(sizeof(queued_frame) % 8 == 0);

constexpr size_t queued_size(int32_t length)
{
    return (sizeof(queued_frame) + static_cast<size_t>(length) + 7) & ~size_t{7};
}

// The queue is a ring of 10 MiB, just room for the largest frame: every
// frame, its descriptor and its place in the queue count against it, and
// a download holds the same memory whatever the length of its clip.  A
// frame that does not fit before the ring's end goes to its start; the
// writer jumps from wrap_end to 0.
constexpr size_t RING_SIZE = queued_size(CLIP_FRAME_MAX);

struct frame_writer {
    kx_avi *avi = nullptr;
    pthread_t thread{};
    bool thread_made = false;
    std::atomic<bool> running{false};
    std::atomic<bool> stop_requested{false};
    std::unique_ptr<uint8_t[]> ring;

    // The queue, under the lock: frames from head to tail, running past
    // wrap_end to 0 when wrapped; ready counts the complete ones (all but a
    // frame being assembled, which is always the last).  changed wakes the
    // writer (a frame is complete, a stop) and the receive thread (room was
    // made, the writer ended).
    std::mutex lock;
    std::condition_variable changed;
    size_t head = 0;
    size_t tail = 0;
    size_t wrap_end = 0;
    bool wrapped = false;
    int ready = 0;

    // The frame being assembled: the receive thread's alone.
    queued_frame *assembling = nullptr;
    size_t filled = 0;
};

// Made at the first download: other requests never pay for it.
frame_writer &writer()
{
    static frame_writer w;
    return w;
}

// With the lock held.
void empty_queue(frame_writer &w)
{
    w.head = w.tail = w.wrap_end = 0;
    w.wrapped = false;
    w.ready = 0;
}

// Where a frame of size bytes goes, or nullptr while it does not fit;
// with the lock held.  Frames go round the whole ring even when the writer
// keeps up, so that a download's memory does not depend on how well it did.
uint8_t *place(frame_writer &w, size_t size)
{
    size_t at = w.tail;
    if (!w.wrapped && at + size > RING_SIZE) {
        if (w.head == w.tail) {
            empty_queue(w); // empty: the largest frame takes the whole ring
        } else if (size > w.head) {
            return nullptr;
        } else {
            w.wrapped = true;
            w.wrap_end = at;
        }
        at = 0;
    } else if (w.wrapped && at + size > w.head) {
        return nullptr;
    }
    w.tail = at + size;
    return w.ring.get() + at;
}

// The oldest complete frame, or nullptr; with the lock held.
queued_frame *oldest(frame_writer &w)
{
    if (w.ready == 0)
        return nullptr;
    if (w.wrapped && w.head == w.wrap_end) {
        w.head = 0;
        w.wrapped = false;
    }
    return reinterpret_cast<queued_frame *>(w.ring.get() + w.head);
}

bool write_frame(kx_avi *avi, const queued_frame &f)
{
    const auto *data = reinterpret_cast<const uint8_t *>(&f + 1);
    return kx_avi_write_fp_ex(avi, &f.descriptor, sizeof f.descriptor) == 0 &&
           kx_avi_write_fp_ex(avi, data, static_cast<size_t>(f.descriptor.length)) == 0;
}

void *write_frames(void *)
{
    pthread_setname_np(pthread_self(), "remote_backup");
    frame_writer &w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    int idle = 0;
    while (w.running) {
        if (queued_frame *f = oldest(w)) {
            // The frame's place stays taken while it is written.
            hold.unlock();
            const bool written = f->skip || write_frame(w.avi, *f);
            hold.lock();
            if (!written)
                break;
            w.head += queued_size(f->descriptor.length);
            w.ready--;
            w.changed.notify_all();
            idle = 0;
            continue;
        }
        if (w.stop_requested || ++idle > IDLE_PASSES)
            break;
        w.changed.wait_for(hold, scaled_pause(IDLE_PAUSE),
                           [&w] { return w.ready > 0 || w.stop_requested || !w.running; });
    }
    empty_queue(w);
    w.running = false;
    w.changed.notify_all();
    return nullptr;
}

// Gives up the frame being assembled: it stays in the queue, skipped.
void give_up_frame(frame_writer &w)
{
    if (!w.assembling)
        return;
    w.assembling->skip = 1;
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.ready++;
    }
    w.changed.notify_all();
    w.assembling = nullptr;
}

// Takes room for a frame of the descriptor's length, waiting while the
// queue is full and the writer runs; false when no writer will take it.
bool start_frame(frame_writer &w, const kx_avi_frame &descriptor)
{
    std::unique_lock<std::mutex> hold(w.lock);
    uint8_t *at = nullptr;
    w.changed.wait(hold, [&] { return !w.running || (at = place(w, queued_size(descriptor.length))) != nullptr; });
    if (!at)
        return false;
    w.assembling = new (at) queued_frame{descriptor, 0, 0};
    // The platform's descriptor carries the holder's copy of the data.
    w.assembling->descriptor.data = reinterpret_cast<uintptr_t>(w.assembling + 1);
    w.filled = 0;
    return true;
}

void finish_frame(frame_writer &w)
{
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.ready++;
    }
    w.changed.notify_all();
    w.assembling = nullptr;
}

} // namespace

int clip_writer_start(kx_avi *avi)
{
    frame_writer &w = writer();
    w.avi = avi;
    w.ring.reset(new (std::nothrow) uint8_t[RING_SIZE]);
    empty_queue(w);
    w.assembling = nullptr;
    w.stop_requested = false;
    w.running = w.ring != nullptr;
    w.thread_made = w.running && pthread_create(&w.thread, nullptr, write_frames, nullptr) == 0;
    if (!w.thread_made)
        w.running = false;
    return w.thread_made ? 0 : -1;
}

bool clip_writer_running()
{
    return writer().running;
}

void clip_writer_add(const clip_chunk_head &head, std::span<const uint8_t> chunk)
{
    frame_writer &w = writer();
    if (head.continuation == 0) {
        give_up_frame(w);
        if (head.frame.length <= 0 || head.frame.length > CLIP_FRAME_MAX || !start_frame(w, head.frame))
            return;
    }
    if (!w.assembling)
        return;
    const size_t length = static_cast<size_t>(w.assembling->descriptor.length);
    const size_t taken = std::min(chunk.size(), length - w.filled);
    if (taken)
        std::memcpy(reinterpret_cast<uint8_t *>(w.assembling + 1) + w.filled, chunk.data(), taken);
    w.filled += taken;
    if (w.filled == length)
        finish_frame(w);
}

void clip_writer_abort()
{
    frame_writer &w = writer();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.running = false;
    }
    w.changed.notify_all();
}

void clip_writer_stop()
{
    frame_writer &w = writer();
    // A frame still being assembled never completes now.
    give_up_frame(w);
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.stop_requested = true;
    }
    w.changed.notify_all();
    if (w.thread_made)
        pthread_join(w.thread, nullptr);
    w.thread_made = false;
    w.ring.reset();
}
