// An alarm input's event action set: read whole ("/6026"), saved key by key
// and copied to other inputs ("/6027").
#include "alarms_test.h"

using namespace testing_nvr;

namespace {

// The first span of the given day in the schedule under key, reached by index through the JSON.
json_object *day_span(json_object *set, const char *key, size_t day)
{
    return json_at(json_at(json_member(set, key), day), 0);
}

// Everything the store keeps of an input's event but its record.
std::string actions_snapshot(int input)
{
    // Concatenates the bytes of the four schedules, the whiteled schedule and params, and the PTZ
    // linkage array, so a single string comparison covers them all.
    std::string bytes;
    weekly_schedule schedule;
    for (const RecordKind *kind : {&alarmin_effective_schedule_kind, &alarmin_audible_schedule_kind,
                                   &alarmin_email_schedule_kind, &alarmin_ptz_schedule_kind}) {
        store_read(PATH_CONFIG_DB, *kind, input, &schedule);
        bytes += bytes_of(schedule);
    }
    white_led_schedule_key key{input, "alarmin_whiteled_esche"};
    read_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &schedule);
    bytes += bytes_of(schedule);
    white_led_params params;
    read_whiteled_params(PATH_CONFIG_DB, input, &params, "alarm_in_white_led_params", nullptr);
    bytes += bytes_of(params);
    ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
    read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_ALARM_IN, input, linkage, nullptr);
    return bytes + bytes_of(linkage);
}

// Every key of the action set but alarmId, without braces, so each caller puts its own alarmId in
// front. The triSnapshot of 70 characters is read back cut to 65, and the body's enable 0 is not
// what gets stored.
const std::string FULL_SET =
    R"("effective": )" + week_with(0, R"(["00:00", "12:00", 1])") + R"(, "audible": )" +
    week_with(1, R"(["01:00", "02:00", 2])") + R"(, "email": )" + week_with(2, R"(["03:00", "04:00", 3])") +
    R"(, "ptz": )" + week_with(3, R"(["05:00", "06:00", 4])") + R"(, "white": )" +
    week_with(7, R"(["20:00", "23:59", 5])") +
    R"(, "whiteInfo": [[2, 1, 30]], "triChnAlarms": ["0110", "1"], "alarmType": 1, "name": "hall",)"
    R"( "triAlarms": 3, "interval": 10, "email_interval": 11, "ptz_interval": 12, "alarmout_interval": 13,)"
    R"( "white_interval": 14, "triChannels": "0101", "triSnapshot": ")" + std::string(70, '1') + R"(", "enable": 0)";

} // namespace

TEST_F(AlarmsTest, ActionSetIsSavedKeyByKeyAndReadBackWhole)
{
    std::string answer;
    // One message, 1415, whose 8-byte mask has only bit 2 set, 4, for the input saved.
    auto log = post_logged("/6027", R"({"alarmId": 2, )" + FULL_SET + "}", 1, &answer);
    EXPECT_EQ(answer, TEXT_OK);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1415}));
    ASSERT_EQ(log[0].payload.size(), 8u);
    EXPECT_EQ(payload_as<channel_mask_msg>(log[0]).low, 1u << 2);

    const alarm_in_record r = stored_input(2);
    EXPECT_EQ(r.enable, 2); // set by the interval, not by the body's enable
    EXPECT_EQ(r.email_interval_mode, 2);
    // triChannels 0101 sets bits 1 and 3, giving 10.
    EXPECT_EQ(r.tri_channels_mask, (1u << 1) | (1u << 3));

    json_ptr set = json_answer(post("/6026", R"({"alarmId": 2})"));
    ASSERT_TRUE(set);
    // The read lists its keys in this order, whatever order the saved body had.
    EXPECT_EQ(key_order(set.get()),
              "alarmId name alarmType enable triAlarms interval email_interval ptz_interval alarmout_interval "
              "triChannels triSnapshot effective audible email ptz triChnAlarms white whiteInfo white_interval");
    const struct {
        const char *key;
        std::string value;
    } expected[] = {
        {"alarmId", "2"},
        {"name", R"("hall")"},
        {"alarmType", "1"},
        {"enable", "2"},
        {"triAlarms", "3"},
        {"interval", "10"},
        {"email_interval", "11"},
        {"ptz_interval", "12"},
        {"alarmout_interval", "13"},
        {"triChannels", R"("0101")"},
        {"triSnapshot", '"' + std::string(65, '1') + '"'},
        {"triChnAlarms", R"(["0110","1"])"},
        {"whiteInfo", R"([{"chnid":2,"mode":1,"time":30}])"},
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
    // Each schedule is checked on the day its span was put on.
    for (const auto &s : spans)
        EXPECT_EQ(plain(day_span(set.get(), s.key, s.day)), s.span) << s.key;
}

TEST_F(AlarmsTest, ActionSaveTouchesOnlyWhatTheBodyCarries)
{
    // With neither interval key, enable and email_interval_mode stay 0. interval 4 sets enable to
    // 2, and email_interval 6 sets the mode to 2; each leaves the other field at 0 and the name as
    // it was.
    const struct {
        int input;
        const char *keys;
        int32_t enable, email_mode, interval, email_interval;
    } cases[] = {
        {5, "", 0, 0, 0, 0},
        {6, R"(, "interval": 4)", 2, 0, 4, 0},
        {7, R"(, "email_interval": 6)", 0, 2, 0, 6},
    };
    for (const auto &c : cases) {
        const std::string body = R"({"alarmId": )" + std::to_string(c.input) + c.keys + "}";
        const std::string name_before = stored_input(c.input).name;
        auto log = post_logged("/6027", body, 1);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1415})) << body;
        // The mask names the saved input, so input 6 gives 64.
        EXPECT_EQ(payload_as<channel_mask_msg>(log[0]).low, 1u << c.input) << body;
        const alarm_in_record r = stored_input(c.input);
        EXPECT_EQ(r.enable, c.enable) << body;
        EXPECT_EQ(r.email_interval_mode, c.email_mode) << body;
        EXPECT_EQ(r.interval, c.interval) << body;
        EXPECT_EQ(r.email_interval, c.email_interval) << body;
        EXPECT_EQ(std::string(r.name), name_before) << body;
    }
}

TEST_F(AlarmsTest, CopyCarriesTheActionsButNotTheNameOrTriggerChannels)
{
    ASSERT_EQ(post("/6027", R"({"alarmId": 1, )" + FULL_SET + "}").out, TEXT_OK);
    // One PTZ linkage entry for input 1, written straight into the store so that the copy has an
    // entry to carry.
    ptz_linkage e{1, 9, 0, PTZ_ACTION_PRESET, 6, 0, 0};
    write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_ALARM_IN, &e);
    const std::string source_actions = actions_snapshot(1);
    // Input 0 is not a target, so its record and actions must not change.
    const std::string untouched = bytes_of(stored_input(0)) + actions_snapshot(0);

    // 3 is listed twice, the source and an input the recorder lacks are skipped.
    auto log = post_logged("/6027", R"({"alarmId": 1, "copyCnt": 5, "copyChn": [3, 3, 1, 16, 70]})", 1);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1415}));
    // Only input 3 is written, so the mask holds the source and the target: 2 + 8 = 10.
    EXPECT_EQ(payload_as<channel_mask_msg>(log[0]).low, (1u << 1) | (1u << 3));

    const alarm_in_record source = stored_input(1), target = stored_input(3);
    EXPECT_EQ(target.id, 3);
    // The target keeps its own name and trigger channels, while the rest of the record follows the
    // source.
    EXPECT_EQ(std::string(target.name), "AlarmIn4");
    EXPECT_EQ(std::string(target.tri_channels), "");
    EXPECT_EQ(target.tri_channels_mask, 0u);
    EXPECT_EQ(target.type, source.type);
    EXPECT_EQ(target.enable, source.enable);
    EXPECT_EQ(target.interval, source.interval);
    EXPECT_EQ(target.email_interval_mode, source.email_interval_mode);
    EXPECT_EQ(target.email_interval, source.email_interval);
    EXPECT_EQ(std::string(target.tri_snapshot), source.tri_snapshot);
    EXPECT_EQ(target.tri_alarms, source.tri_alarms);
    EXPECT_EQ(target.ptz_interval, source.ptz_interval);
    EXPECT_EQ(target.alarmout_interval, source.alarmout_interval);
    EXPECT_EQ(target.white_interval, source.white_interval);
    EXPECT_EQ(std::string(target.tri_chn_alarms[0]), source.tri_chn_alarms[0]);
    EXPECT_EQ(std::string(target.tri_chn_alarms[1]), source.tri_chn_alarms[1]);

    // The copies name their own input.
    json_ptr target_set = json_answer(post("/6026", R"({"alarmId": 3})"));
    json_ptr source_set = json_answer(post("/6026", R"({"alarmId": 1})"));
    for (const char *key : {"effective", "audible", "email", "ptz", "white", "whiteInfo"})
        EXPECT_EQ(member(target_set.get(), key), member(source_set.get(), key)) << key;
    ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
    int count = 0;
    // Exactly one entry, the copy, which keeps preset 6.
    read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_ALARM_IN, 3, linkage, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(linkage[0].chn_id, 3);
    EXPECT_EQ(linkage[0].acto_ptz_preset, 6);

    // The copy only reads the source: its actions still match the snapshot taken before.
    EXPECT_EQ(actions_snapshot(1), source_actions);
    EXPECT_EQ(bytes_of(stored_input(0)) + actions_snapshot(0), untouched);
}

TEST_F(AlarmsTest, ActionSetRefusesBadBodiesAndInputs)
{
    const std::string before = bytes_of(stored_input(0)) + actions_snapshot(0);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // On both paths, a missing body, a body that is not JSON, and inputs 16 and -1 all answer
    // JSON_CGI_ERROR, send nothing and leave input 0 unchanged.
    for (const char *path : {"/6026", "/6027"})
        for (const char *body : {"", "not json", R"({"alarmId": 16, "interval": 5})", R"({"alarmId": -1, "interval": 5})"})
            EXPECT_EQ(post(path, body).out, JSON_CGI_ERROR) << path << " " << body;
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(bytes_of(stored_input(0)) + actions_snapshot(0), before);
}
