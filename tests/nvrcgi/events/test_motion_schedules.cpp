// Single motion schedules: the writers and the readers by channel number.
#include "events_test.h"

using namespace testing_nvr;

namespace {

// The first span of a day in a schedule answer.
std::string answered_span(const ProcResult &r, size_t day)
{
    // Expects 8 days of 12 spans each. When the shape differs, it returns a marker text instead of
    // a span, so the failure shows what was wrong.
    json_ptr days = json_answer(r);
    if (json_object_array_length(days.get()) != 8)
        return "(not 8 days)";
    json_object *spans = json_object_array_get_idx(days.get(), day);
    if (json_object_array_length(spans) != 12)
        return "(not 12 spans)";
    return plain(json_object_array_get_idx(spans, 0));
}

} // namespace

TEST_F(EventsTest, SingleSchedulesAreSavedAndReadBack)
{
    const std::string span = R"({"startTime":"06:30","endTime":"22:00","actionType":3})";
    struct Case {
        const char *writer;
        const char *reader; // nullptr: the page has no reader
        const RecordKind &kind;
    } cases[] = {
        {"/6152", "/6153", motion_effective_schedule_kind},
        {"/6159", "/6158", motion_ptz_schedule_kind},
        {"/6118", "/6120", motion_email_schedule_kind},
        {"/6117", "/6011", motion_audible_schedule_kind}, // through the action set
        {"/6013", nullptr, motion_schedule_kind},
    };
    for (const Case &c : cases) {
        // The /6117 page names its fields "chnid" and "audible" where the other writers use
        // "camId" and "schedule".
        const std::string key = std::string(c.writer) == "/6117" ? "audible" : "schedule";
        const std::string channel_key = std::string(c.writer) == "/6117" ? "chnid" : "camId";
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // The span's fourth element, "ignored", is extra, and the stored span keeps only time and
        // action.
        EXPECT_EQ(post(c.writer, R"({")" + channel_key + R"(": 9, ")" + key + R"(": )" +
                                     week_with(4, R"(["06:30", "22:00", 3, "ignored"])") + "}")
                      .out,
                  TEXT_OK)
            << c.writer;
        // Each writer sends exactly one message, naming channel 9.
        auto log = sent(sim, 1);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1403})) << c.writer;
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 9);
        weekly_schedule stored;
        store_read(PATH_CONFIG_DB, c.kind, 9, &stored);
        EXPECT_EQ(first_span(stored, 4), span) << c.writer;
        if (!c.reader)
            continue;
        EXPECT_EQ(answered_span(get(c.reader, "9"), 4), span) << c.reader;
        // Day 3 was absent from the body, so its first span reads blank.
        EXPECT_EQ(answered_span(get(c.reader, "9"), 3), R"({"startTime":"","endTime":"","actionType":0})");
        // No range check: a channel the store lacks reads as empty.
        EXPECT_EQ(answered_span(get(c.reader, "70"), 4), R"({"startTime":"","endTime":"","actionType":0})");
        // An empty, non-numeric or negative query gets an empty answer.
        for (const char *query : {"", "abc", "-1"})
            EXPECT_EQ(get(c.reader, query).out, "") << c.reader << " " << query;
    }
}

TEST_F(EventsTest, ScheduleWritersRefuseChannelsTheRecorderLacks)
{
    const std::string before = motion_snapshot(0);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const char *path : {"/6013", "/6152", "/6159"}) {
        for (const char *channel : {"-1", "64"})
            EXPECT_EQ(post(path, std::string(R"({"camId": )") + channel + R"(, "schedule": [[["01:00", "02:00", 1]]]})")
                          .out,
                      TEXT_CGI_ERROR)
                << path << " " << channel;
        // A truncated body gets an empty answer, while an out-of-range channel above gets
        // TEXT_CGI_ERROR.
        EXPECT_EQ(post(path, R"({"camId": 0, "schedule": )").out, "") << path;
    }
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(motion_snapshot(0), before);

    // A save without a schedule keeps the stored one (and still tells the daemon).
    ASSERT_EQ(post("/6152", R"({"camId": 0, "schedule": [[["01:00", "02:00", 1]]]})").out, TEXT_OK);
    // The second save has no schedule: the first save's span must remain, and both saves send
    // 1403.
    ASSERT_EQ(post("/6152", R"({"camId": 0})").out, TEXT_OK);
    EXPECT_EQ(ids_of(sent(sim, 2)), (std::vector<uint32_t>{1403, 1403}));
    weekly_schedule stored;
    read_motion_effective_schedule(PATH_CONFIG_DB, 0, &stored);
    EXPECT_EQ(first_span(stored, 0), R"({"startTime":"01:00","endTime":"02:00","actionType":1})");
}
