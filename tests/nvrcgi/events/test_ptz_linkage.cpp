// PTZ linkage of events: "/6160" write, "/6161" list, "/6162" delete,
// "/6163" update (move), "/6164" delete a list.
#include "events_test.h"

using namespace testing_nvr;

namespace {

// Posts to "/6161" and returns the "ptzInfo" member as JSON text. If the output does not parse as
// JSON, it returns the raw output instead, so a failed check prints what the handler printed.
std::string listed(int type, int channel)
{
    ProcResult r = ModuleTest::post("/6161", R"({"type": )" + std::to_string(type) + R"(, "chn_id": )" + std::to_string(channel) + "}");
    json_ptr answer = json_answer(r);
    return answer ? member(answer.get(), "ptzInfo") : r.out;
}

// Builds one listed entry in the exact key order and spacing the list prints. The checks compare
// text, so order and spacing matter.
std::string entry(int ptz_channel, int action, int preset, int patrol)
{
    return R"({"acto_ptz_channel":)" + std::to_string(ptz_channel) + R"(,"acto_ptz_type":)" + std::to_string(action) +
           R"(,"acto_ptz_preset":)" + std::to_string(preset) + R"(,"acto_ptz_patrol":)" + std::to_string(patrol) + "}";
}

// Sets preset, patrol and pattern to distinct values, so a listing shows which one an action
// keeps. Action 1 keeps preset 11, action 2 keeps patrol 12, and action 3 lists neither (both 0).
const char *const FULL_ENTRY = R"("acto_ptz_preset": 11, "acto_ptz_patrol": 12, "acto_ptz_pattern": 13)";

} // namespace

TEST_F(EventsTest, LinkageEntriesAreWrittenListedMovedAndDeleted)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // Every write uses event family 1. `extra` is pasted after FULL_ENTRY, so it must begin with a
    // comma.
    auto write = [](const char *path, int channel, int ptz_channel, int action, const std::string &extra = "") {
        return post(path, R"({"type": 1, "chn_id": )" + std::to_string(channel) + R"(, "acto_ptz_channel": )" +
                              std::to_string(ptz_channel) + R"(, "acto_ptz_type": )" + std::to_string(action) + ", " +
                              FULL_ENTRY + extra + "}")
            .out;
    };
    // Only the number of the entry's action is kept.
    EXPECT_EQ(write("/6160", 4, 2, 1), TEXT_OK);
    EXPECT_EQ(write("/6160", 4, 3, 2), TEXT_OK);
    EXPECT_EQ(write("/6160", 4, 64, 3), TEXT_OK);
    // Entries list in write order. PTZ channel 64 is accepted: the refusal test shows 0 and 65 are
    // refused.
    EXPECT_EQ(listed(1, 4), "[" + entry(2, 1, 11, 0) + "," + entry(3, 2, 0, 12) + "," + entry(64, 3, 0, 0) + "]");
    // One entry per PTZ channel: a second write replaces it in place.
    EXPECT_EQ(write("/6160", 4, 2, 2), TEXT_OK);
    // The rewrite of PTZ channel 2 keeps its first place. Its new action 2 now shows patrol 12 and
    // drops preset 11.
    EXPECT_EQ(listed(1, 4), "[" + entry(2, 2, 0, 12) + "," + entry(3, 2, 0, 12) + "," + entry(64, 3, 0, 0) + "]");
    EXPECT_EQ(listed(2, 4), "[]"); // each event family has its own lists

    // Moved from event channel 4 to 6.
    EXPECT_EQ(write("/6163", 6, 3, 1, R"(, "old_chn_id": 4)"), TEXT_OK);
    EXPECT_EQ(listed(1, 4), "[" + entry(2, 2, 0, 12) + "," + entry(64, 3, 0, 0) + "]");
    EXPECT_EQ(listed(1, 6), "[" + entry(3, 1, 11, 0) + "]");

    // Deletion picks the entry by its PTZ channel within the event channel.
    EXPECT_EQ(post("/6162", R"({"type": 1, "chn_id": 4, "acto_ptz_channel": 64})").out, TEXT_OK);
    EXPECT_EQ(listed(1, 4), "[" + entry(2, 2, 0, 12) + "]");
    EXPECT_EQ(write("/6160", 4, 5, 1), TEXT_OK);
    // PTZ channels 5 and 2 exist and 9 does not. A missing channel in the list does not make the
    // request fail.
    EXPECT_EQ(post("/6164", R"({"type": 1, "chn_id": 4, "ptzChannel": [5, 9, 2]})").out, TEXT_OK);
    EXPECT_EQ(listed(1, 4), "[]");
    // Clearing event channel 4 leaves channel 6's moved entry alone.
    EXPECT_EQ(listed(1, 6), "[" + entry(3, 1, 11, 0) + "]");
    // None of these linkage requests sends anything to the core daemon.
    EXPECT_TRUE(sim.messages().empty());
}

TEST_F(EventsTest, LinkageListSkipsUnusedEntriesAndHolds64)
{
    // A list as another writer may leave it: an unused entry among used ones.
    ASSERT_EQ(listed(1, 1), "[]");
    // Writes one entry through the store API first, so row 1 exists for the SQL below to
    // overwrite.
    ptz_linkage first{1, 7, 0, PTZ_ACTION_PRESET, 1, 0, 0};
    ASSERT_EQ(write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_MOTION, &first), 0);
    ASSERT_TRUE(sql_exec(db_file(), R"(UPDATE ptz_linkage_motion SET entries = '[)"
                                    R"({"chn_id":1,"acto_ptz_channel":4,"acto_ptz_type":1,"acto_ptz_preset":2},)"
                                    R"({"chn_id":1,"acto_ptz_channel":0,"acto_ptz_type":1,"acto_ptz_preset":3},)"
                                    R"({"chn_id":1,"acto_ptz_channel":5,"acto_ptz_type":3,"acto_ptz_pattern":9}]')"
                                    R"( WHERE id = 1)"));
    EXPECT_EQ(listed(1, 1), "[" + entry(4, 1, 2, 0) + "," + entry(5, 3, 0, 0) + "]");

    // Fills event channel 2 to the limit. Each preset equals its PTZ channel, so entries[63]
    // having preset 64 shows that the order was kept.
    for (int32_t ptz_channel = 1; ptz_channel <= PTZ_LINKAGE_ENTRIES; ++ptz_channel) {
        ptz_linkage e{2, ptz_channel, 0, PTZ_ACTION_PRESET, ptz_channel, 0, 0};
        ASSERT_EQ(write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_MOTION, &e), 0) << ptz_channel;
    }
    ptz_linkage more{2, 65, 0, PTZ_ACTION_PRESET, 1, 0, 0};
    // With the list full, a 65th PTZ channel is refused with -1.
    EXPECT_EQ(write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_MOTION, &more), -1);
    // The buffer is exactly the limit in size, and count reports how many entries were read.
    ptz_linkage entries[PTZ_LINKAGE_ENTRIES];
    int count = 0;
    ASSERT_EQ(read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_MOTION, 2, entries, &count), 0);
    EXPECT_EQ(count, PTZ_LINKAGE_ENTRIES);
    EXPECT_EQ(entries[63].acto_ptz_preset, 64);
}

TEST_F(EventsTest, LinkageRefusesUnknownFamiliesAndChannels)
{
    // Channels -1 and 64 are refused, as are families 5 and 3 and PTZ channels 0, 65 and -1. Each
    // is answered with the CGI error text. A body that is not JSON gets empty output.
    struct Case {
        const char *path;
        const char *body;
        std::string answer;
    } cases[] = {
        {"/6160", R"({"type": 1, "chn_id": -1, "acto_ptz_channel": 2, "acto_ptz_type": 1})", TEXT_CGI_ERROR},
        {"/6160", R"({"type": 1, "chn_id": 64, "acto_ptz_channel": 2, "acto_ptz_type": 1})", TEXT_CGI_ERROR},
        {"/6160", R"({"type": 5, "chn_id": 1, "acto_ptz_channel": 2, "acto_ptz_type": 1})", TEXT_CGI_ERROR},
        {"/6160", R"({"type": 1, "chn_id": 1, "acto_ptz_channel": 0, "acto_ptz_type": 1})", TEXT_CGI_ERROR},
        {"/6160", R"({"type": 1, "chn_id": 1, "acto_ptz_channel": 65, "acto_ptz_type": 1})", TEXT_CGI_ERROR},
        {"/6163", R"({"type": 1, "chn_id": -1, "acto_ptz_channel": 2, "old_chn_id": 1})", TEXT_CGI_ERROR},
        {"/6161", R"({"type": 1, "chn_id": -1})", TEXT_CGI_ERROR},
        {"/6161", R"({"type": 3, "chn_id": 1})", TEXT_CGI_ERROR},
        {"/6162", R"({"type": 1, "chn_id": 1, "acto_ptz_channel": -1})", TEXT_CGI_ERROR},
        {"/6162", R"({"type": 1, "chn_id": -1, "acto_ptz_channel": 2})", TEXT_CGI_ERROR},
        {"/6164", R"({"type": 1, "chn_id": -1, "ptzChannel": [2]})", TEXT_CGI_ERROR},
        {"/6160", "{", ""},
        {"/6161", "", ""},
        {"/6164", "x", ""},
    };
    ASSERT_EQ(post("/6160", R"({"type": 1, "chn_id": 1, "acto_ptz_channel": 2, "acto_ptz_type": 1})").out, TEXT_OK);
    const std::string before = listed(1, 1);
    for (const Case &c : cases)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
    EXPECT_EQ(listed(1, 1), before);
}
