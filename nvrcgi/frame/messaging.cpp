#include "messaging.h"

#include "paths.h"
#include "time_scale.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

std::atomic<int32_t> reply_received{0};

namespace {

using std::chrono::milliseconds;

constexpr uint32_t SENDER_CGI = 1;
constexpr int SEND_ATTEMPTS = 3000;
constexpr milliseconds SEND_PAUSE{10};
constexpr milliseconds POLL_PERIOD{40};
constexpr int CONNECT_RETRIES = 3;

// Questions the daemon needs long to answer (searches, disk work, device
// scans) may be waited for longer than the usual 40 s.
struct poll_limit {
    int32_t msg_id;
    int polls;
};
constexpr poll_limit POLL_LIMITS[] = {
    {3230, 15000}, {3350, 15000}, {3434, 15000}, {3494, 15000}, {3495, 15000},
    {1701, 6000}, {1713, 6000}, {1716, 6000}, {3200, 6000}, {3201, 6000},
    {3202, 6000}, {3203, 6000}, {3204, 6000}, {3205, 6000}, {3227, 6000},
    {3402, 6000}, {3409, 6000}, {3420, 6000}, {3440, 6000},
    {1153, 3000}, {1171, 3000}, {3102, 3000}, {3104, 3000}, {3263, 3000},
    {3360, 3000}, {3365, 3000}, {3401, 3000},
    {3700, 1500}, {3702, 1500},
};
constexpr int DEFAULT_POLL_LIMIT = 1000;

// The module callback of the message in flight.  The messaging layer calls
// deliver_reply instead, which passes the reply on and then wakes the
// waiting handler, so an answer ends the wait at once instead of at the end
// of a 40 ms poll.
std::atomic<kx_reply_callback> module_callback{nullptr};

struct WakeSignal {
    std::mutex lock;
    std::condition_variable wake;
};

// Made at the first message rather than at start: most requests never talk
// to the daemon, and each start-up constructor costs every request.
WakeSignal &wake_signal()
{
    static WakeSignal signal;
    return signal;
}

void deliver_reply(void *unused, const kx_msg_header *header, const void *payload)
{
    if (kx_reply_callback callback = module_callback.load())
        callback(unused, header, payload);
    // Taking the lock orders this wake-up after the waiter's check of the
    // flag, so it cannot be lost between the check and the wait.
    WakeSignal &signal = wake_signal();
    { std::lock_guard<std::mutex> hold(signal.lock); }
    signal.wake.notify_all();
}

void send_with_retry(int32_t msg_id, int32_t length, const void *payload)
{
    for (int attempt = 0; attempt < SEND_ATTEMPTS; ++attempt) {
        int failed = kx_sock_send_msg(SENDER_CGI, static_cast<uint32_t>(msg_id), payload,
                                      static_cast<uint32_t>(length));
        std::this_thread::sleep_for(scaled_pause(SEND_PAUSE));
        if (!failed)
            return;
    }
    // Given up silently: a notice is lost, a question waits out its limit.
}

void wait_for_reply(int32_t msg_id)
{
    const int limit = msg_poll_limit(msg_id);
    WakeSignal &signal = wake_signal();
    std::unique_lock<std::mutex> hold(signal.lock);
    for (int polls = 0; polls < limit && reply_received.load() == 0; ++polls)
        signal.wake.wait_for(hold, scaled_pause(POLL_PERIOD), [] { return reply_received.load() != 0; });
}

} // namespace

std::chrono::nanoseconds scaled_pause(milliseconds pause)
{
    return scaled(pause);
}

int msg_poll_limit(int32_t msg_id)
{
    for (const poll_limit &p : POLL_LIMITS) {
        if (p.msg_id == msg_id)
            return p.polls;
    }
    return DEFAULT_POLL_LIMIT;
}

int cgi_send_msg(kx_reply_callback callback, int32_t msg_id, int32_t length, const void *payload, int no_wait)
{
    if (!callback)
        return -1;
    // A length the socket layer refuses would only be retried for 30 s.
    if (length < 0 || (length > 0 && !payload))
        return -1;
    // Set after init has closed any earlier connection, so that a late
    // reply to an earlier message never reaches this module's callback.
    kx_sock_init(deliver_reply, 0, CONNECT_RETRIES, PATH_DAEMON_SOCKET);
    module_callback = callback;
    reply_received = 0;
    send_with_retry(msg_id, length, payload);
    if (no_wait == 1)
        return 0;
    wait_for_reply(msg_id);
    return 0;
}

void cgi_msg_done()
{
    kx_sock_uninit();
}

void daemon_notify(kx_reply_callback callback, int32_t msg_id, const void *payload, int32_t length)
{
    cgi_send_msg(callback, msg_id, length, payload, 1);
    cgi_msg_done();
}

int32_t daemon_ask(kx_reply_callback callback, int32_t msg_id, const void *payload, int32_t length)
{
    cgi_send_msg(callback, msg_id, length, payload, 0);
    cgi_msg_done();
    return reply_received;
}
