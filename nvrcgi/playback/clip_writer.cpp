#include "clip_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>

#include "messaging.h"

namespace {

using std::chrono::milliseconds;

constexpr size_t QUEUE_LIMIT = 0xA00000; // 10 MiB
constexpr milliseconds IDLE_PAUSE{40};
// 1500 pauses of 40 ms: a minute without a frame ends the writer.
constexpr int IDLE_PASSES = 1500;

struct clip_frame {
    kx_avi_frame descriptor;
    std::unique_ptr<uint8_t[]> data;
};

// What a queued frame holds in memory: its data, its descriptor, and the
// queue's pointer to it, so that empty or tiny frames count too.
size_t queued_size(const clip_frame &f)
{
    return sizeof f + sizeof(std::unique_ptr<clip_frame>) + static_cast<size_t>(f.descriptor.length);
}

struct frame_writer {
    kx_avi *avi = nullptr;
    pthread_t thread{};
    bool thread_made = false;
    std::atomic<bool> running{false};
    std::atomic<bool> stop_requested{false};

    // The queue, under the lock.  changed wakes the writer (a frame came,
    // a stop) and the receive thread (room was made, the writer ended).
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::unique_ptr<clip_frame>> queue;
    size_t queued_bytes = 0;

    // The frame being assembled: the receive thread's alone.
    std::unique_ptr<clip_frame> assembling;
    size_t filled = 0;
};

// Made at the first download: other requests never pay for it.
frame_writer &writer()
{
    static frame_writer w;
    return w;
}

bool write_frame(kx_avi *avi, const clip_frame &f)
{
    return kx_avi_write_fp_ex(avi, &f.descriptor, sizeof f.descriptor) == 0 &&
           kx_avi_write_fp_ex(avi, f.data.get(), static_cast<size_t>(f.descriptor.length)) == 0;
}

void *write_frames(void *)
{
    pthread_setname_np(pthread_self(), "remote_backup");
    frame_writer &w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    int idle = 0;
    while (w.running) {
        if (!w.queue.empty()) {
            std::unique_ptr<clip_frame> f = std::move(w.queue.front());
            w.queue.pop_front();
            w.queued_bytes -= queued_size(*f);
            w.changed.notify_all();
            hold.unlock();
            const bool written = write_frame(w.avi, *f);
            f.reset();
            hold.lock();
            if (!written)
                break;
            idle = 0;
            continue;
        }
        if (w.stop_requested || ++idle > IDLE_PASSES)
            break;
        w.changed.wait_for(hold, scaled_pause(IDLE_PAUSE),
                           [&w] { return !w.queue.empty() || w.stop_requested || !w.running; });
    }
    w.queue.clear();
    w.queued_bytes = 0;
    w.running = false;
    w.changed.notify_all();
    return nullptr;
}

// Waits for room while the writer runs; a frame that no writer will take
// is dropped.
void enqueue(std::unique_ptr<clip_frame> f)
{
    frame_writer &w = writer();
    // The platform's descriptor carries the holder's copy of the data.
    f->descriptor.data = reinterpret_cast<uintptr_t>(f->data.get());
    std::unique_lock<std::mutex> hold(w.lock);
    w.changed.wait(hold, [&w] { return w.queued_bytes < QUEUE_LIMIT || !w.running; });
    if (!w.running)
        return;
    w.queued_bytes += queued_size(*f);
    w.queue.push_back(std::move(f));
    w.changed.notify_all();
}

// A new frame of the descriptor's length, or nullptr when the length is
// out of bounds or the memory is not there.
std::unique_ptr<clip_frame> new_frame(const kx_avi_frame &descriptor)
{
    if (descriptor.length <= 0 || descriptor.length > CLIP_FRAME_MAX)
        return nullptr;
    std::unique_ptr<clip_frame> f(new (std::nothrow) clip_frame{descriptor, nullptr});
    if (f)
        f->data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(descriptor.length)]);
    if (!f || !f->data)
        return nullptr;
    return f;
}

} // namespace

int clip_writer_start(kx_avi *avi)
{
    frame_writer &w = writer();
    w.avi = avi;
    w.queue.clear();
    w.queued_bytes = 0;
    w.assembling.reset();
    w.filled = 0;
    w.stop_requested = false;
    w.running = true;
    w.thread_made = pthread_create(&w.thread, nullptr, write_frames, nullptr) == 0;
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
        w.assembling = new_frame(head.frame);
        w.filled = 0;
    }
    if (!w.assembling)
        return;
    const size_t length = static_cast<size_t>(w.assembling->descriptor.length);
    const size_t taken = std::min(chunk.size(), length - w.filled);
    if (taken)
        std::memcpy(w.assembling->data.get() + w.filled, chunk.data(), taken);
    w.filled += taken;
    if (w.filled == length) {
        enqueue(std::move(w.assembling));
        w.filled = 0;
    }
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
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.stop_requested = true;
    }
    w.changed.notify_all();
    if (w.thread_made)
        pthread_join(w.thread, nullptr);
    w.thread_made = false;
    w.assembling.reset();
    w.filled = 0;
}
