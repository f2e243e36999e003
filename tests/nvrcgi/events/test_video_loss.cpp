// Video loss: the basic settings ("/6014" to "/6017"), the action set
// ("/6094", "/6095") and the changes applied to many channels ("/6121" to
// "/6123", "/6165").
#include "events_test.h"

#include "oplog.h"
#include "records/video_loss.h"

using namespace testing_nvr;

namespace {

// SCHEDULE puts one span on day 2 of the week, and SPAN is how first_span renders that span, so a
// read-back equal to SPAN shows the schedule was stored.
const std::string SCHEDULE = week_with(2, R"(["08:00", "09:00", 4])");
const std::string SPAN = R"({"startTime":"08:00","endTime":"09:00","actionType":4})";

// Reads the record straight from the configuration database, so the checks do not depend on the
// pages that read it.
video_loss_record record_of(int channel)
{
    video_loss_record r;
    read_video_lost(PATH_CONFIG_DB, channel, &r);
    return r;
}

// The first span on day 2 of the stored schedule of that kind, which is the day SCHEDULE fills.
std::string span_of(const RecordKind &kind, int channel)
{
    weekly_schedule schedule;
    store_read(PATH_CONFIG_DB, kind, channel, &schedule);
    return first_span(schedule, 2);
}

// Each call brings up its own simulated core, so the log holds only what this post sent. Asking
// for expected + 1 messages and still getting expected makes any extra message fail the test.
std::vector<LoggedMessage> post_logged(const std::string &path, const std::string &body, size_t expected)
{
    CoreSim sim(EventsTest::root(), "{}");
    EXPECT_TRUE(sim.ready());
    EXPECT_EQ(EventsTest::post(path, body).out, TEXT_OK) << path << " " << body;
    std::vector<LoggedMessage> log = sent(sim, expected);
    EXPECT_EQ(sim.wait_messages(expected + 1, 200).size(), expected) << path;
    return log;
}

// The action set of channel as "/6094" answers it, without its channel.
std::string actions_of(int channel)
{
    json_ptr set = json_answer(EventsTest::post("/6094", R"({"chnid": )" + std::to_string(channel) + "}"));
    // chnid is dropped so that the sets of different channels can be compared as they are.
    json_object_object_del(set.get(), "chnid");
    return plain(set.get());
}

ptz_linkage linkage_entry(int channel)
{
    ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
    int count = 0;
    read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_VIDEO_LOSS, channel, linkage, &count);
    // A default entry comes back unless exactly one linkage is stored, so field checks fail when
    // there are none or several.
    return count == 1 ? linkage[0] : ptz_linkage{};
}

} // namespace

// The switch must pass its range check but the page does not store it.
TEST_F(EventsTest, VideoLossSaveChecksButKeepsTheSwitch)
{
    // enable is set to 1 in the store first, so the post with 2 shows that the page leaves it
    // alone.
    video_loss_record r = record_of(6);
    r.enable = 1;
    write_video_lost(PATH_CONFIG_DB, &r);
    auto log = post_logged("/6016", R"({"camId": 6, "enable": 2, "triAlarms": 3, "interval": 20})", 2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1402, 3485}));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(channel_id_msg{6}));
    const op_log_record rec = payload_as<op_log_record>(log[1]);
    EXPECT_EQ(rec.param_type, 908);
    // The operation log names channel 7 for camId 6.
    EXPECT_EQ(rec.channel, 7);
    EXPECT_EQ(record_of(6).enable, 1);
    EXPECT_EQ(get("/6014", "6").out, std::string(JSON_HEADER) + R"({"camId":6,"enable":1,"triAlarms":3,"interval":20})");

    // Each body breaks one rule in turn (enable 3, camId 64, triAlarms -1, a missing interval),
    // and every one gets no answer and leaves the store byte for byte as it was.
    const std::string before = store_rows();
    for (const char *body : {R"({"camId": 6, "enable": 3, "triAlarms": 3, "interval": 20})",
                             R"({"camId": 64, "enable": 0, "triAlarms": 3, "interval": 20})",
                             R"({"camId": 6, "enable": 0, "triAlarms": -1, "interval": 20})",
                             R"({"camId": 6, "enable": 0, "triAlarms": 3})"})
        EXPECT_EQ(post("/6016", body).out, "") << body;
    EXPECT_EQ(store_rows(), before);
    // camId 64 is refused for reading too.
    EXPECT_EQ(get("/6014", "64").out, "");

    // The basic schedule page does store the switch.
    log = post_logged("/6017", R"({"camId": 6, "enable": 0, "schedule": )" + SCHEDULE + "}", 1);
    EXPECT_EQ(bytes_of(log[0]), bytes_of(channel_id_msg{6}));
    EXPECT_EQ(record_of(6).enable, 0);
    EXPECT_EQ(record_of(6).interval, 20);
    EXPECT_EQ(span_of(video_loss_schedule_kind, 6), SPAN);
}

TEST_F(EventsTest, VideoLossActionSetIsSavedAsSetByThePage)
{
    // Any record key switches enable and the e-mail switch to 2.
    auto log = post_logged("/6095", R"({"chnid": 5, "enable": 0, "interval": 5, "copyCnt": 1, "copyChn": [5]})", 1);
    ASSERT_EQ(ids_of(log), std::vector<uint32_t>{1414});
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg(1u << 5))) << "the source alone";
    const video_loss_record r = record_of(5);
    EXPECT_EQ(r.interval, 5);
    EXPECT_EQ(r.enable, 2);
    EXPECT_EQ(r.email_enable, 2);
    // Channel 4 next to it keeps its record.
    EXPECT_EQ(record_of(4).enable, 0);

    // Schedules alone leave the record as it was.
    post_logged("/6095", R"({"chnid": 9, "audible": )" + SCHEDULE + "}", 1);
    EXPECT_EQ(record_of(9).enable, 0);
    EXPECT_EQ(span_of(videoloss_audible_schedule_kind, 9), SPAN);

    json_ptr set = json_answer(post("/6094", R"({"chnid": 5})"));
    std::vector<std::string> keys;
    json_object_object_foreach(set.get(), key, value)
    {
        (void)value;
        keys.push_back(key);
    }
    // The keys are compared in order, so this fixes the order in which "/6094" builds its answer.
    EXPECT_EQ(keys, (std::vector<std::string>{"chnid", "enable", "triAlarms", "interval", "email_interval",
                                              "ptz_interval", "alarmout_interval", "white_interval", "audible",
                                              "email", "ptz", "triChnAlarms", "white", "whiteInfo"}));
    // A channel of 64 and text that is not JSON get JSON_CGI_ERROR from both the read page and the
    // save page.
    for (const char *body : {R"({"chnid": 64})", "x"}) {
        EXPECT_EQ(post("/6094", body).out, JSON_CGI_ERROR) << body;
        EXPECT_EQ(post("/6095", body).out, JSON_CGI_ERROR) << body;
    }
}

TEST_F(EventsTest, VideoLossActionSetIsCopiedWhole)
{
    // Channel 3's linkage to PTZ channel 9, preset 6, which the copies below must carry over.
    const ptz_linkage entry{3, 9, 0, PTZ_ACTION_PRESET, 6, 0, 0};
    write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_VIDEO_LOSS, &entry);
    const std::string set = R"("triAlarms": 7, "email_interval": 8, "ptz_interval": 9, "white_interval": 10,)"
                            R"( "triChnAlarms": ["1", "01"], "audible": )" + SCHEDULE + R"(, "email": )" + SCHEDULE +
                            R"(, "ptz": )" + SCHEDULE + R"(, "white": )" + SCHEDULE +
                            R"(, "whiteInfo": [{"chnid": 1, "mode": 2, "time": 30}])";
    // Channel 4 is not among the targets, and its set is taken before the save to show that it
    // stays.
    const std::string untouched = actions_of(4);
    // The target 70 lies outside the mask and is left out, so the message mask holds the source 3
    // and the targets 2 and 7, whatever order copyChn lists them in.
    auto log = post_logged("/6095", R"({"chnid": 3, )" + set + R"(, "copyCnt": 3, "copyChn": [7, 70, 2]})", 1);
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg((1u << 2) | (1u << 3) | (1u << 7))));
    const std::string source = actions_of(3);
    EXPECT_NE(source, untouched);
    EXPECT_EQ(actions_of(4), untouched);
    // Each target gets the source's whole set, yet its record keeps its own id and its linkage
    // names the target itself as the channel.
    for (int target : {2, 7}) {
        EXPECT_EQ(actions_of(target), source) << target;
        EXPECT_EQ(record_of(target).id, target);
        EXPECT_EQ(record_of(target).enable, 2);
        const ptz_linkage copied = linkage_entry(target);
        EXPECT_EQ(copied.chn_id, target);
        EXPECT_EQ(copied.acto_ptz_channel, 9);
        EXPECT_EQ(copied.acto_ptz_preset, 6);
    }
}

TEST_F(EventsTest, VideoLossBatchesWriteOnlyWhatChanged)
{
    // "/6121": channels already holding the values are not rewritten, yet
    // get the schedule and are announced.
    for (int c : {2, 5}) {
        video_loss_record r = record_of(c);
        r.enable = 1;
        r.interval = 30;
        write_video_lost(PATH_CONFIG_DB, &r);
    }
    const std::string records_before = bytes_of(record_of(2)) + bytes_of(record_of(5));
    // 64 in the list is dropped, so the mask holds only bits 2 and 5.
    auto log = post_logged("/6121", R"({"enable": 1, "interval": 30, "schedule": )" + SCHEDULE +
                                        R"(, "cnt": 3, "chnid": [5, 2, 64]})",
                           1);
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg((1u << 2) | (1u << 5))));
    EXPECT_EQ(bytes_of(record_of(2)) + bytes_of(record_of(5)), records_before);
    for (int c : {2, 5})
        EXPECT_EQ(span_of(videoloss_audible_schedule_kind, c), SPAN) << c;

    // "/6122": the e-mail fields.
    post_logged("/6122", R"({"enable": 1, "interval": 45, "schedule": )" + SCHEDULE + R"(, "cnt": 1, "chnid": [2]})", 1);
    EXPECT_EQ(record_of(2).email_enable, 1);
    EXPECT_EQ(record_of(2).email_interval, 45);
    // The e-mail page leaves the interval from "/6121" as it was.
    EXPECT_EQ(record_of(2).interval, 30);
    EXPECT_EQ(span_of(videoloss_email_schedule_kind, 2), SPAN);

    // "/6123": the daemon hears of the changed channels, the log names all.
    video_loss_record r = record_of(40);
    r.tri_alarms = 6;
    write_video_lost(PATH_CONFIG_DB, &r);
    log = post_logged("/6123", R"({"triAlarms": 6, "cnt": 2, "chnid": [40, 2]})", 2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1414, 3509}));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg(1u << 2)));
    const op_log_batch batch = payload_as<op_log_batch>(log[1]);
    EXPECT_EQ(batch.record.param_type, 909);
    // The log's channel mask names both 40 and 2, and the shift starts from a 64-bit one because
    // bit 40 lies beyond 32 bits.
    EXPECT_EQ(bytes_of(batch.channels), bytes_of(mask_msg((uint64_t{1} << 40) | (1u << 2))));
    EXPECT_EQ(record_of(2).tri_alarms, 6);
    EXPECT_EQ(record_of(2).email_interval, 45) << "the rest of the record stays";
}

// The PTZ schedule page is the one the alarm inputs use; the listed source
// gets the schedule but keeps its own linkage list.
TEST_F(EventsTest, VideoLossPtzScheduleBatchServesTheListedSource)
{
    const ptz_linkage entry{4, 9, 0, PTZ_ACTION_PRESET, 6, 0, 0};
    write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_VIDEO_LOSS, &entry);
    // camId 4 is the source with the linkage, and channel 8 is listed too and ends with a linkage
    // of its own carrying the same preset.
    auto log = post_logged("/6165", R"({"camId": 4, "schedule": )" + SCHEDULE + R"(, "cnt": 2, "chnid": [4, 8]})", 1);
    ASSERT_EQ(ids_of(log), std::vector<uint32_t>{1414});
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg((1u << 4) | (1u << 8))));
    for (int c : {4, 8}) {
        EXPECT_EQ(span_of(videoloss_ptz_schedule_kind, c), SPAN) << c;
        EXPECT_EQ(linkage_entry(c).chn_id, c);
        EXPECT_EQ(linkage_entry(c).acto_ptz_preset, 6);
    }
    // Reading channel 8's schedule back through "/6166" shows the stored span.
    EXPECT_EQ(get("/6166", "8").out.find("08:00") != std::string::npos, true);
}
