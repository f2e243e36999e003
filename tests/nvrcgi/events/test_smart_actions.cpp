// The action sets of the smart events (by `event`) and of the plate lists
// (by `mode`), the smart event trigger save and basic read.
#include "events_test.h"

#include "records/smart_event.h"
#include "wire/analytics.h"

using namespace testing_nvr;

namespace {

// Reads a record straight from the config store, bypassing the CGI, so the checks see what the
// write stored.
smart_event_record stored(const RecordKind &kind, int channel)
{
    smart_event_record r;
    store_read(PATH_CONFIG_DB, kind, channel, &r);
    return r;
}

weekly_schedule stored_schedule(const RecordKind &kind, int channel)
{
    weekly_schedule s;
    store_read(PATH_CONFIG_DB, kind, channel, &s);
    return s;
}

// White-light schedules are keyed by channel and table name. The table name is copied into the key
// before the read.
weekly_schedule white_schedule(const char *table, int channel)
{
    white_led_schedule_key key{channel, {}};
    copy_text(key.table, table);
    weekly_schedule s;
    read_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &s);
    return s;
}

// Continues a body after "chnid" and "event" or "mode": it begins with a comma and closes the
// object. triChannels "0101" sets characters 1 and 3, which are expected as mask bits 1 and 3: 0x2
// | 0x8 = 0xa.
const std::string SET_BODY = R"(, "effective": )" + week_with(0, R"(["00:00", "12:00", 1])") + R"(, "audible": )" +
                             week_with(1, R"(["01:00", "02:00", 2])") + R"(, "white": )" +
                             week_with(7, R"(["20:00", "23:59", 5])") +
                             R"(, "whiteInfo": [[2, 1, 30]], "triChnAlarms": ["0110", "1"], "enable": 1,)"
                             R"( "triAlarms": 3, "interval": 10, "email_interval": 11, "ptz_interval": 12,)"
                             R"( "alarmout_interval": 13, "white_interval": 14, "triChannels": "0101"})";

} // namespace

TEST_F(EventsTest, SmartEventActionSetRoundTrip)
{
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // The simulated daemon lives only in this block. The reads below go straight to the store
        // after it has ended.
        EXPECT_EQ(post("/6149", R"({"chnid": 5, "event": 4)" + SET_BODY).out, TEXT_OK);
        auto log = sent(sim, 1);
        expect_sent(log, {msg(MSG_SMART_EVENT_CHANGED, channel_id_msg{5})}, "/6149");
    }
    // The tables are indexed by event number, so row 4 holds event 4's record and schedule kinds.
    const event_action_tables &line = smart_event_tables[4];
    const smart_event_record r = stored(line.record, 5);
    EXPECT_EQ(r.tri_channels_mask, 0xau);
    // Event 3's record on the same channel stays disabled, showing that each event has its own
    // record.
    EXPECT_EQ(stored(smart_event_tables[3].record, 5).enable, 0); // another event's record
    EXPECT_EQ(first_span(stored_schedule(line.audible, 5), 1), R"({"startTime":"01:00","endTime":"02:00","actionType":2})");
    // Event 4 keeps its white-light schedule in table "vca_linecross_whiteled_esche", read with
    // the same index 7 the body wrote.
    EXPECT_EQ(first_span(white_schedule("vca_linecross_whiteled_esche", 5), 7),
              R"({"startTime":"20:00","endTime":"23:59","actionType":5})");

    json_ptr set = json_answer(post("/6148", R"({"chnid": 5, "event": 4})"));
    ASSERT_TRUE(set);
    // "email" and "ptz" are printed though the save did not post them. The keys come in this fixed
    // order.
    EXPECT_EQ(key_order(set.get()), "chnid event enable triAlarms interval email_interval ptz_interval "
                                    "alarmout_interval triChannels effective audible email ptz triChnAlarms white "
                                    "whiteInfo white_interval");
    EXPECT_EQ(member(set.get(), "event"), "4");
    EXPECT_EQ(member(set.get(), "white_interval"), "14");
    EXPECT_EQ(member(set.get(), "triChnAlarms"), R"(["0110","1"])");
    // Each whiteInfo triple prints as chnid, mode and time.
    EXPECT_EQ(member(set.get(), "whiteInfo"), R"([{"chnid":2,"mode":1,"time":30}])");
}

TEST_F(EventsTest, PlateActionSetRoundTripAndAnyPlate)
{
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // Both mode 1 and mode -1 are saved. Each sends one notice carrying the channel and the
        // mode, in request order.
        EXPECT_EQ(post("/6180", R"({"chnid": 6, "mode": 1)" + SET_BODY).out, TEXT_OK);
        EXPECT_EQ(post("/6180", R"({"chnid": 6, "mode": -1)" + SET_BODY).out, TEXT_OK);
        expect_sent(sent(sim, 2),
                    {msg(MSG_ANPR_EVENT_CHANGED, anpr_event_changed{6, 1}),
                     msg(MSG_ANPR_EVENT_CHANGED, anpr_event_changed{6, -1})},
                    "/6180");
    }
    json_ptr white_list = json_answer(post("/6179", R"({"chnid": 6, "mode": 1})"));
    ASSERT_TRUE(white_list);
    EXPECT_EQ(key_order(white_list.get()), "chnid mode enable triAlarms interval email_interval ptz_interval "
                                           "alarmout_interval white_interval triChannels effective audible email "
                                           "ptz triChnAlarms white whiteInfo");
    EXPECT_EQ(member(white_list.get(), "mode"), "1");
    EXPECT_EQ(member(white_list.get(), "interval"), "10");

    // Any plate shows only its arming, yet its save took everything, with
    // the visitor list's white light.
    json_ptr any = json_answer(post("/6179", R"({"chnid": 6, "mode": -1})"));
    ASSERT_TRUE(any);
    // For mode -1 the read prints only chnid, mode and the arming schedule.
    EXPECT_EQ(key_order(any.get()), "chnid mode effective");
    EXPECT_EQ(member(any.get(), "mode"), "-1");
    EXPECT_EQ(stored(anpr_event_tables[0].record, 6).white_interval, 14);
    // The white-light schedule and params land in the "lpr_vistor" tables, and whiteInfo's time 30
    // lands in the first entry.
    EXPECT_EQ(first_span(white_schedule("lpr_vistor_whiteled_esche", 6), 7),
              R"({"startTime":"20:00","endTime":"23:59","actionType":5})");
    white_led_params params;
    read_whiteled_params(PATH_CONFIG_DB, 6, &params, "lpr_vistor_white_led_params", nullptr);
    EXPECT_EQ(params.entries[0].time, 30);
}

TEST_F(EventsTest, ActionSetsRefuseOutOfRangeAndSaveNothingWithoutKeys)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string before = store_rows();
    // Error forms differ by path. "/6148", "/6179" and "/6180" answer the JSON error. "/6149"
    // answers the text error, or nothing for a body that is not JSON. "/6150" prints "ERROT" after
    // the text header. Event 9, channel 64 or -1, and modes 3 and -2 are refused.
    const struct {
        const char *path;
        const char *body;
        std::string answer;
    } refused[] = {
        {"/6148", R"({"chnid": 1, "event": 9})", JSON_CGI_ERROR},
        {"/6148", R"({"chnid": 64, "event": 0})", JSON_CGI_ERROR},
        {"/6148", "{", JSON_CGI_ERROR},
        {"/6149", R"({"chnid": 1, "event": 9, "enable": 1})", TEXT_CGI_ERROR},
        {"/6149", R"({"chnid": -1, "event": 0, "enable": 1})", TEXT_CGI_ERROR},
        {"/6149", "{", ""},
        {"/6179", R"({"chnid": 1, "mode": 3})", JSON_CGI_ERROR},
        {"/6179", R"({"chnid": 1, "mode": -2})", JSON_CGI_ERROR},
        {"/6180", R"({"chnid": 1, "mode": 3, "enable": 1})", JSON_CGI_ERROR},
        {"/6180", "{", JSON_CGI_ERROR},
        {"/6150", R"({"channel": 64, "event": 0, "type": 0, "triAlarms": 5})", std::string(TEXT_HEADER) + "ERROT"},
        {"/6150", R"({"channel": 1, "event": 9, "type": 0, "triAlarms": 5})", std::string(TEXT_HEADER) + "ERROT"},
        {"/6151", R"({"channel": 64, "type": 0})", TEXT_CGI_ERROR},
        {"/6151", R"({"channel": 1, "type": 9})", TEXT_CGI_ERROR},
    };
    for (const auto &c : refused)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
    EXPECT_TRUE(sim.messages().empty());

    // A save with only chnid and event still sends the change notice but writes no row.
    EXPECT_EQ(post("/6149", R"({"chnid": 2, "event": 3})").out, TEXT_OK);
    expect_sent(sent(sim, 1), {msg(MSG_SMART_EVENT_CHANGED, channel_id_msg{2})}, "/6149 without keys");
    EXPECT_EQ(store_rows(), before);
}

TEST_F(EventsTest, SmartTriggerSaveAndBasicRead)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // The type picks the field saved: type 0 takes triAlarms and type 1 takes triChannels. The
    // type 2 save with triAlarms 9 leaves the read-back triAlarms at 5. Each save sends its own
    // notice.
    EXPECT_EQ(post("/6150", R"({"channel": 3, "event": 6, "type": 0, "triAlarms": 5})").out, TEXT_OK);
    EXPECT_EQ(post("/6150", R"({"channel": 3, "event": 6, "type": 1, "triChannels": "11"})").out, TEXT_OK);
    EXPECT_EQ(post("/6150", R"({"channel": 3, "event": 6, "type": 2, "triAlarms": 9})").out, TEXT_OK);
    expect_sent(sent(sim, 3),
                {msg(MSG_SMART_EVENT_CHANGED, channel_id_msg{3}), msg(MSG_SMART_EVENT_CHANGED, channel_id_msg{3}),
                 msg(MSG_SMART_EVENT_CHANGED, channel_id_msg{3})},
                "/6150");
    // triChannels "11" sets bits 0 and 1, which gives mask 3.
    EXPECT_EQ(stored(smart_event_tables[6].record, 3).tri_channels_mask, 3u);
    // Here "type" names the event (6), and the reply prints in this fixed key order.
    EXPECT_EQ(post("/6151", R"({"channel": 3, "type": 6})").out,
              std::string(JSON_HEADER) +
                  R"({"chnid":3,"enable":0,"triAlarms":5,"interval":0,"email_interval":0,"triChannels":"11"})");
}
