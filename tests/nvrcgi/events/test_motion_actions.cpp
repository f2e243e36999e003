// The motion event action set: saved key by key ("/6117"), read whole ("/6010").
#include "events_test.h"

using namespace testing_nvr;

namespace {

motion_record stored_motion(int channel)
{
    motion_record r;
    read_motion(PATH_CONFIG_DB, channel, &r);
    return r;
}

// Returns the first span of a given day in the named schedule member of a read answer.
json_object *day_span(json_object *set, const char *key, size_t day)
{
    json_object *days = nullptr;
    json_object_object_get_ex(set, key, &days);
    return json_object_array_get_idx(json_object_array_get_idx(days, day), 0);
}

} // namespace

TEST_F(EventsTest, ActionSetIsSavedKeyByKeyAndReadBackWhole)
{
    // Shown by the reader, never taken by the save.
    motion_record before = stored_motion(5);
    // These are written straight to the store. The body's sensitivity 99, enableKX 0, motionTable
    // "other" and email_enable 0 must not replace them.
    before.sensitivity = 4;
    before.enable_kx = 1;
    copy_text(before.motion_table, "map-5");
    before.email_enable = 1;
    write_motion(PATH_CONFIG_DB, &before);

    std::string tri_channels;
    // Thirty-two "10" pairs make 64 characters with a '1' at every even position.
    for (int c = 0; c < 32; ++c)
        tri_channels += "10";
    // This 70-character entry is read back cut to 64.
    const std::string long_alarm(70, 'x');
    // Each schedule gives a different day its span. "white" uses day 7, so its week has eight
    // days.
    const std::string body =
        R"({"chnid": 5, "effective": )" + week_with(0, R"(["00:00", "12:00", 1])") +
        R"(, "audible": )" + week_with(1, R"(["01:00", "02:00", 2])") + R"(, "email": )" +
        week_with(2, R"(["03:00", "04:00", 3])") + R"(, "ptz": )" + week_with(3, R"(["05:00", "06:00", 4])") +
        R"(, "white": )" + week_with(7, R"(["20:00", "23:59", 5])") +
        R"(, "whiteInfo": [[2, 1, 30], [3, 0, 60]], "triChnAlarms": [")" + long_alarm +
        R"(", "0110"], "enable": 2, "triAlarms": 3, "interval": 10, "email_interval": 11, "ptz_interval": 12,)"
        R"( "alarmout_interval": 13, "white_interval": 14, "triChannels": ")" + tri_channels +
        R"(", "sensitivity": 99, "enableKX": 0, "motionTable": "other", "email_enable": 0})";
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // The save answers OK and sends a single 1403 message naming channel 5.
        EXPECT_EQ(post("/6117", body).out, TEXT_OK);
        auto log = sent(sim, 1);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1403}));
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 5);
        ASSERT_EQ(log[0].payload.size(), 4u);
    }
    // The '1's at even positions 0 to 30 give the mask 0x55555555, while the text is kept whole.
    motion_record after = stored_motion(5);
    EXPECT_EQ(after.tri_channels_mask, 0x55555555u); // only channels 0 to 31 have a bit
    EXPECT_EQ(std::string(after.tri_channels), tri_channels);

    json_ptr set = json_answer(post("/6010", R"({"chnid": 5})"));
    ASSERT_TRUE(set);
    // The read answer's key order is checked as well as its values.
    EXPECT_EQ(key_order(set.get()),
              "chnid enable sensitivity triChannels triAlarms interval enableKX motionTable email_enable "
              "email_interval ptz_interval alarmout_interval effective audible email ptz triChnAlarms white "
              "whiteInfo white_interval");
    const struct {
        const char *key;
        std::string value;
    } expected[] = {
        {"chnid", "5"},
        {"enable", "2"},
        {"sensitivity", "4"},
        {"triChannels", '"' + tri_channels + '"'},
        {"triAlarms", "3"},
        {"interval", "10"},
        {"enableKX", "1"},
        {"motionTable", R"("map-5")"},
        {"email_enable", "1"},
        {"email_interval", "11"},
        {"ptz_interval", "12"},
        {"alarmout_interval", "13"},
        {"triChnAlarms", R"([")" + long_alarm.substr(0, 64) + R"(","0110"])"},
        {"whiteInfo", R"([{"chnid":2,"mode":1,"time":30},{"chnid":3,"mode":0,"time":60}])"},
        {"white_interval", "14"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(member(set.get(), e.key), e.value) << e.key;
    const struct {
        const char *key;
        size_t day;
        const char *span;
    } spans[] = {
        {"effective", 0, R"({"startTime":"00:00","endTime":"12:00","actionType":1})"},
        {"audible", 1, R"({"startTime":"01:00","endTime":"02:00","actionType":2})"},
        {"email", 2, R"({"startTime":"03:00","endTime":"04:00","actionType":3})"},
        {"ptz", 3, R"({"startTime":"05:00","endTime":"06:00","actionType":4})"},
        {"white", 7, R"({"startTime":"20:00","endTime":"23:59","actionType":5})"},
    };
    // Each schedule shows its span on its own day and an empty span on day 4.
    for (const auto &s : spans) {
        EXPECT_EQ(plain(day_span(set.get(), s.key, s.day)), s.span) << s.key;
        EXPECT_EQ(plain(day_span(set.get(), s.key, 4)), R"({"startTime":"","endTime":"","actionType":0})") << s.key;
    }
    // The other channels keep their factory set.
    json_ptr other = json_answer(post("/6010", R"({"chnid": 6})"));
    EXPECT_EQ(member(other.get(), "interval"), "0");
    EXPECT_EQ(member(other.get(), "whiteInfo"), "[]");
    EXPECT_EQ(plain(day_span(other.get(), "effective", 0)), R"({"startTime":"","endTime":"","actionType":0})");
}

TEST_F(EventsTest, ActionSetSaveKeepsWhatTheBodyDoesNotCarry)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // This seeds channel 2 so the later saves have values to keep.
    ASSERT_EQ(post("/6117", R"({"chnid": 2, "interval": 9, "triAlarms": 4, "triChannels": "0011", "audible": )" +
                                week_with(0, R"(["08:00", "09:00", 1])") + "}")
                  .out,
              TEXT_OK);
    const std::string before = motion_snapshot(2);
    // Only the channel: nothing is written, the daemon still hears of it.
    EXPECT_EQ(post("/6117", R"({"chnid": 2})").out, TEXT_OK);
    // The seeding post and the channel-only post each sent one 1403 message.
    ASSERT_EQ(ids_of(sent(sim, 2)), (std::vector<uint32_t>{1403, 1403}));
    EXPECT_EQ(motion_snapshot(2), before);

    // Only interval and triChannels change. triAlarms 4 and the audible schedule from the seed
    // stay.
    EXPECT_EQ(post("/6117", R"({"chnid": 2, "interval": 7, "triChannels": "1"})").out, TEXT_OK);
    motion_record r = stored_motion(2);
    EXPECT_EQ(r.interval, 7);
    EXPECT_EQ(r.tri_channels_mask, 1u); // rebuilt from the new text alone
    EXPECT_EQ(r.tri_alarms, 4);
    weekly_schedule audible;
    read_motion_audible_schedule(PATH_CONFIG_DB, 2, &audible);
    EXPECT_EQ(first_span(audible, 0), R"({"startTime":"08:00","endTime":"09:00","actionType":1})");
}

TEST_F(EventsTest, ActionSetRefusesBadBodiesAndChannels)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // Both pages answer an empty body, non-JSON, channel 64 and channel -1 with JSON_CGI_ERROR,
    // and none of these sends a message.
    for (const char *path : {"/6010", "/6117"})
        for (const char *body : {"", "not json", R"({"chnid": 64, "interval": 5})", R"({"chnid": -1, "interval": 5})"})
            EXPECT_EQ(post(path, body).out, JSON_CGI_ERROR) << path << " " << body;
    EXPECT_TRUE(sim.messages().empty());
}
