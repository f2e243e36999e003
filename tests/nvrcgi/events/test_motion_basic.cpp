// The basic motion saves of the camera settings pages: "/6012" (everything,
// with the camera's map), "/6113" (with the basic schedule), "/6114" (without
// the map), "/6118" (e-mail) and "/6119" (one trigger set).
#include "events_test.h"

#include "oplog.h"

using namespace testing_nvr;

namespace {

// Reads the record straight from the config store, so the checks see what a save left behind
// rather than what the page answered.
motion_record stored_motion(int channel)
{
    motion_record r;
    read_motion(PATH_CONFIG_DB, channel, &r);
    return r;
}

// A record whose every field holds something, to see what a save keeps.
void store_busy_motion(int channel)
{
    // Starts from a zeroed record and gives each field a distinct non-zero value or text, so a
    // later check can tell a field a save kept from one it cleared or rewrote.
    motion_record r{};
    r.id = channel;
    r.enable = 1;
    r.sensitivity = 3;
    r.tri_alarms = 5;
    r.interval = 6;
    r.enable_kx = 1;
    copy_text(r.motion_table, "old-map");
    copy_text(r.tri_channels, "0001");
    r.tri_channels_mask = 8;
    r.email_enable = 1;
    r.email_interval = 7;
    copy_text(r.tri_chn_alarms[0], "a0");
    copy_text(r.tri_chn_alarms[1], "a1");
    r.ptz_interval = 8;
    r.alarmout_interval = 9;
    r.white_interval = 10;
    write_motion(PATH_CONFIG_DB, &r);
}

// The 400-character motion table is longer than both the camera's map field and the stored table,
// so each test can see where each one cuts it. `extra` goes after enableKX; when it repeats a key,
// the refusal test shows that the later value is the one checked, because "enable": 2 passes and a
// following "enable": 3 is refused.
std::string basic_body(int channel, int enable_kx, const std::string &extra = "")
{
    return R"({"camId": )" + std::to_string(channel) +
           R"(, "enable": 2, "sensitivity": 4, "triChannels": "0110", "triAlarms": 3, "interval": 20,)"
           R"( "motionTable": ")" + std::string(400, 'm') + R"(", "enableKX": )" + std::to_string(enable_kx) + extra + "}";
}

// The payload is read as an op_log_record. The logged channel is one higher than the page's camId,
// so camId 7 must log as 8.
void expect_log(const LoggedMessage &m, int32_t channel)
{
    ASSERT_EQ(m.id, 3485u);
    op_log_record rec = payload_as<op_log_record>(m);
    EXPECT_EQ(rec.main_type, 4);
    EXPECT_EQ(rec.sub_type, 204);
    EXPECT_EQ(rec.param_type, 909);
    EXPECT_EQ(rec.channel, channel + 1);
}

// The exact size is checked before the payload is read. A count of 0 means the switch lists no
// further target channels.
void expect_switch(const LoggedMessage &m, int32_t channel, int32_t enable)
{
    ASSERT_EQ(m.id, 3212u);
    ASSERT_EQ(m.payload.size(), sizeof(camera_motion_switch));
    camera_motion_switch s = payload_as<camera_motion_switch>(m);
    EXPECT_EQ(s.channel, channel);
    EXPECT_EQ(s.enable, enable);
    EXPECT_EQ(s.targets.count, 0);
}

// Every day of the week on from 00:00 to 24:00.
void expect_all_day(const camera_motion_schedule &week)
{
    // Each day's weekday must match its index, and every span of that day must run from 0:00 to
    // 24:00.
    for (int d = 0; d < CAMERA_SCHEDULE_DAYS; ++d) {
        EXPECT_EQ(week.days[d].weekday, d);
        EXPECT_EQ(week.days[d].enable, 1);
        for (const camera_motion_span &span : week.days[d].spans) {
            EXPECT_EQ(span.start_hour, 0);
            EXPECT_EQ(span.start_minute, 0);
            EXPECT_EQ(span.end_hour, 24);
            EXPECT_EQ(span.end_minute, 0);
        }
    }
}

} // namespace

TEST_F(EventsTest, BasicSaveBuildsTheRecordFromNothingAndPushesToTheCamera)
{
    // Runs the same save with enableKX 1 and 0. It restores the busy record and starts a fresh
    // simulator on each pass, so neither the stored state nor the messages of one pass reach the
    // next.
    for (int32_t enable_kx : {1, 0}) {
        store_busy_motion(7);
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6012", basic_body(7, enable_kx)).out, TEXT_OK);
        // With enableKX set, the save sends one more message, 3209, the weekly block checked
        // below, so 5 messages are awaited instead of 4.
        auto log = sent(sim, enable_kx ? 5 : 4);
        ASSERT_EQ(ids_of(log), enable_kx ? (std::vector<uint32_t>{1403, 3207, 3212, 3209, 3485})
                                         : (std::vector<uint32_t>{1403, 3207, 3212, 3485}));
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 7);
        ASSERT_EQ(log[1].payload.size(), sizeof(camera_motion_map));
        camera_motion_map map = payload_as<camera_motion_map>(log[1]);
        // The map block carries enable 0 although the body sent 2; the stored record keeps the 2,
        // as checked below.
        EXPECT_EQ(map.enable, 0);
        // The same 400 'm' reach the camera cut to 299 characters, while the store keeps 367
        // (checked below), so each destination cuts to its own length.
        EXPECT_EQ(field_text(map.map), std::string(299, 'm'));
        EXPECT_EQ(map.sensitivity, 4);
        EXPECT_EQ(map.channel, 7);
        expect_switch(log[2], 7, enable_kx);
        if (enable_kx) {
            ASSERT_EQ(log[3].payload.size(), sizeof(camera_motion_schedule));
            camera_motion_schedule week = payload_as<camera_motion_schedule>(log[3]);
            EXPECT_EQ(week.channel, 7);
            EXPECT_EQ(week.targets.count, 0);
            expect_all_day(week);
        }
        expect_log(log.back(), 7);

        motion_record r = stored_motion(7);
        EXPECT_EQ(r.enable, 2);
        EXPECT_EQ(r.sensitivity, 4);
        EXPECT_EQ(r.tri_alarms, 3);
        EXPECT_EQ(r.interval, 20);
        EXPECT_EQ(r.enable_kx, enable_kx);
        EXPECT_EQ(std::string(r.motion_table), std::string(367, 'm'));
        EXPECT_EQ(std::string(r.tri_channels), "0110");
        // Each '1' at index i of triChannels sets bit i. For "0110", that is bits 1 and 2, which
        // gives 2 + 4 = 6.
        EXPECT_EQ(r.tri_channels_mask, 6u);
        // What the page does not send is gone.
        for (int32_t v : {r.email_enable, r.email_interval, r.ptz_interval, r.alarmout_interval, r.white_interval})
            EXPECT_EQ(v, 0);
        // Joining both trigger-alarm texts checks that both are empty in a single comparison.
        EXPECT_EQ(std::string(r.tri_chn_alarms[0]) + r.tri_chn_alarms[1], "");
    }
}

TEST_F(EventsTest, BasicSaveRefusesIncompleteOrOutOfRangeBodies)
{
    // Each body breaks one rule: a valid body whose later duplicate key is out of range, a camId
    // outside 0..63, a body missing motionTable, triChannels, enableKX or camId, or text that is
    // not JSON.
    const std::string refused[] = {
        basic_body(7, 1, R"(, "enable": 3)"),
        basic_body(7, 1, R"(, "enable": -1)"),
        basic_body(7, 1, R"(, "sensitivity": -1)"),
        basic_body(7, 1, R"(, "triAlarms": -1)"),
        basic_body(7, 1, R"(, "interval": -1)"),
        basic_body(64, 1),
        basic_body(-1, 1),
        R"({"camId": 7, "enable": 1, "sensitivity": 1, "triChannels": "1", "triAlarms": 1, "interval": 1, "enableKX": 1})",
        R"({"camId": 7, "enable": 1, "sensitivity": 1, "triAlarms": 1, "interval": 1, "motionTable": "", "enableKX": 1})",
        R"({"camId": 7, "enable": 1, "sensitivity": 1, "triChannels": "1", "triAlarms": 1, "interval": 1, "motionTable": ""})",
        R"({"enable": 1, "sensitivity": 1, "triChannels": "1", "triAlarms": 1, "interval": 1, "motionTable": "", "enableKX": 1})",
        "not json",
    };
    store_busy_motion(7);
    // The snapshot is taken before any post, so the final comparison shows that no refused body
    // wrote anything.
    const std::string before = motion_snapshot(7);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const std::string &body : refused)
        EXPECT_EQ(post("/6012", body).out, "") << body.substr(0, 80);
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(motion_snapshot(7), before);
}

TEST_F(EventsTest, BasicSavesWithScheduleOrWithoutMapKeepTheActionFields)
{
    // Each case pairs a page and a body with the exact ids, in order, that the save must send.
    struct Case {
        const char *path;
        std::string body;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"/6113",
         R"({"camId": 7, "sensitivity": 2, "enableKX": 1, "enable": 1, "triAlarms": 4, "interval": 30, "schedule": )" +
             week_with(6, R"(["07:00", "19:00", 2])") + "}",
         {1403, 1403, 3212, 3209}},
        {"/6113", R"({"camId": 7, "sensitivity": 2, "enable": 1, "triAlarms": 4, "interval": 30})", {1403, 1403, 3212}},
        {"/6114", R"({"camId": 7, "sensitivity": 2, "triChannels": "11", "triAlarms": 4, "interval": 30, "enableKX": 1})",
         {1403, 3485}},
    };
    for (const Case &c : cases) {
        store_busy_motion(7);
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, c.body).out, TEXT_OK) << c.path;
        auto log = sent(sim, c.ids.size());
        ASSERT_EQ(ids_of(log), c.ids) << c.body;
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 7);
        motion_record r = stored_motion(7);
        EXPECT_EQ(r.sensitivity, 2);
        EXPECT_EQ(r.tri_alarms, 4);
        EXPECT_EQ(r.interval, 30);
        // Unlike /6012, which clears the fields its page does not send, /6113 and /6114 keep the
        // stored map, e-mail interval, trigger-alarm texts and white-light interval.
        EXPECT_EQ(std::string(r.motion_table), "old-map");
        EXPECT_EQ(r.email_interval, 7);
        EXPECT_EQ(std::string(r.tri_chn_alarms[1]), "a1");
        EXPECT_EQ(r.white_interval, 10);
        weekly_schedule basic;
        read_motion_schedule(PATH_CONFIG_DB, 7, &basic);
        if (std::string(c.path) == "/6113") {
            EXPECT_EQ(r.enable, 1);
            // On /6113, enable_kx follows the body. The case with a schedule sends enableKX 1 and
            // four messages; the other case omits the key and stores 0.
            EXPECT_EQ(r.enable_kx, c.ids.size() == 4 ? 1 : 0); // absent: 0
            // The /6113 bodies carry no triChannels, so the stored "0001" stays.
            EXPECT_EQ(std::string(r.tri_channels), "0001");
            if (c.ids.size() == 4) {
                // The day-6 span from the body is stored as given, yet the weekly block sent to
                // the camera is still all-day.
                EXPECT_EQ(first_span(basic, 6), R"({"startTime":"07:00","endTime":"19:00","actionType":2})");
                expect_switch(log[2], 7, 1);
                expect_all_day(payload_as<camera_motion_schedule>(log[3]));
            } else {
                expect_switch(log[2], 7, 0);
            }
        } else {
            // The /6114 body has no "enable", so the stored 1 stays.
            EXPECT_EQ(r.enable, 1); // kept
            EXPECT_EQ(std::string(r.tri_channels), "11");
            // "11" sets bits 0 and 1, which gives 3.
            EXPECT_EQ(r.tri_channels_mask, 3u);
            expect_log(log[1], 7);
        }
    }

    // Channels the store holds only.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // camId 64 and -1 lie outside the channels and "{" is not JSON. Each gets an empty answer, and
    // no message reaches the daemon.
    for (const char *path : {"/6113", "/6114"})
        for (const char *body : {R"({"camId": 64})", R"({"camId": -1})", "{"})
            EXPECT_EQ(post(path, body).out, "") << path << body;
    EXPECT_TRUE(sim.messages().empty());
}

TEST_F(EventsTest, EmailAndTriggerSavesChangeTheirFieldsOnly)
{
    struct Case {
        const char *path;
        const char *body;
        std::vector<uint32_t> ids;
        void (*check)(const motion_record &);
    } cases[] = {
        {"/6118", R"({"camId": 7, "enable": 0, "interval": 90})", {1403},
         [](const motion_record &r) {
             EXPECT_EQ(r.email_enable, 0);
             EXPECT_EQ(r.email_interval, 90);
         }},
        {"/6119", R"({"camId": 7, "type": 1, "triChannels": "101", "triAlarms": 99})", {1403, 3485},
         [](const motion_record &r) {
             EXPECT_EQ(std::string(r.tri_channels), "101");
             EXPECT_EQ(r.tri_channels_mask, 5u);
             EXPECT_EQ(r.tri_alarms, 5);
         }},
        {"/6119", R"({"camId": 7, "type": 2, "triChannels": "101", "triAlarms": 99})", {1403, 3485},
         [](const motion_record &r) {
             EXPECT_EQ(std::string(r.tri_channels), "0001");
             EXPECT_EQ(r.tri_alarms, 99);
         }},
        {"/6119", R"({"camId": 7, "type": 3, "triChannels": "101", "triAlarms": 99})", {1403, 3485},
         [](const motion_record &r) {
             EXPECT_EQ(std::string(r.tri_channels), "0001");
             EXPECT_EQ(r.tri_alarms, 5);
         }},
    };
    for (const Case &c : cases) {
        store_busy_motion(7);
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, c.body).out, TEXT_OK) << c.body;
        auto log = sent(sim, c.ids.size());
        ASSERT_EQ(ids_of(log), c.ids) << c.body;
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 7);
        if (c.ids.size() == 2)
            expect_log(log[1], 7);
        motion_record r = stored_motion(7);
        c.check(r);
        EXPECT_EQ(r.sensitivity, 3);
        EXPECT_EQ(r.interval, 6);
    }

    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const char *path : {"/6118", "/6119"}) {
        for (const char *body : {R"({"camId": -1, "type": 2, "triAlarms": 1})", R"({"camId": 64, "type": 2, "triAlarms": 1})"})
            EXPECT_EQ(post(path, body).out, TEXT_CGI_ERROR) << path << body;
        EXPECT_EQ(post(path, "not json").out, "") << path;
    }
    EXPECT_TRUE(sim.messages().empty());
}
