// One message to the core daemon: send with retry, the bounded wait and the
// reply-received flag.  Pauses run a thousand times faster here, so the 40 s
// and 600 s limits take tens and hundreds of milliseconds; only lower
// bounds and the order of waits are asserted, never how fast a wait ended.
#include "coresim_runner.h"
#include "harness.h"
#include "messaging.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>

using namespace testing_nvr;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

constexpr int TIME_SCALE = 1000;

// The root and the time scale are read once, at the first message.
const TempRoot &root()
{
    static TempRoot r;
    static bool in_env = setenv("NVR_ROOT", r.path().c_str(), 1) == 0 &&
                         setenv("NVR_TIME_SCALE", std::to_string(TIME_SCALE).c_str(), 1) == 0;
    (void)in_env;
    return r;
}
[[maybe_unused]] const TempRoot &root_before_first_use = root();

// A module callback as the modules write them: nothing for an empty reply,
// else print the first word, then raise the flag.
std::mutex printed_lock;
std::string printed;
std::atomic<int> deliveries{0};

void module_reply(void *, const kx_msg_header *header, const void *payload)
{
    ++deliveries;
    if (header->length == 0)
        return;
    int32_t first = 0;
    std::memcpy(&first, payload, std::min<uint32_t>(header->length, sizeof first));
    {
        std::lock_guard<std::mutex> hold(printed_lock);
        printed += std::to_string(first) + ";";
    }
    reply_received = 1;
}

void forget_replies()
{
    std::lock_guard<std::mutex> hold(printed_lock);
    printed.clear();
    deliveries = 0;
}

std::string printed_so_far()
{
    std::lock_guard<std::mutex> hold(printed_lock);
    return printed;
}

// polls of 40 ms, scaled
milliseconds poll_time(int polls)
{
    return milliseconds(polls * 40 / TIME_SCALE);
}

// One waited (or not) message and its closing, timed.
steady_clock::duration timed_send(int32_t id, int no_wait)
{
    auto start = steady_clock::now();
    EXPECT_EQ(cgi_send_msg(module_reply, id, 0, nullptr, no_wait), 0);
    auto took = steady_clock::now() - start;
    cgi_msg_done();
    return took;
}

} // namespace

TEST(CgiMessaging, PollLimitsPerMessageId)
{
    const std::map<int32_t, int> limits = {
        {3230, 15000}, {3494, 15000}, {3495, 15000}, {1701, 6000}, {3201, 6000}, {3440, 6000},
        {1153, 3000},  {3401, 3000},  {3700, 1500},  {3702, 1500}, {1000, 1000}, {3504, 1000},
        {3485, 1000},  {3206, 1000},
    };
    for (auto [id, polls] : limits)
        EXPECT_EQ(msg_poll_limit(id), polls) << id;
}

TEST(CgiMessaging, NoWaitSendHandsTheMessageOver)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(cgi_send_msg(nullptr, 1202, 0, nullptr, 1), -1); // no callback: nothing sent
    const uint8_t payload[] = {1, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(cgi_send_msg(module_reply, 1201, sizeof payload, payload, 1), 0);
    EXPECT_EQ(reply_received, 0);
    cgi_msg_done();
    auto log = sim.wait_messages(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, 1201u);
    EXPECT_EQ(log[0].sender, 1u);
    EXPECT_EQ(log[0].length, sizeof payload);
    EXPECT_EQ(log[0].payload, std::vector<uint8_t>(payload, payload + sizeof payload));
}

TEST(CgiMessaging, NoReplyWaitsOutTheLimitOfItsId)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const int32_t ids[] = {3494, 3700, 1000}; // the longest, a middle and the usual limit
    std::map<int32_t, steady_clock::duration> took;
    for (int32_t id : ids) {
        took[id] = timed_send(id, 0);
        EXPECT_EQ(reply_received, 0) << id;
        EXPECT_GE(took[id], poll_time(msg_poll_limit(id))) << id;
    }
    EXPECT_GT(took[3494], took[1000]);
    EXPECT_EQ(sim.wait_messages(std::size(ids)).size(), std::size(ids)); // each sent once
}

TEST(CgiMessaging, LateReplyEndsTheWait)
{
    CoreSim sim(root(), R"({"3494": {"delay_ms": 100, "replies": [{"fields": [{"i32": 7}]}]}})");
    ASSERT_TRUE(sim.ready());
    forget_replies();
    auto late = timed_send(3494, 0);
    EXPECT_EQ(reply_received, 1);
    EXPECT_EQ(printed_so_far(), "7;"); // printed before the handler went on
    EXPECT_GE(late, milliseconds(100));
    // The same id unanswered waits its whole limit: longer than the late reply.
    auto silent = timed_send(3495, 0);
    EXPECT_LT(late, silent);
}

TEST(CgiMessaging, EmptyReplyLeavesTheFlagAlone)
{
    CoreSim sim(root(), R"({"1000": {"replies": [{"hex": ""}]},
                            "1001": {"replies": [{"hex": ""}, {"fields": [{"i32": 5}]}]}})");
    ASSERT_TRUE(sim.ready());
    struct Case {
        int32_t id;
        int flag;
        int deliveries;
        const char *printed;
    } cases[] = {
        {1000, 0, 1, ""},   // delivered, but no answer: the limit runs out
        {1001, 1, 2, "5;"}, // the answer after it still counts
    };
    for (const Case &c : cases) {
        forget_replies();
        timed_send(c.id, 0);
        EXPECT_EQ(reply_received, c.flag) << c.id;
        EXPECT_EQ(deliveries, c.deliveries) << c.id;
        EXPECT_EQ(printed_so_far(), c.printed) << c.id;
    }
}

TEST(CgiMessaging, UnreachableDaemonStillEndsTheMessage)
{
    // 3000 failed sends of 10 ms each, then the wait, if any, of 1000 polls.
    struct Case {
        int no_wait;
        milliseconds at_least;
    } cases[] = {{1, milliseconds(3000 * 10 / TIME_SCALE)},
                 {0, milliseconds(3000 * 10 / TIME_SCALE) + poll_time(1000)}};
    for (const Case &c : cases) {
        EXPECT_GE(timed_send(1000, c.no_wait), c.at_least) << "no_wait " << c.no_wait;
        EXPECT_EQ(reply_received, 0);
    }
}
