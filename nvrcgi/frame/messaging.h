// Messages to the core daemon.
//
// A handler either notifies the daemon of a change (no wait) or asks it a
// question and waits, polling the reply-received flag, while the messaging
// layer's own thread runs the module's reply callback, which prints the
// answer and then raises the flag.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <type_traits>

#include "kxsocket.h"

// Set by a reply printer after it has answered: 1, or 2 where an endpoint
// tells success (2) from refusal (1), or a daemon result code.  Cleared by
// every cgi_send_msg.
extern std::atomic<int32_t> reply_received;

// Sends one message; waits for a reply unless no_wait is 1.  Returns 0, or
// -1 when no callback is given (nothing is sent).  Whether an answer came
// is seen only in reply_received.
int cgi_send_msg(kx_reply_callback callback, int32_t msg_id, int32_t length, const void *payload, int no_wait);

// How many 40 ms polls a waited message of this id may take.
int msg_poll_limit(int32_t msg_id);

// A pause of the request's waits (the messaging layer's, the clip
// download's): on a host build divided by NVR_TIME_SCALE, so that tests go
// through the 40 s and 600 s limits in milliseconds.
std::chrono::nanoseconds scaled_pause(std::chrono::milliseconds pause);

// Closes the connection after a message; no callback runs after it returns.
void cgi_msg_done();

// One message of a module, with the module's reply callback, and the end of
// the exchange.  daemon_notify does not wait; daemon_ask waits for the reply
// (within the id's limit) and returns reply_received.
void daemon_notify(kx_reply_callback callback, int32_t msg_id, const void *payload, int32_t length);
int32_t daemon_ask(kx_reply_callback callback, int32_t msg_id, const void *payload, int32_t length);

template <typename Record>
void daemon_notify(kx_reply_callback callback, int32_t msg_id, const Record &record)
{
    static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
    daemon_notify(callback, msg_id, &record, sizeof record);
}

template <typename Record>
int32_t daemon_ask(kx_reply_callback callback, int32_t msg_id, const Record &record)
{
    static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
    return daemon_ask(callback, msg_id, &record, sizeof record);
}
