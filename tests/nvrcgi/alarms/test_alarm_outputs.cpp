// The alarm outputs: list ("/6020"), one with its schedule ("/6021"), save
// and copy ("/6022"), switching by hand ("/6023") and every output's name
// ("/6032").
#include "alarms_test.h"

#include "oplog.h"

using namespace testing_nvr;

namespace {

// Reads an output's stored week and returns its first span on the given day as JSON text, ready to
// compare with what was posted.
std::string stored_schedule_span(int output, int day)
{
    weekly_schedule s;
    read_alarm_out_schedule(PATH_CONFIG_DB, output, &s);
    return first_span(s, day);
}

} // namespace

TEST_F(AlarmsTest, OutputSaveStoresWhatTheBodyCarriesAndReadsBack)
{
    // Only the schedule: the record stays as it was.
    const std::string record_before = bytes_of(stored_output(2));
    // A body with only alarmId and effective saves the schedule. It then sends 1405 with the
    // output number and 3509 with a batch log.
    auto log = post_logged("/6022", R"({"alarmId": 2, "effective": )" + week_with(1, R"(["07:00", "08:00", 1])") + "}", 2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1405, 3509}));
    EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 2);
    ASSERT_EQ(log[1].payload.size(), sizeof(op_log_batch));
    const op_log_batch batch = payload_as<op_log_batch>(log[1]);
    EXPECT_EQ(batch.record.main_type, 4);
    EXPECT_EQ(batch.record.sub_type, 204);
    // The record's channel is one-based: output 2 is logged as 3.
    EXPECT_EQ(batch.record.param_type, 911);
    EXPECT_EQ(batch.record.channel, 3);
    // channels.low is a bit mask of the outputs touched, so output 2 gives 1<<2 = 4.
    EXPECT_EQ(batch.channels.low, 1u << 2);
    EXPECT_EQ(bytes_of(stored_output(2)), record_before);
    EXPECT_EQ(stored_schedule_span(2, 1), R"({"startTime":"07:00","endTime":"08:00","actionType":1})");

    std::string answer;
    // A 300-character name is stored cut to 255 characters, as the read-back below shows.
    post_logged("/6022", R"({"alarmId": 2, "name": ")" + std::string(300, 'n') + R"(", "enable": 1, "type": 1, "durationTime": 20})", 2, &answer);
    EXPECT_EQ(answer, TEXT_OK);
    // Unlike /6061, /6021 takes the id in a JSON body.
    json_ptr read = json_answer(post("/6021", R"({"alarmId": 2})"));
    ASSERT_TRUE(read);
    json_object *days = json_member(read.get(), "effective");
    EXPECT_EQ(plain(json_at(json_at(days, 1), 0)), R"({"startTime":"07:00","endTime":"08:00","actionType":1})");
    // The schedule is dropped so that the rest of the reply compares as one string.
    json_object_object_del(read.get(), "effective");
    EXPECT_EQ(plain(read.get()),
              R"({"id":2,"name":")" + std::string(255, 'n') + R"(","type":1,"enable":1,"durationTime":20})");

    json_ptr list = json_answer(get("/6020"));
    ASSERT_EQ(json_count(list.get()), 4u);
    // Output 0 has never been saved, so it shows its factory name AlarmOut1 with zeros elsewhere.
    EXPECT_EQ(plain(json_at(list.get(), 0)), R"({"id":0,"name":"AlarmOut1","type":0,"enable":0,"durationTime":0})");
    EXPECT_EQ(member(json_at(list.get(), 2), "durationTime"), "20");
}

TEST_F(AlarmsTest, OutputCopyGoesToTheListedOutputsOnly)
{
    ASSERT_EQ(post("/6022", R"({"alarmId": 1, "enable": 1, "type": 1, "durationTime": 15, "effective": )" +
                                week_with(0, R"(["01:00", "02:00", 1])") + "}")
                  .out,
              TEXT_OK);
    const std::string untouched = bytes_of(stored_output(3));
    // Output 5 lies past the four outputs and is skipped without error. 1405 goes out for source 1
    // and then for target 0, and output 3 stays untouched.
    auto log = post_logged("/6022", R"({"alarmId": 1, "copyCnt": 2, "copyChn": [0, 5]})", 3);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1405, 1405, 3509}));
    EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 1);
    EXPECT_EQ(payload_as<channel_id_msg>(log[1]).channel, 0);
    const op_log_batch batch = payload_as<op_log_batch>(log[2]);
    EXPECT_EQ(batch.record.channel, 2);
    // Mask 3 sets bits 0 and 1: the source 1 and its one valid target 0.
    EXPECT_EQ(batch.channels.low, 3u);
    EXPECT_EQ(batch.channels.high, 0u);

    const alarm_out_record target = stored_output(0);
    EXPECT_EQ(target.id, 0);
    // The target keeps its own id and name but takes enable, type, duration and schedule from the
    // source.
    EXPECT_EQ(std::string(target.name), "AlarmOut1");
    EXPECT_EQ(target.enable, 1);
    EXPECT_EQ(target.type, 1);
    EXPECT_EQ(target.durationTime, 15);
    EXPECT_EQ(stored_schedule_span(0, 0), R"({"startTime":"01:00","endTime":"02:00","actionType":1})");
    EXPECT_EQ(bytes_of(stored_output(3)), untouched);

    // Several copies to the same outputs: each is told once, lowest first.
    log = post_logged("/6022", R"({"alarmId": 2, "copyCnt": 4, "copyChn": [3, 0, 3, 2]})", 4);
    EXPECT_EQ(ids_of(log), (std::vector<uint32_t>{1405, 1405, 1405, 3509}));
    EXPECT_EQ(payload_as<channel_id_msg>(log[1]).channel, 0);
    EXPECT_EQ(payload_as<channel_id_msg>(log[2]).channel, 3);
    // 0b1101 covers outputs 0, 2 and 3, that is the source 2 plus targets 0 and 3, with the
    // repeated 3 counted once.
    EXPECT_EQ(payload_as<op_log_batch>(log[3]).channels.low, 0b1101u);
}

TEST_F(AlarmsTest, OutputEndpointsRefuseBadIds)
{
    // Each endpoint has its own refusal: error text for /6022, an error JSON for /6021, and
    // nothing at all for /6023. alarmId 4 is one past the last output.
    const struct {
        const char *path;
        const char *body;
        const std::string &answer;
    } cases[] = {
        {"/6022", "not json", TEXT_CGI_ERROR},
        {"/6022", R"({"enable": 1})", TEXT_CGI_ERROR},
        {"/6022", R"({"alarmId": 4, "enable": 1})", TEXT_CGI_ERROR},
        {"/6022", R"({"alarmId": -1, "enable": 1})", TEXT_CGI_ERROR},
        {"/6021", "not json", JSON_CGI_ERROR},
        {"/6021", R"({"alarmId": 4})", JSON_CGI_ERROR},
        {"/6023", "not json", ""},
    };
    // Output records are read before and after, so any write by a refused request would show up.
    alarm_out_record before[MAX_ALARM_OUTS];
    read_alarm_outs(PATH_CONFIG_DB, before, MAX_ALARM_OUTS, nullptr);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const auto &c : cases)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
    EXPECT_TRUE(sim.messages().empty());
    alarm_out_record after[MAX_ALARM_OUTS];
    read_alarm_outs(PATH_CONFIG_DB, after, MAX_ALARM_OUTS, nullptr);
    for (int i = 0; i < MAX_ALARM_OUTS; ++i)
        EXPECT_EQ(bytes_of(after[i]), bytes_of(before[i])) << i;
}

TEST_F(AlarmsTest, ManualSwitchTellsTheDaemonAndLogs)
{
    const struct {
        const char *body;
        int32_t output, state;
    } cases[] = {
        {R"({"id": 3, "enable": 1})", 3, 1},
        {R"({})", 0, 0},
    };
    for (const auto &c : cases) {
        std::string answer;
        auto log = post_logged("/6023", c.body, 2, &answer);
        EXPECT_EQ(answer, TEXT_OK);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1409, 3485})) << c.body;
        // The 1409 payload is 8 bytes, holding the output and its state.
        ASSERT_EQ(log[0].payload.size(), 8u);
        const alarm_out_switch command = payload_as<alarm_out_switch>(log[0]);
        EXPECT_EQ(command.output, c.output) << c.body;
        EXPECT_EQ(command.state, c.state) << c.body;
        const op_log_record rec = payload_as<op_log_record>(log[1]);
        EXPECT_EQ(rec.sub_type, 204);
        EXPECT_EQ(rec.param_type, 911);
        // The log channel is one-based: output 3 is logged as 4.
        EXPECT_EQ(rec.channel, c.output + 1);
    }
}

TEST_F(AlarmsTest, OutputNamesListTheRecordersAndTheCameras)
{
    // Stores a name for camera 63's output 1 with delay 5. Each camera's entry holds two names, so
    // this one lands in the second slot.
    alarm_chnout_name name{63, 1, 5, {}};
    copy_text(name.alarmName, "siren");
    write_alarm_chnOut_event_name(PATH_CONFIG_DB, &name);
    json_ptr names = json_answer(get("/6032"));
    ASSERT_TRUE(names);
    EXPECT_EQ(member(names.get(), "nvr"), R"(["AlarmOut1","AlarmOut2","AlarmOut3","AlarmOut4"])");
    json_object *camera = json_member(names.get(), "camera");
    // There are 64 cameras, each an array of two output names that stay empty where nothing is
    // stored.
    ASSERT_EQ(json_count(camera), 64u);
    EXPECT_EQ(plain(json_at(camera, 0)), R"(["",""])");
    EXPECT_EQ(plain(json_at(camera, 63)), R"(["","siren"])");
}
