// The alarm input list ("/6060"), one input with its basic schedule
// ("/6061") and the three saves of the input page ("/6062", "/6063", "/6064").
#include "alarms_test.h"

#include "oplog.h"

using namespace testing_nvr;

namespace {

// Wraps a member list in an "alarm" object, so "\"id\": 4" becomes {"alarm": {"id": 4}}. The
// caller must pass valid JSON member text, because nothing here checks it.
std::string alarm_body(const std::string &members)
{
    return R"({"alarm": {)" + members + "}}";
}

// Carries every member the /6062 save needs. In triChannels "0101" the '1' characters sit at
// positions 1 and 3.
const std::string VALID = R"("id": 4, "enable": 1, "name": "door", "type": 1, "triChannels": "0101", "triAlarms": 2, "interval": 30)";

// Input 4 with its action fields set, as /6027 leaves it.
void store_actions_of_input_4()
{
    // Starts from the stored record so that only the action fields change. Each one gets a nonzero
    // marker, so a later save can be seen either to keep it (/6063, /6064) or to clear it (/6062).
    alarm_in_record r = stored_input(4);
    r.enable = 2;
    copy_text(r.tri_snapshot, "11");
    r.email_interval_mode = 2;
    r.email_interval = 9;
    copy_text(r.tri_chn_alarms[0], "x");
    r.white_interval = 5;
    write_alarm_in(PATH_CONFIG_DB, &r);
}

// A change must send exactly two messages in this order. First comes 1404 with a 4-byte payload
// holding the zero-based input, then 3485 with a log record whose channel is one-based, so input 4
// is logged as channel 5.
void expect_change_reported(const std::vector<LoggedMessage> &log, int input)
{
    // ASSERT ends this helper before log[0] and log[1] are indexed when the message count is
    // wrong.
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1404, 3485}));
    ASSERT_EQ(log[0].payload.size(), 4u);
    EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, input);
    const op_log_record rec = payload_as<op_log_record>(log[1]);
    EXPECT_EQ(rec.main_type, 4);
    EXPECT_EQ(rec.sub_type, 204);
    EXPECT_EQ(rec.param_type, 910);
    EXPECT_EQ(rec.channel, input + 1);
}

} // namespace

TEST_F(AlarmsTest, InputSaveBuildsTheRecordAndBasicScheduleFromTheBody)
{
    store_actions_of_input_4();
    const std::string schedule = week_with(2, R"(["08:00", "18:00", 1])");
    std::string answer;
    // The body holds the record and also a week with one span on day 2. The 2 matches the two
    // messages that expect_change_reported checks.
    auto log = post_logged("/6062", R"({"alarm": {)" + VALID + R"(}, "schedule": )" + schedule + "}", 2, &answer);
    EXPECT_EQ(answer, TEXT_OK);
    expect_change_reported(log, 4);

    const alarm_in_record r = stored_input(4);
    EXPECT_EQ(r.id, 4);
    EXPECT_EQ(r.enable, 1);
    EXPECT_EQ(std::string(r.name), "door");
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(std::string(r.tri_channels), "0101");
    // The '1' characters at positions 1 and 3 of "0101" become bits 1 and 3, which gives the mask
    // 0b1010 = 10.
    EXPECT_EQ(r.tri_channels_mask, (1u << 1) | (1u << 3));
    EXPECT_EQ(r.tri_alarms, 2);
    EXPECT_EQ(r.interval, 30);
    // Built from the body alone: what the action page set is gone.
    EXPECT_EQ(std::string(r.tri_snapshot), "");
    EXPECT_EQ(r.email_interval_mode, 0);
    EXPECT_EQ(r.email_interval, 0);
    EXPECT_EQ(std::string(r.tri_chn_alarms[0]), "");
    EXPECT_EQ(r.white_interval, 0);

    weekly_schedule stored;
    read_alarm_in_schedule(PATH_CONFIG_DB, 4, &stored);
    // The span was posted with action 1 but comes back with action 6, so the input save sets the
    // action type itself.
    EXPECT_EQ(first_span(stored, 2), R"({"startTime":"08:00","endTime":"18:00","actionType":6})");
    // Every day's first SCHEDULE_JSON_SPANS spans hold 6, empty ones included. Spans past that
    // count stay 0.
    for (const schedule_day &day : stored.days) {
        for (int s = 0; s < SCHEDULE_SPANS; ++s)
            ASSERT_EQ(day.spans[s].action_type, s < SCHEDULE_JSON_SPANS ? 6 : 0) << s;
    }

    // /6061 takes the input number as a query string and adds triSnapshot, which this save
    // emptied.
    json_ptr read = json_answer(get("/6061", "4"));
    ASSERT_TRUE(read);
    EXPECT_EQ(member(read.get(), "alarm"),
              R"({"id":4,"enable":1,"name":"door","type":1,"triChannels":"0101","triAlarms":2,"interval":30,"triSnapshot":""})");
    json_object *days = json_object_object_get(read.get(), "schedule");
    EXPECT_EQ(plain(json_object_array_get_idx(json_object_array_get_idx(days, 2), 0)),
              R"({"startTime":"08:00","endTime":"18:00","actionType":6})");
}

TEST_F(AlarmsTest, ListShowsEveryInputWithItsFactoryName)
{
    json_ptr list = json_answer(get("/6060"));
    // Sixteen inputs are listed, ids 0 to 15. Factory names are AlarmIn followed by id+1, so id 15
    // reads AlarmIn16. List entries have no interval or triSnapshot.
    ASSERT_EQ(json_count(list.get()), 16u);
    EXPECT_EQ(plain(json_at(list.get(), 15)),
              R"({"id":15,"enable":0,"name":"AlarmIn16","type":0,"triChannels":"","triAlarms":0})");
    // An input the recorder lacks reads as zeros.
    for (const char *query : {"16", "abc", ""}) {
        json_ptr read = json_answer(get("/6061", query));
        EXPECT_EQ(member(read.get(), "alarm"),
                  R"({"id":0,"enable":0,"name":"","type":0,"triChannels":"","triAlarms":0,"interval":0,"triSnapshot":""})")
            << query;
    }
}

TEST_F(AlarmsTest, NameSaveAndTriggerSaveKeepWhatTheyDoNotSet)
{
    store_actions_of_input_4();
    // /6063 names the input with camId, not id, and sets only name, type and enable.
    // email_interval 9 from the action page therefore survives.
    auto log = post_logged("/6063", R"({"alarm": {"camId": 4, "name": "gate", "type": 1, "enable": 1}})", 2);
    expect_change_reported(log, 4);
    alarm_in_record r = stored_input(4);
    EXPECT_EQ(std::string(r.name), "gate");
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.enable, 1);
    EXPECT_EQ(r.email_interval, 9);

    std::string answer;
    // Unlike /6062, this save keeps the stored enable and action fields. triChannels "1" sets only
    // bit 0.
    log = post_logged("/6064", alarm_body(R"("id": 4, "enable": 0, "name": "yard", "type": 0, "triChannels": "1", "triAlarms": 3, "interval": 7)"), 2, &answer);
    EXPECT_EQ(answer, TEXT_OK);
    expect_change_reported(log, 4);
    r = stored_input(4);
    EXPECT_EQ(r.enable, 1); // required in the body, kept in the store
    EXPECT_EQ(std::string(r.name), "yard");
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.tri_channels_mask, 1u);
    EXPECT_EQ(r.tri_alarms, 3);
    EXPECT_EQ(r.interval, 7);
    // The markers from store_actions_of_input_4 survive both the name save and the trigger save.
    EXPECT_EQ(std::string(r.tri_snapshot), "11");
    EXPECT_EQ(r.email_interval, 9);
}

TEST_F(AlarmsTest, InputSavesRefuseBadBodiesSilently)
{
    // Each body breaks one rule: not JSON, no alarm object, id 16 or -1, enable 3, type 2, no
    // triChannels, a negative triAlarms or interval, no enable for /6064, a non-object body, or
    // camId outside 0..15 for /6063.
    const struct {
        const char *path;
        std::string body;
    } cases[] = {
        {"/6062", "not json"},
        {"/6062", R"({"schedule": []})"},
        {"/6062", alarm_body(R"("id": 16, "enable": 1, "type": 0, "triChannels": "", "triAlarms": 0, "interval": 0)")},
        {"/6062", alarm_body(R"("id": -1, "enable": 1, "type": 0, "triChannels": "", "triAlarms": 0, "interval": 0)")},
        {"/6062", alarm_body(R"("id": 4, "enable": 3, "type": 0, "triChannels": "", "triAlarms": 0, "interval": 0)")},
        {"/6062", alarm_body(R"("id": 4, "enable": 1, "type": 2, "triChannels": "", "triAlarms": 0, "interval": 0)")},
        {"/6062", alarm_body(R"("id": 4, "enable": 1, "type": 0, "triAlarms": 0, "interval": 0)")},
        {"/6062", alarm_body(R"("id": 4, "enable": 1, "type": 0, "triChannels": "", "triAlarms": -1, "interval": 0)")},
        {"/6062", alarm_body(R"("id": 4, "enable": 1, "type": 0, "triChannels": "", "triAlarms": 0, "interval": -1)")},
        {"/6064", alarm_body(R"("id": 4, "type": 0, "triChannels": "", "triAlarms": 0, "interval": 0)")},
        {"/6064", "[]"},
        {"/6063", "not json"},
        {"/6063", R"({"camId": 4, "name": "x"})"},
        {"/6063", alarm_body(R"("camId": 16, "name": "x")")},
        {"/6063", alarm_body(R"("camId": -1, "name": "x")")},
    };
    // All records are read first, so a partial write by any refused body would show up as a byte
    // difference.
    alarm_in_record before[MAX_ALARM_INS];
    read_alarm_ins(PATH_CONFIG_DB, before, MAX_ALARM_INS, nullptr);
    // The simulator captures any message a refused save might send, and none may arrive.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const auto &c : cases)
        EXPECT_EQ(post(c.path, c.body).out, "") << c.path << " " << c.body;
    EXPECT_TRUE(sim.messages().empty());
    alarm_in_record after[MAX_ALARM_INS];
    read_alarm_ins(PATH_CONFIG_DB, after, MAX_ALARM_INS, nullptr);
    for (int i = 0; i < MAX_ALARM_INS; ++i)
        EXPECT_EQ(bytes_of(after[i]), bytes_of(before[i])) << i;
}
