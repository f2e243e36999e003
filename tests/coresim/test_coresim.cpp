// coresim as tests meet it: a raw client on its socket sends frames and
// reads the replies synchronously.
#include "coresim_runner.h"
#include "harness.h"
#include "kxframe.h"
#include "paths.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing_nvr;
using bytes = std::vector<uint8_t>;

namespace {

// A reply's header type plus its payload. The defaulted == lets EXPECT_EQ compare a
// std::optional<Frame> from reply() with a wanted Frame.
struct Frame {
    uint32_t type;
    bytes payload;
    bool operator==(const Frame &) const = default;
};

// Lets gtest print mismatching frames. Bytes are widened to int so a uint8_t prints as a number,
// not as a character.
std::ostream &operator<<(std::ostream &os, const Frame &f)
{
    os << "{" << f.type << ":";
    for (uint8_t b : f.payload)
        os << " " << int(b);
    return os << "}";
}

// One stream connection to coresim's Unix socket, used synchronously: send a frame, then read
// replies in order.
class Client {
public:
    explicit Client(const TempRoot &root)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = root.at(PATH_DAEMON_SOCKET);
        // Copies at most one byte less than sun_path, so the zero left by addr{} keeps the path
        // NUL-terminated even if it is long.
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        // The constructor keeps the connect result instead of failing, so each test checks
        // connected() itself.
        connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~Client() { close(fd_); }

    bool connected() const { return connected_; }
    // The sequence is incremented before use, so the first frame on a connection carries 1. The 1
    // before id is what the log test later reads back as sender 1.
    bool send(uint32_t id, const bytes &payload = {}) { return kx_write_frame(fd_, 1, id, ++sequence_, payload) == 0; }
    // The next reply frame, or none within timeout_ms.
    std::optional<Frame> reply(int timeout_ms = 5000)
    {
        // Waits up to timeout_ms for data. A timeout, a poll error or a failed frame read all give
        // nullopt, so a missing reply compares unequal to any wanted Frame.
        pollfd p{fd_, POLLIN, 0};
        kx_msg_header header;
        Frame f;
        if (poll(&p, 1, timeout_ms) != 1 || kx_read_frame(fd_, &header, &f.payload) != 0)
            return std::nullopt;
        f.type = header.type;
        return f;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    uint32_t sequence_ = 0;
};

std::string socket_path(const TempRoot &root)
{
    return root.at(PATH_DAEMON_SOCKET);
}

} // namespace

// Without a "type", a reply's type is the request id plus 5000, e.g. 100 gives 5100. For 101, i32
// -2 gives fe ff ff ff, u16 513 gives 01 02 (little-endian), "ab" padded to width 4 gives a b 0 0,
// zero 2 gives 0 0, i64 -1 gives eight ff, u8 255 one ff, and then aa: 22 bytes.
TEST(CoreSim, ScriptRepliesAsWritten)
{
    TempRoot root;
    CoreSim sim(root, R"({
        "100": {"replies": [{"hex": "01 02 ff"}]},
        "101": {"replies": [{"fields": [{"i32": -2}, {"u16": 513}, {"text": "ab", "width": 4},
                                        {"zero": 2}, {"i64": -1}, {"u8": 255}, {"hex": "aa"}]}]},
        "102": {"replies": [{"fields": [{"text": "hi"}, {"text": "abcd", "width": 4}]}]},
        "103": {"replies": [{"type": 7, "hex": "01"}, {"hex": ""}, {"hex": "02", "repeat": 2}]}
    })");
    ASSERT_TRUE(sim.ready());
    struct Case {
        uint32_t id;
        std::vector<Frame> want;
    } cases[] = {
        {100, {{5100, {1, 2, 0xff}}}},
        {101, {{5101, {0xfe, 0xff, 0xff, 0xff, 1, 2, 'a', 'b', 0, 0, 0, 0,
                       0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xaa}}}},
        // A text without width carries its NUL; one as long as its width has none.
        {102, {{5102, {'h', 'i', 0, 'a', 'b', 'c', 'd'}}}},
        {103, {{7, {1}}, {5103, {}}, {5103, {2}}, {5103, {2}}}},
    };
    Client client(root);
    ASSERT_TRUE(client.connected());
    // All wanted frames for one id are read before the next send, so a missing or extra frame
    // shows up under the id that caused it. In case 103, "repeat": 2 yields two identical frames,
    // and "hex": "" an empty payload.
    for (const Case &c : cases) {
        ASSERT_TRUE(client.send(c.id));
        for (const Frame &want : c.want)
            EXPECT_EQ(client.reply(), want) << "id " << c.id;
    }
}

TEST(CoreSim, SilenceAndDelay)
{
    TempRoot root;
    CoreSim sim(root, R"({
        "200": {"delay_ms": 300, "replies": [{"hex": "01"}]},
        "201": {"silent": true, "replies": [{"hex": "01"}]}
    })");
    ASSERT_TRUE(sim.ready());
    Client client(root);
    // Replies come in order on a connection: were 201 or the unscripted 999
    // answered, that answer would come before the one to 200.
    ASSERT_TRUE(client.send(201));
    ASSERT_TRUE(client.send(999));
    // The clock starts just before 200 is sent, so the elapsed time covers its 300 ms delay_ms and
    // nothing before it.
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.send(200));
    EXPECT_EQ(client.reply(), (Frame{5200, {1}}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST(CoreSim, LogsEveryMessageAsOneLine)
{
    TempRoot root;
    CoreSim sim(root, "{}");
    ASSERT_TRUE(sim.ready());
    Client first(root), second(root);
    ASSERT_TRUE(first.send(5, {1, 2, 3}));
    // Waiting until the first message is logged before the second client sends fixes the log
    // order.
    ASSERT_EQ(sim.wait_messages(1).size(), 1u);
    ASSERT_TRUE(second.send(6));
    auto log = sim.wait_messages(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].id, 5u);
    EXPECT_EQ(log[0].length, 3u);
    EXPECT_EQ(log[0].payload, (bytes{1, 2, 3}));
    EXPECT_EQ(log[0].sender, 1u);
    EXPECT_EQ(log[1].id, 6u);
    EXPECT_EQ(log[1].length, 0u);
    EXPECT_TRUE(log[1].payload.empty());
    // The two clients are logged under different connection numbers, although both use sender 1.
    EXPECT_NE(log[0].connection, log[1].connection);
    // The log file holds one JSON object per line, with the payload as hex text.
    std::string text = read_file(sim.log_path());
    EXPECT_EQ(text.substr(0, text.find('\n')),
              R"({"conn":1,"sender":1,"id":5,"length":3,"payload":"010203"})");
}

TEST(CoreSim, ServesConnectionsAtOnceAndStopsCleanly)
{
    TempRoot root;
    CoreSim sim(root, R"({"300": {"delay_ms": 60000, "replies": [{"hex": "01"}]},
                          "301": {"replies": [{"hex": "02"}]}})");
    ASSERT_TRUE(sim.ready());
    Client slow(root), quick(root);
    ASSERT_TRUE(slow.send(300));
    // Waiting until the slow request is logged makes sure coresim is inside its 60-second delay
    // when the quick one arrives. The quick reply then shows that another connection is served
    // meanwhile.
    ASSERT_EQ(sim.wait_messages(1).size(), 1u);
    ASSERT_TRUE(quick.send(301));
    EXPECT_EQ(quick.reply(), (Frame{5301, {2}}));
    // The minute-long pause is cut short; the socket goes with coresim.
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(file_exists(socket_path(root)));
    // Standard output holds only the ready line that names the socket path.
    EXPECT_EQ(sim.output(), "coresim ready on " + socket_path(root) + "\n");
}

TEST(CoreSim, RecorderAnswersTheStartPageCheck)
{
    struct Case {
        bool auto_login;
        uint8_t want;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case &c : cases) {
        TempRoot root;
        // Each branch of the conditional builds its own CoreSim, one option list with --auto-login
        // and one without.
        CoreSim sim = c.auto_login ? CoreSim(root, {"--recorder", "--auto-login"}) : CoreSim(root, {"--recorder"});
        ASSERT_TRUE(sim.ready());
        Client client(root);
        // Because 1000 gets no reply, the first frame read must be the answer to 3504.
        ASSERT_TRUE(client.send(1000)); // not a recorder answer: silence
        ASSERT_TRUE(client.send(3504, bytes(256)));
        // The answer type is 3504 plus 5000. Its first byte is 1 without --auto-login and 0 with
        // it.
        EXPECT_EQ(client.reply(), (Frame{8504, {c.want, 0, 0, 0}})) << "auto login " << c.auto_login;
        // Both messages are logged, including the unanswered 1000.
        EXPECT_EQ(sim.wait_messages(2).size(), 2u);
    }
}

TEST(CoreSim, RefusesBadScriptsAndCommandLines)
{
    TempRoot root;
    const std::string script = root.at("/tmp/bad.json");
    const char *bad_scripts[] = {
        "not json",
        "[]",
        R"({"x": {}})",
        R"({"1": {"reply": []}})",
        R"({"1": {"replies": [{"hex": "abc"}]}})",
        R"({"1": {"replies": [{"hex": "01", "fields": []}]}})",
        R"({"1": {"replies": [{"fields": [{"i8": 200}]}]}})",
        R"({"1": {"replies": [{"fields": [{"text": "abcde", "width": 4}]}]}})",
        R"({"1": {"replies": [{"fields": [{"i32": 1, "u8": 2}]}]}})",
        R"({"1": {"replies": [{"repeat": 0}]}})",
    };
    // Every bad script must make coresim exit 1, write an error starting with "coresim: " and
    // print nothing on standard output.
    for (const char *bad : bad_scripts) {
        write_file(script, bad);
        ProcResult r = run_process({bin_path("coresim"), "--script", script}, {root.env()}, {}, 10000);
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.err.find("coresim: "), std::string::npos) << bad;
        EXPECT_TRUE(r.out.empty()) << bad;
    }
    // None of the failed starts leaves a socket behind.
    EXPECT_FALSE(file_exists(socket_path(root)));

    struct Case {
        std::vector<std::string> args;
        int status;
    } lines[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"--script", script, "--recorder"}, 2},
        {{"--script", script, "--auto-login"}, 2},
        {{"--log"}, 2},
    };
    // Only --help exits 0, and its output must mention --recorder. A missing script, --recorder or
    // --auto-login combined with --script, and --log without a value all exit 2.
    for (const Case &c : lines) {
        std::vector<std::string> argv{bin_path("coresim")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProcResult r = run_process(argv, {root.env()}, {}, 10000);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
        if (c.status == 0) {
            EXPECT_NE(r.out.find("--recorder"), std::string::npos);
        }
    }
}
