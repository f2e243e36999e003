// Messaging with the core daemon over its local socket.
//
// One connection per message: kx_sock_init connects and registers the reply
// callback, kx_sock_send_msg hands one framed message over, replies arrive on
// the same connection and are delivered to the callback on a thread of this
// layer, and kx_sock_uninit closes the connection and joins that thread, so
// no callback runs after it returns.  The frame format is in docs/wire-format.md.
#pragma once

#include <cstddef>
#include <cstdint>

// The 16-byte header in front of every frame, four little-endian words.
struct kx_msg_header {
    uint32_t sender;   // sender id; 1 for nvrcgi
    uint32_t type;     // a request's message id, or a reply's type (id + 5000)
    uint32_t sequence; // counts the frames a sender sent on its connection
    uint32_t length;   // payload bytes that follow the header
};
static_assert(sizeof(kx_msg_header) == 16);
static_assert(offsetof(kx_msg_header, type) == 4);
static_assert(offsetof(kx_msg_header, length) == 12);

// Largest payload a frame may carry; a longer one is a protocol error.
inline constexpr uint32_t KX_MAX_PAYLOAD = 16u << 20;

// unused: never read; header: the reply's header; payload: header->length bytes.
using kx_reply_callback = void (*)(void *unused, const kx_msg_header *header, const void *payload);

// Connects to the socket at path (a device path, resolved under NVR_ROOT on a
// host build) and registers the callback; a connection still open is closed
// first.  flags: none are defined, pass 0; retries: connection attempts made
// here.  Returns 0, or -1 when the daemon cannot be reached (sends then fail
// and may be retried).  The payload handed to the callback is never null,
// also for an empty reply, and is aligned for any record.
int kx_sock_init(kx_reply_callback callback, int flags, int retries, const char *path);
// Hands one message over: 0 when sent, non-zero when it should be tried
// again.  Without a connection (the daemon was not up, or hung up) it first
// tries to connect, so a daemon that starts late is found.
int kx_sock_send_msg(uint32_t sender, uint32_t type, const void *payload, uint32_t length);
// Closes the connection; no callback runs after it returns (called from a
// callback, the callback running is the last one).
void kx_sock_uninit();
