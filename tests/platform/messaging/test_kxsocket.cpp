// The client side of the daemon socket: frames on the wire, delivery of
// replies, connecting late, and frames that cannot be trusted.
#include "coresim_runner.h"
#include "harness.h"
#include "kxsocket.h"
#include "paths.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace testing_nvr;
using bytes = std::vector<uint8_t>;

namespace {

// Every test in the binary shares the process-wide root, where the daemon socket path is resolved.
const TempRoot &root()
{
    return process_root();
}
// Binding this reference at namespace scope creates the root during static initialisation, before
// any test runs.
[[maybe_unused]] const TempRoot &root_before_first_use = root();

// One callback invocation, with the thread it ran on, so tests can check both order and thread.
struct Delivered {
    uint32_t type;
    bytes payload;
    std::thread::id thread;
};
std::mutex delivered_lock;
// Callbacks push here from the client's own thread while the test thread reads, so every access
// goes through delivered_lock.
std::vector<Delivered> delivered;

void record_reply(void *, const kx_msg_header *header, const void *payload)
{
    const uint8_t *p = static_cast<const uint8_t *>(payload);
    std::lock_guard<std::mutex> hold(delivered_lock);
    delivered.push_back({header->type, bytes(p, p + header->length), std::this_thread::get_id()});
}

std::vector<Delivered> take_delivered()
{
    std::lock_guard<std::mutex> hold(delivered_lock);
    // exchange hands back the list and empties it, so the next wait or test starts from nothing.
    return std::exchange(delivered, {});
}

// Waits (a bounded while) until count replies were delivered.
std::vector<Delivered> wait_delivered(size_t count)
{
    // The wait gives up after 10 s and returns what it has, so a missing reply fails the size
    // check instead of hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> hold(delivered_lock);
            if (delivered.size() >= count)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return take_delivered();
}

void put_le32(bytes *out, uint32_t v)
{
    // Lowest byte first: the expected frames are little-endian whatever the host's byte order.
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// length is a separate argument, so a frame can claim a length that differs from the payload it
// carries.
bytes frame(uint32_t sender, uint32_t type, uint32_t sequence, uint32_t length, const bytes &payload)
{
    bytes out;
    for (uint32_t word : {sender, type, sequence, length})
        put_le32(&out, word);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A daemon that writes whatever bytes a test gives it, to feed the client
// frames that coresim never sends.
class RawDaemon {
public:
    RawDaemon()
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // copy stops one byte short of sun_path's end, and the zero-initialised addr keeps the
        // path terminated.
        root().at(PATH_DAEMON_SOCKET).copy(addr.sun_path, sizeof addr.sun_path - 1);
        listen_fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(listen_fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(listen_fd_, 4);
    }
    ~RawDaemon()
    {
        close(fd_);
        close(listen_fd_);
        unlink(root().at(PATH_DAEMON_SOCKET).c_str());
    }

    bool accept_client()
    {
        // Blocks until a client connects, so it has to follow a successful kx_sock_init.
        fd_ = accept(listen_fd_, nullptr, nullptr);
        return fd_ >= 0;
    }
    // One whole frame as it came on the wire.
    bytes read_frame()
    {
        bytes raw(16);
        if (!read_exact(raw.data(), 16))
            return {};
        uint32_t length;
        // The payload length is the fourth header word, at offset 12.
        std::memcpy(&length, raw.data() + 12, 4);
        raw.resize(16 + length);
        // A short read yields an empty vector, which never equals an expected frame.
        return read_exact(raw.data() + 16, length) ? raw : bytes{};
    }
    void write_raw(const bytes &b) { ASSERT_EQ(write(fd_, b.data(), b.size()), ssize_t(b.size())); }
    // Shutting down only the write side gives the client end-of-file in the middle of a frame
    // while the test can still see it hang up.
    void end_writing() { shutdown(fd_, SHUT_WR); }
    // True when the client closed its end within a few seconds.
    bool client_hung_up()
    {
        pollfd p{fd_, POLLIN, 0};
        char c;
        // recv returns 0 only on an orderly close by the client; incoming data or a 5 s timeout
        // both count as 'not hung up'.
        return poll(&p, 1, 5000) == 1 && recv(fd_, &c, 1, 0) == 0;
    }

private:
    bool read_exact(uint8_t *to, size_t size)
    {
        for (size_t got = 0; got < size;) {
            // recv may return fewer bytes than asked for, so it loops; 0 (peer closed) or an error
            // fails the whole read.
            ssize_t n = recv(fd_, to + got, size - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    int listen_fd_ = -1;
    int fd_ = -1;
};

} // namespace

TEST(KxSocket, FramesCarryFourLittleEndianWords)
{
    RawDaemon daemon;
    ASSERT_EQ(kx_sock_init(record_reply, 0, 3, PATH_DAEMON_SOCKET), 0);
    ASSERT_TRUE(daemon.accept_client());
    EXPECT_EQ(kx_sock_send_msg(1, 3504, "abc", 3), 0);
    EXPECT_EQ(kx_sock_send_msg(1, 1000, nullptr, 0), 0);
    // The third header word counts the sends: 1 for the first message, 2 for the second.
    EXPECT_EQ(daemon.read_frame(), frame(1, 3504, 1, 3, {'a', 'b', 'c'}));
    EXPECT_EQ(daemon.read_frame(), frame(1, 1000, 2, 0, {}));
    // A length one past KX_MAX_PAYLOAD is refused before anything is written, so the null payload
    // pointer is never read.
    EXPECT_NE(kx_sock_send_msg(1, 1000, nullptr, KX_MAX_PAYLOAD + 1), 0);
    kx_sock_uninit();
    EXPECT_NE(kx_sock_send_msg(1, 1000, nullptr, 0), 0); // no longer initialised
}

TEST(KxSocket, RepliesArriveInOrderOnTheLayersThread)
{
    // The daemon answers the one request with four replies, one of them with an empty payload.
    CoreSim sim(root(), R"({"1173": {"replies": [
        {"fields": [{"i32": 1}]}, {"fields": [{"i32": 2}]}, {"hex": ""}, {"fields": [{"i32": 3}]}]}})");
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(kx_sock_init(record_reply, 0, 3, PATH_DAEMON_SOCKET), 0);
    ASSERT_EQ(kx_sock_send_msg(1, 1173, nullptr, 0), 0);
    auto got = wait_delivered(4);
    kx_sock_uninit();
    ASSERT_EQ(got.size(), 4u);
    const bytes want[] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {}, {3, 0, 0, 0}};
    for (size_t i = 0; i < got.size(); ++i) {
        // Each reply carries type 6173, not the request's 1173, and the empty one is delivered
        // too, in script order.
        EXPECT_EQ(got[i].type, 6173u);
        EXPECT_EQ(got[i].payload, want[i]) << "frame " << i;
        EXPECT_NE(got[i].thread, std::this_thread::get_id());
    }
}

TEST(KxSocket, NoCallbackRunsAfterUninit)
{
    CoreSim sim(root(), R"({"3201": {"delay_ms": 200, "replies": [{"hex": "01"}]}})");
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(kx_sock_init(record_reply, 0, 3, PATH_DAEMON_SOCKET), 0);
    ASSERT_EQ(kx_sock_send_msg(1, 3201, nullptr, 0), 0);
    // Waiting until the daemon holds the message makes uninit happen while its 200 ms-delayed
    // reply is still pending.
    ASSERT_EQ(sim.wait_messages(1).size(), 1u);
    kx_sock_uninit();
    // 400 ms lets the reply's delay pass, so an empty list shows it was dropped, not merely late.
    std::this_thread::sleep_for(std::chrono::milliseconds(400)); // past the reply's delay
    EXPECT_TRUE(take_delivered().empty());
}

TEST(KxSocket, FindsADaemonThatStartsLateOrRestarts)
{
    // Init fails without a daemon, yet the send at 480 succeeds with no second init: the client
    // connects when it sends.
    EXPECT_EQ(kx_sock_init(record_reply, 0, 3, PATH_DAEMON_SOCKET), -1);
    EXPECT_NE(kx_sock_send_msg(1, 1201, nullptr, 0), 0);
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(kx_sock_send_msg(1, 1201, nullptr, 0), 0);
        EXPECT_EQ(sim.wait_messages(1).size(), 1u);
    }
    CoreSim restarted(root(), "{}");
    ASSERT_TRUE(restarted.ready());
    // The old connection is gone; a send that meets it fails, the next
    // connects anew (as the caller's retry would).
    int failed = 1;
    for (int attempt = 0; attempt < 3 && failed; ++attempt)
        failed = kx_sock_send_msg(1, 1202, nullptr, 0);
    EXPECT_EQ(failed, 0);
    auto log = restarted.wait_messages(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, 1202u);
    kx_sock_uninit();
}

TEST(KxSocket, UntrustworthyFramesEndTheConnection)
{
    const bytes good = frame(0, 8504, 1, 4, {1, 0, 0, 0});
    struct Case {
        const char *name;
        bytes tail;     // sent after one good frame
        bool end_write; // the daemon then stops writing
    } cases[] = {
        {"payload over the limit", frame(0, 8504, 2, KX_MAX_PAYLOAD + 1, {}), false},
        {"payload cut short", frame(0, 8504, 2, 100, bytes(10)), true},
        {"header cut short", bytes(7, 0xff), true},
    };
    for (const Case &c : cases) {
        RawDaemon daemon;
        ASSERT_EQ(kx_sock_init(record_reply, 0, 3, PATH_DAEMON_SOCKET), 0);
        ASSERT_TRUE(daemon.accept_client());
        bytes out = good;
        out.insert(out.end(), c.tail.begin(), c.tail.end());
        daemon.write_raw(out);
        // The over-limit case leaves the socket open, so the client must hang up on the header
        // alone; the cut-short cases depend on the end-of-file.
        if (c.end_write)
            daemon.end_writing();
        // The client hangs up by itself, having delivered the good frame only.
        EXPECT_TRUE(daemon.client_hung_up()) << c.name;
        kx_sock_uninit();
        auto got = take_delivered();
        // Only the good frame that came first reaches the callback, whatever follows it.
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].payload, (bytes{1, 0, 0, 0})) << c.name;
    }
}
