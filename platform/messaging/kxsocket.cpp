#include "kxsocket.h"

#include "kxframe.h"
#include "paths.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// One connection to the daemon.  The descriptor is closed only when both
// the delivery thread and the link are done with it, so a closing link can
// never make the thread read from a reused descriptor number.
struct connection {
    explicit connection(int f) : fd(f) {}
    ~connection() { close(fd); }
    connection(const connection &) = delete;
    connection &operator=(const connection &) = delete;

    const int fd;
    std::atomic<bool> closing{false}; // the link let go: deliver nothing more
    std::atomic<bool> ended{false};   // the delivery thread has finished
};

// A connection taken off the link, to be closed without holding its lock.
struct taken_connection {
    std::shared_ptr<connection> conn;
    std::thread reader;
};

// The one link of this process.  Sends, init and uninit hold the lock; the
// delivery thread never takes it, so a callback may send.
struct link_state {
    std::mutex lock;
    bool initialised = false;
    kx_reply_callback callback = nullptr;
    std::string path;
    std::shared_ptr<connection> conn;
    std::thread reader;
    uint32_t sequence = 0;
};

// Never destroyed: a process may exit with a connection open, and a thread
// object destroyed while still running would abort that exit.
link_state &link()
{
    static link_state *state = new link_state;
    return *state;
}

// A callback always gets a readable payload pointer, even for an empty
// reply; aligned for any record type.
alignas(16) const uint8_t NO_PAYLOAD[16] = {};

void deliver_replies(std::shared_ptr<connection> conn, kx_reply_callback callback)
{
    kx_msg_header header;
    std::vector<uint8_t> payload; // operator new storage: aligned for records
    while (kx_read_frame(conn->fd, &header, &payload) == 0 && !conn->closing) {
        if (callback)
            callback(nullptr, &header, payload.empty() ? NO_PAYLOAD : payload.data());
    }
    // The daemon hung up, sent a frame we cannot trust, or the link let go:
    // the connection is over and the next send makes a new one.
    shutdown(conn->fd, SHUT_RDWR);
    conn->ended = true;
}

int connect_socket(const std::string &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    path.copy(addr.sun_path, path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// With the lock held.
int open_connection(link_state &s)
{
    int fd = connect_socket(s.path);
    if (fd < 0)
        return -1;
    s.conn = std::make_shared<connection>(fd);
    s.sequence = 0;
    s.reader = std::thread(deliver_replies, s.conn, s.callback);
    return 0;
}

// With the lock held.
taken_connection take_connection(link_state &s)
{
    return {std::move(s.conn), std::move(s.reader)};
}

// Without the lock when the thread may still be in a callback (which may
// itself send).  A callback that ends its own connection cannot wait for
// its own thread: that thread is let go and stops after the callback.
void close_connection(taken_connection t)
{
    if (!t.conn)
        return;
    t.conn->closing = true;
    shutdown(t.conn->fd, SHUT_RDWR);
    if (t.reader.joinable()) {
        if (t.reader.get_id() == std::this_thread::get_id())
            t.reader.detach();
        else
            t.reader.join();
    }
}

} // namespace

int kx_sock_init(kx_reply_callback callback, int flags, int retries, const char *path)
{
    (void)flags; // no flags are defined
    if (!path)
        return -1;
    link_state &s = link();
    taken_connection old;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        old = take_connection(s);
        s.initialised = true;
        s.callback = callback;
        s.path = device_path(path);
    }
    close_connection(std::move(old));

    std::lock_guard<std::mutex> hold(s.lock);
    for (int attempt = 0; attempt < std::max(retries, 1); ++attempt) {
        if (open_connection(s) == 0)
            return 0;
    }
    return -1;
}

int kx_sock_send_msg(uint32_t sender, uint32_t type, const void *payload, uint32_t length)
{
    if (length > KX_MAX_PAYLOAD || (length > 0 && !payload))
        return -1;
    link_state &s = link();
    taken_connection failed;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (!s.initialised)
            return -1;
        // The daemon closed the last connection: its thread has finished,
        // so waiting for it here cannot block.
        if (s.conn && s.conn->ended)
            close_connection(take_connection(s));
        if (!s.conn && open_connection(s) != 0)
            return -1;
        std::span<const uint8_t> bytes(static_cast<const uint8_t *>(payload), length);
        if (kx_write_frame(s.conn->fd, sender, type, ++s.sequence, bytes) == 0)
            return 0;
        // Part of the frame may be out: the stream is out of step for good.
        failed = take_connection(s);
    }
    close_connection(std::move(failed));
    return -1;
}

void kx_sock_uninit()
{
    link_state &s = link();
    taken_connection old;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        old = take_connection(s);
        s.initialised = false;
        s.callback = nullptr;
    }
    close_connection(std::move(old));
}
