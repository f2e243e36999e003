// Snapshot settings and schedules applied to lists of channels ("/6174" to
// "/6177") and snapshots started and stopped on demand ("/6178").
#include "events_test.h"

#include "records/snapshot.h"

using namespace testing_nvr;

namespace {

// One span on day 1. The checks read it back as the first span of day 1.
const std::string SCHEDULE = week_with(1, R"(["06:00", "07:00", 1])");

// The channels of a list block, in order.
std::vector<int32_t> listed(const channel_list_msg &list)
{
    // The count is clamped to 0..MAX_CHANNELS, so a bad count cannot read past the array.
    return {list.channels, list.channels + std::clamp(list.count, 0, MAX_CHANNELS)};
}

// The "cnt" and "chnid" of a list of n entries: channel i % 64 each.
std::string long_list(int n)
{
    std::string list = R"("cnt": )" + std::to_string(n) + R"(, "chnid": [)";
    for (int i = 0; i < n; ++i)
        list += (i ? ", " : "") + std::to_string(i % MAX_CHANNELS);
    return list + "]";
}

// Each post gets a fresh daemon and must answer OK and send exactly one message of `id`. The
// payload must be the full block size. An empty block is returned if no message came.
channel_list_msg posted_list(const std::string &path, const std::string &body, uint32_t id)
{
    CoreSim sim(EventsTest::root(), "{}");
    EXPECT_TRUE(sim.ready());
    EXPECT_EQ(EventsTest::post(path, body).out, TEXT_OK) << body;
    const auto log = sim.wait_messages(1);
    EXPECT_EQ(ids_of(log), std::vector<uint32_t>{id}) << body;
    EXPECT_EQ(log.empty() ? 0 : log[0].payload.size(), sizeof(channel_list_msg)) << body;
    return log.empty() ? channel_list_msg{} : payload_as<channel_list_msg>(log[0]);
}

} // namespace

TEST_F(EventsTest, SnapshotListsKeepRequestOrderUpToTheirBlock)
{
    // A count of 0 lists and stores nothing. In the second case, 64 and -1 are dropped, as is the
    // string "3", and the duplicate 9 stays; count 9 stops at the array's six entries, and
    // channels 9 and 2 are stored. For 70 entries the block holds the first 64 (0..63), and every
    // channel is stored.
    struct Case {
        const char *what;
        std::string list;
        std::vector<int32_t> channels;
        uint64_t stored;
    } cases[] = {
        {"none", R"("cnt": 0, "chnid": [3])", {}, 0},
        {"twice, foreign and past the array", R"("cnt": 9, "chnid": [9, 64, -1, "3", 2, 9])", {9, 2, 9},
         (1u << 9) | (1u << 2)},
        {"70 entries", long_list(70), {}, ~uint64_t{0}},
    };
    for (int i = 0; i < MAX_CHANNELS; ++i)
        cases[2].channels.push_back(i);
    for (const Case &c : cases) {
        // SetUp runs again, so each case starts from the fixture's state.
        SetUp();
        const channel_list_msg schedules = posted_list("/6175", R"({"schedule": )" + SCHEDULE + ", " + c.list + "}",
                                                       MSG_SNAPSHOT_SCHEDULES_CHANGED);
        EXPECT_EQ(listed(schedules), c.channels) << c.what;
        const channel_list_msg settings =
            posted_list("/6177", R"({"resolution": 4, "quality": 2, "interval": 5, "interval_unit": 1,)"
                                 R"( "expiration_date": 30, )" + c.list + "}",
                        MSG_SNAPSHOTS_CHANGED);
        EXPECT_EQ(listed(settings), c.channels) << c.what;
        // Listed channels get the day 1 span and expiration 30. Every other channel reads an empty
        // span and 0.
        for (int ch = 0; ch < MAX_CHANNELS; ++ch) {
            const bool on = (c.stored >> ch) & 1u;
            snapshot_schedule s;
            read_snapshot_schedule(PATH_CONFIG_DB, ch, &s);
            EXPECT_EQ(first_span(s.schedule, 1), on ? R"({"startTime":"06:00","endTime":"07:00","actionType":1})"
                                                    : R"({"startTime":"","endTime":"","actionType":0})")
                << c.what << " channel " << ch;
            snapshot_record r;
            read_snapshot(PATH_CONFIG_DB, ch, &r);
            EXPECT_EQ(r.expiration_date, on ? 30 : 0) << c.what << " channel " << ch;
        }
    }
    // Channel 63 was saved by the 70-entry case. The "/6176" and "/6174" reads take the channel as
    // the query.
    EXPECT_EQ(get("/6176", "63").out,
              std::string(JSON_HEADER) +
                  R"({"resolution":4,"quality":2,"interval":5,"interval_unit":1,"expiration_date":30})");
    EXPECT_EQ(get("/6174", "63").out.find(R"({"startTime":"06:00","endTime":"07:00","actionType":1})") !=
                  std::string::npos,
              true);
    // An empty query, or a post body that is not JSON, gets the text error.
    EXPECT_EQ(get("/6174", "").out, TEXT_CGI_ERROR);
    EXPECT_EQ(get("/6176", "").out, TEXT_CGI_ERROR);
    EXPECT_EQ(post("/6175", "x").out, TEXT_CGI_ERROR);
    EXPECT_EQ(post("/6177", "x").out, TEXT_CGI_ERROR);
}

TEST_F(EventsTest, SnapshotSwitchSendsTheBlocksAsked)
{
    struct Case {
        const char *what;
        std::string body;
        // A snapshot list sends action 1 and a stop list action 0. The snapshot block comes first.
        std::vector<std::pair<int32_t, std::vector<int>>> blocks; // action and flagged channels
    } cases[] = {
        {"both counts 0", R"({"snapshotCnt": 0, "snapshotChnId": [1], "stopCnt": 0, "stopChnId": [2]})", {}},
        {"counts beyond the arrays", R"({"snapshotCnt": 5, "snapshotChnId": [1, 63], "stopCnt": 1000000,)"
                                     R"( "stopChnId": [2, 64]})",
         {{1, {1, 63}}, {0, {2}}}},
        {"stop only", R"({"stopCnt": 1, "stopChnId": [0, 5]})", {{0, {0}}}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6178", c.body).out, TEXT_OK) << c.what;
        const auto log = sent(sim, c.blocks.size());
        // Waits up to 200 for one message more than expected, to show that no extra block follows.
        EXPECT_EQ(sim.wait_messages(c.blocks.size() + 1, 200).size(), c.blocks.size()) << c.what;
        ASSERT_EQ(log.size(), c.blocks.size()) << c.what;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            snapshot_switch want{};
            want.action = c.blocks[i].first;
            for (int ch : c.blocks[i].second)
                want.flags[ch] = 1;
            EXPECT_EQ(log[i].id, MSG_SNAPSHOT_SWITCH) << c.what;
            // Compares the whole block, so every unflagged channel must be 0.
            EXPECT_EQ(bytes_of(log[i]), bytes_of(want)) << c.what << " #" << i;
        }
    }
    EXPECT_EQ(post("/6178", "x").out, TEXT_CGI_ERROR);
}
