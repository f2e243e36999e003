// The cameras' alarm inputs and outputs: saving and copying their settings
// ("/6025", "/6029"), the camera's live state with the stored settings
// ("/6024", "/6028" and their replies), switching an output ("/6033"), and
// the simulated recorder's answers.
#include "alarms_test.h"

#include "records/alarm_chnin.h"
#include "records/alarm_chnin_name.h"
#include "records/alarm_chnout.h"

using namespace testing_nvr;

namespace {

// Reads the stored settings of one camera input, addressed by camera channel and by input index 0
// or 1.
alarm_chnin_event stored_event(int channel, int index)
{
    alarm_chnin_event r;
    read_alarm_chnIn_event(PATH_CONFIG_DB, channel, index, &r);
    return r;
}

// Input names are stored apart from the event record, which lets a copy skip them.
std::string input_name(int channel, int index)
{
    alarm_chnin_name name;
    read_alarm_chnIn_event_name(PATH_CONFIG_DB, channel, index, &name);
    return name.alarmName;
}

// Returns the whole name record so that delay and name can be compared in one byte string.
alarm_chnout_name output_name(int channel, int index)
{
    alarm_chnout_name name;
    read_alarm_chnOut_event_name(PATH_CONFIG_DB, channel, index, &name);
    return name;
}

// For example, index 1 with "_whiteled_esche" gives "alarm_chnIn1_whiteled_esche".
std::string white_table(int index, const char *what)
{
    return "alarm_chnIn" + std::to_string(index) + what;
}

// What the store keeps of a camera input's action set, with the list
// entries' own channel left out (a copy names its own channel there).
std::string input_actions(int channel, int index)
{
    // Appends the event record, the four action schedules, the white-light week and parameters,
    // and the PTZ entries. Two channels then compare as one string.
    std::string bytes = bytes_of(stored_event(channel, index));
    weekly_schedule schedule;
    // Kinds are read in a fixed order, so equal strings mean equal schedules kind by kind.
    for (const camera_alarm_kinds *kinds : {&alarm_chnin_effective_schedule_kinds, &alarm_chnin_audible_schedule_kinds,
                                            &alarm_chnin_mail_schedule_kinds, &alarm_chnin_ptz_schedule_kinds}) {
        camera_alarm_read(PATH_CONFIG_DB, *kinds, index, channel, &schedule);
        bytes += bytes_of(schedule);
    }
    white_led_schedule_key key{channel, {}};
    copy_text(key.table, white_table(index, "_whiteled_esche"));
    read_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &schedule);
    bytes += bytes_of(schedule);
    // The white-light parameters enter as JSON text rather than raw bytes.
    json_ptr white(white_led_params_to_json(channel, white_table(index, "_white_led_params")));
    bytes += plain(white.get());
    ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
    int count = 0;
    read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_CAMERA_ALARM_IN0 + index, channel, linkage, &count);
    for (int i = 0; i < count; ++i) {
        linkage[i].chn_id = 0;
        bytes += bytes_of(linkage[i]);
    }
    return bytes;
}

// The marker goes into the effective end hour, the audible action, the whiteInfo time, the second
// triChnAlarms entry and interval. Sets built with different markers therefore differ in each of
// these. Marker 4, for instance, gives interval 4 and triChnAlarms ["0110","4"].
std::string action_set(int marker)
{
    const std::string m = std::to_string(marker);
    return R"("effective": )" + week_with(0, R"(["00:00", "0)" + m + R"(:00", 1])") + R"(, "audible": )" +
           week_with(1, R"(["01:00", "02:00", )" + m + "]") + R"(, "email": )" +
           week_with(2, R"(["03:00", "04:00", 3])") + R"(, "ptz": )" + week_with(3, R"(["05:00", "06:00", 4])") +
           R"(, "white": )" + week_with(7, R"(["20:00", "23:59", 5])") + R"(, "whiteInfo": [[2, 1, )" + m +
           R"(]], "triChnAlarms": ["0110", ")" + m + R"("], "triAlarms": 3, "interval": )" + m +
           R"(, "email_interval": 11, "ptz_interval": 12, "alarmout_interval": 13, "white_interval": 14,)"
           R"( "triChannels": "0101")";
}

// A question that is answered with frames, or not at all.
ProcResult ask(const char *path, const std::string &body, uint32_t id, const std::string &frames)
{
    // The simulator is scripted to answer message id with the given frames. An empty frames string
    // leaves the request unanswered.
    CoreSim sim(AlarmsTest::root(), answer_script(id, frames));
    EXPECT_TRUE(sim.ready());
    return AlarmsTest::post(path, body);
}

} // namespace

TEST_F(AlarmsTest, CameraInputSaveWithOnlyTheInterval)
{
    const alarm_chnin_event other = stored_event(4, 0);
    // Only interval is sent, for input 1. The save also sets interval_mode to 2, sends 1417 with a
    // 64-bit mask of bit 4, and leaves input 0 as it was.
    auto log = post_logged("/6025", R"({"chnid": 4, "alarmId": 1, "interval": 9})", 1);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1417}));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg(uint64_t{1} << 4)));
    const alarm_chnin_event r = stored_event(4, 1);
    EXPECT_EQ(r.interval, 9);
    EXPECT_EQ(r.interval_mode, 2);
    EXPECT_EQ(bytes_of(stored_event(4, 0)), bytes_of(other));

    // A key of no record field leaves the mode alone.
    post_logged("/6025", R"({"chnid": 4, "alarmId": 0, "triAlarms": 1})", 1);
    EXPECT_EQ(stored_event(4, 0).tri_alarms, 1);
    // The mode stays 0 here, unlike the interval-only save above.
    EXPECT_EQ(stored_event(4, 0).interval_mode, 0);
}

TEST_F(AlarmsTest, CameraInputCopyCarriesBothInputsToTheListedChannels)
{
    // Input 0 of camera 3 gets action set 1 first, so its two inputs differ before the copy.
    ASSERT_EQ(post("/6025", R"({"chnid": 3, "alarmId": 0, )" + action_set(1) + "}").out, TEXT_OK);
    for (int index = 0; index < 2; ++index) {
        // One preset entry per input on camera 3, preset 6 for input 0 and 7 for input 1. This
        // shows whether a copy moves them to camera 5.
        const ptz_linkage entry{3, 9 + index, 0, PTZ_ACTION_PRESET, 6 + index, 0, 0};
        write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_CAMERA_ALARM_IN0 + index, &entry);
    }
    // Camera 4 is not in the copy list, so all its action state must stay byte for byte.
    const std::string untouched = input_actions(4, 0) + input_actions(4, 1);

    // A 70-character name is stored cut to 63, as checked below.
    const std::string long_name(70, 'w');
    std::string answer;
    auto log = post_logged("/6025",
                           R"({"chnid": 3, "alarmId": 1, )" + action_set(2) +
                               R"(, "alarmCnt": 2, "alarm": [{"alarmEnable": 1, "alarmType": 0, "alarmName": "door"},)"
                               R"( {"alarmEnable": 0, "alarmType": 1, "alarmName": ")" +
                               long_name + R"("}], "copyCnt": 1, "copyChn": [5]})",
                           2, &answer);
    EXPECT_EQ(answer, TEXT_OK);
    // 3325 comes first with the terminal entries and the mask, then 1417 with the mask alone.
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3325, 1417}));
    camera_alarm_ins_update update{};
    // The entries mirror the posted alarm array: input 0 enabled with type 0, input 1 disabled
    // with type 1.
    update.alarms[0] = {0, 1, 0, 0};
    update.alarms[1] = {0, 0, 1, 1};
    update.alarmCnt = 2;
    // The mask holds the source camera 3 and the copy target 5.
    update.channels = mask_msg((1u << 3) | (1u << 5));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(update));
    EXPECT_EQ(bytes_of(log[1]), bytes_of(update.channels));

    EXPECT_EQ(input_name(3, 0), "door");
    EXPECT_EQ(input_name(3, 1), std::string(63, 'w'));
    // Interval 2 comes from action_set(2), which was posted for input 1.
    EXPECT_EQ(stored_event(3, 1).interval, 2);
    for (int index = 0; index < 2; ++index) {
        // With alarmCnt 2 both inputs reach camera 5, not only alarmId 1.
        EXPECT_EQ(input_actions(5, index), input_actions(3, index)) << index;
        EXPECT_EQ(input_name(5, index), "") << index; // names are not copied
        ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
        int count = 0;
        read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_CAMERA_ALARM_IN0 + index, 5, linkage, &count);
        ASSERT_EQ(count, 1);
        // The copied entry now names camera 5 and keeps the source's preset.
        EXPECT_EQ(linkage[0].chn_id, 5);
        EXPECT_EQ(linkage[0].acto_ptz_preset, 6 + index);
    }
    // The two source inputs hold different sets, so the equal pairs above are not trivially empty.
    EXPECT_NE(input_actions(3, 0), input_actions(3, 1));
    EXPECT_EQ(input_actions(4, 0) + input_actions(4, 1), untouched);

    // With alarmCnt 1 only input 0 is copied; without a copy list the
    // camera is told about the channel alone.
    ASSERT_EQ(post("/6025", R"({"chnid": 3, "alarmId": 1, "interval": 7})").out, TEXT_OK);
    log = post_logged("/6025", R"({"chnid": 3, "alarmId": 0, "alarmCnt": 1, "alarm": [{}], "copyCnt": 2,)"
                               R"( "copyChn": [6, 3]})",
                      2);
    // copyChn names the source 3 itself. The mask sets bits 3 and 6 once each.
    EXPECT_EQ(payload_as<camera_alarm_ins_update>(log[0]).channels.low, (1u << 3) | (1u << 6));
    EXPECT_EQ(input_actions(6, 0), input_actions(3, 0));
    // Input 1 was not copied, so camera 6 keeps interval 0 rather than 7.
    EXPECT_EQ(stored_event(6, 1).interval, 0);
    // Even with alarmCnt 0 and no copy list, 3325 still goes out. Its entries are zero except
    // index 1 on the second, and the mask holds only camera 3.
    log = post_logged("/6025", R"({"chnid": 3, "alarmId": 0, "alarmCnt": 0})", 2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3325, 1417}));
    camera_alarm_ins_update none{};
    none.alarms[1].index = 1;
    none.channels = mask_msg(1u << 3);
    EXPECT_EQ(bytes_of(log[0]), bytes_of(none));
}

TEST_F(AlarmsTest, CameraAlarmSavesRefuseWhatTheMessageCannotCarry)
{
    // The whole store is dumped, so any row a refused body touched would show at the end.
    const std::string dump = store_rows();
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // These are refused: no body or not JSON, chnid outside 0..63, alarmId outside 0..1, alarmCnt
    // 3 (more than the two entries the message holds) or negative, an alarm array shorter than
    // alarmCnt or with a non-object entry, and alarmCnt with no array.
    const char *bodies[] = {
        "",
        "not json",
        R"({"chnid": 64, "interval": 1})",
        R"({"chnid": -1, "interval": 1})",
        R"({"chnid": 1, "alarmId": 2, "interval": 1})",
        R"({"chnid": 1, "alarmId": -1, "interval": 1})",
        R"({"chnid": 1, "alarmCnt": 3, "alarm": [{}, {}, {}]})",
        R"({"chnid": 1, "alarmCnt": -1, "interval": 1})",
        R"({"chnid": 1, "alarmCnt": 2, "alarm": [{}], "interval": 1})",
        R"({"chnid": 1, "alarmCnt": 1, "alarm": [1, {}], "interval": 1})",
        R"({"chnid": 1, "alarmCnt": 1, "interval": 1})",
    };
    for (const char *path : {"/6025", "/6029"})
        for (const char *body : bodies)
            EXPECT_EQ(post(path, body).out, JSON_CGI_ERROR) << path << " " << body;
    // The state requests check the same channel range before asking the camera.
    for (const char *path : {"/6024", "/6028"})
        for (const char *body : {"", "x", R"({"chnid": 64})", R"({"chnid": -1})"})
            EXPECT_EQ(post(path, body).out, JSON_CGI_ERROR) << path << " " << body;
    EXPECT_EQ(post("/6033", "x").out, TEXT_CGI_ERROR);
    // The simulator gets time to receive a message, and none may arrive.
    EXPECT_TRUE(sim.wait_messages(1, 300).empty());
    EXPECT_EQ(store_rows(), dump);
}

TEST_F(AlarmsTest, CameraOutputCopyCarriesTheDelayButNotTheName)
{
    ASSERT_EQ(post("/6029", R"({"chnid": 2, "alarmId": 0, "effective": )" +
                                week_with(0, R"(["01:00", "02:00", 1])") + "}")
                  .out,
              TEXT_OK);
    // Camera 7's output 1 is named "keep" ahead of time to see whether the copy overwrites names.
    const alarm_chnout_name keep{7, 1, 0, "keep"};
    write_alarm_chnOut_event_name(PATH_CONFIG_DB, &keep);

    // copyChn names the source 2 and channel 70, past the last camera, and neither is a copy
    // target. Only camera 7 receives the copy.
    auto log = post_logged("/6029",
                           R"({"chnid": 2, "alarmId": 1, "effective": )" + week_with(1, R"(["03:00", "04:00", 2])") +
                               R"(, "alarmCnt": 2, "alarm": [{"alarmType": 1, "delayTime": 10, "alarmName": "siren"},)"
                               R"( {"alarmType": 0, "delayTime": 20, "alarmName": "light"}],)"
                               R"( "copyCnt": 3, "copyChn": [7, 2, 70]})",
                           2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3324, 1418}));
    camera_alarm_outs_update update{};
    // The entries carry the posted types: 1 for output 0, 0 for output 1.
    update.alarms[0] = {0, 0, 1};
    update.alarms[1] = {0, 1, 0};
    update.alarmCnt = 2;
    update.channels = mask_msg((1u << 2) | (1u << 7));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(update));
    EXPECT_EQ(bytes_of(log[1]), bytes_of(update.channels));

    EXPECT_EQ(bytes_of(output_name(2, 0)), bytes_of(alarm_chnout_name{2, 0, 10, "siren"}));
    EXPECT_EQ(bytes_of(output_name(2, 1)), bytes_of(alarm_chnout_name{2, 1, 20, "light"}));
    // Camera 7 takes the delays 10 and 20 but keeps its own names: empty for output 0, "keep" for
    // output 1. Camera 6 is not listed and stays zero.
    EXPECT_EQ(bytes_of(output_name(7, 0)), bytes_of(alarm_chnout_name{7, 0, 10, ""}));
    EXPECT_EQ(bytes_of(output_name(7, 1)), bytes_of(alarm_chnout_name{7, 1, 20, "keep"}));
    EXPECT_EQ(bytes_of(output_name(6, 0)), bytes_of(alarm_chnout_name{6, 0, 0, ""}));
    for (int index = 0; index < 2; ++index) {
        weekly_schedule source, copy;
        read_alarm_chnOut_effective_schedule(PATH_CONFIG_DB, 2, index, &source);
        read_alarm_chnOut_effective_schedule(PATH_CONFIG_DB, 7, index, &copy);
        EXPECT_EQ(first_span(copy, index), first_span(source, index)) << index;
        // This rules out both sides being merely empty spans.
        EXPECT_NE(first_span(copy, index), R"({"startTime":"","endTime":"","actionType":0})") << index;
    }

    // Without alarmCnt the camera hears nothing but the change.
    log = post_logged("/6029", R"({"chnid": 2, "alarmId": 1})", 1);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1418}));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg(1u << 2)));
}

TEST_F(AlarmsTest, CameraInputStateIsPrintedWithTheStoredSet)
{
    ASSERT_EQ(post("/6025", R"({"chnid": 3, "alarmId": 1, )" + action_set(4) +
                                R"(, "alarmCnt": 1, "alarm": [{"alarmName": "door"}]})")
                  .out,
              TEXT_OK);
    // The camera reports channel 3 with two inputs: input 0 enabled and active, input 1 of type 1.
    // The second frame, all 9s, must not reach the answer.
    const camera_alarm_ins_state state{3, {1, 0}, {0, 1}, {1, 0}, 2};
    const camera_alarm_ins_state second{9, {9, 9}, {9, 9}, {9, 9}, 9};
    // 3298 is the request's message id and 8298 the id of the reply frames.
    json_ptr answer = json_answer(ask("/6024", R"({"chnid": 3})", 3298, frames(8298, std::vector{state, second})));
    ASSERT_TRUE(answer);
    EXPECT_EQ(key_order(answer.get()), "chnid alarmCnt alarm");
    EXPECT_EQ(member(answer.get(), "chnid"), "3");
    EXPECT_EQ(member(answer.get(), "alarmCnt"), "2");
    json_object *alarms = json_member(answer.get(), "alarm");
    ASSERT_EQ(json_count(alarms), 2u);
    json_object *first = json_at(alarms, 0), *input1 = json_at(alarms, 1);
    EXPECT_EQ(key_order(first), "alarmEnable alarmType alarmStatus alarmName effective audible interval email "
                                "email_interval ptz ptz_interval alarmout_interval triAlarms triChannels "
                                "triChnAlarms white whiteInfo white_interval");
    EXPECT_EQ(member(first, "alarmEnable"), "1");
    // Enable, type and status come from the camera's reply; name and actions come from the store.
    EXPECT_EQ(member(first, "alarmStatus"), "1");
    EXPECT_EQ(member(first, "alarmName"), R"("door")");
    // Only input 1 was saved, so input 0 shows interval 0 while input 1 shows 4 from
    // action_set(4).
    EXPECT_EQ(member(first, "interval"), "0");
    EXPECT_EQ(member(input1, "alarmType"), "1");
    EXPECT_EQ(member(input1, "alarmName"), R"("")");
    EXPECT_EQ(member(input1, "interval"), "4");
    EXPECT_EQ(member(input1, "triChannels"), R"("0101")");
    EXPECT_EQ(member(input1, "triChnAlarms"), R"(["0110","4"])");
    // whiteInfo [[2, 1, 4]] is printed as an object with chnid, mode and time.
    EXPECT_EQ(member(input1, "whiteInfo"), R"([{"chnid":2,"mode":1,"time":4}])");
    EXPECT_EQ(plain(json_at(json_at(json_member(input1, "audible"), 1), 0)),
              R"({"startTime":"01:00","endTime":"02:00","actionType":4})");

    // A reply one byte shorter than the state is refused, and so is no reply at all.
    const std::string short_frame = reply_frame(8298, state, sizeof state - 1);
    EXPECT_EQ(ask("/6024", R"({"chnid": 3})", 3298, short_frame).out, JSON_CGI_ERROR);
    EXPECT_EQ(ask("/6024", R"({"chnid": 3})", 3298, "").out, JSON_CGI_ERROR);
}

TEST_F(AlarmsTest, CameraOutputStateIsPrintedWithNamesAndSchedules)
{
    ASSERT_EQ(post("/6029", R"({"chnid": 3, "alarmId": 1, "effective": )" +
                                week_with(2, R"(["05:00", "06:00", 1])") +
                                R"(, "alarmCnt": 2, "alarm": [{}, {"delayTime": 30, "alarmName": "siren"}]})")
                  .out,
              TEXT_OK);
    // Camera 3 reports output 0 with type 1 and off, output 1 with type 0 and on.
    const camera_alarm_outs_state state{3, {1, 0}, {0, 1}, 2};
    const camera_alarm_outs_state second{9, {9, 9}, {9, 9}, 9};
    json_ptr answer = json_answer(ask("/6028", R"({"chnid": 3})", 3296, frames(8296, std::vector{state, second})));
    ASSERT_TRUE(answer);
    EXPECT_EQ(key_order(answer.get()), "chnid alarmCnt alarm");
    // chnid 3 and alarmCnt 2 joined together give "32".
    EXPECT_EQ(member(answer.get(), "chnid") + member(answer.get(), "alarmCnt"), "32");
    json_object *alarms = json_member(answer.get(), "alarm");
    ASSERT_EQ(json_count(alarms), 2u);
    json_object *output1 = json_at(alarms, 1);
    EXPECT_EQ(key_order(output1), "alarmType alarmStatus alarmName delayTime effective");
    EXPECT_EQ(plain(json_at(json_at(json_member(output1, "effective"), 2), 0)),
              R"({"startTime":"05:00","endTime":"06:00","actionType":1})");
    json_object_object_del(output1, "effective");
    // Delay and name come from the store; type and status come from the camera.
    EXPECT_EQ(plain(output1), R"({"alarmType":0,"alarmStatus":1,"alarmName":"siren","delayTime":30})");
    json_object *output0 = json_at(alarms, 0);
    EXPECT_EQ(plain(json_at(json_at(json_member(output0, "effective"), 2), 0)),
              R"({"startTime":"","endTime":"","actionType":0})");
    json_object_object_del(output0, "effective");
    EXPECT_EQ(plain(output0), R"({"alarmType":1,"alarmStatus":0,"alarmName":"","delayTime":0})");

    // A reply cut to 20 bytes is refused.
    EXPECT_EQ(ask("/6028", R"({"chnid": 3})", 3296, reply_frame(8296, state, 20)).out, JSON_CGI_ERROR);
    EXPECT_EQ(ask("/6028", R"({"chnid": 3})", 3296, "").out, JSON_CGI_ERROR);
}

TEST_F(AlarmsTest, CameraAlarmRequestsAndTheOutputSwitch)
{
    // Each request sends exactly one message, and msg builds the expected id and payload bytes.
    struct Case {
        const char *path;
        const char *body;
        Sent want;
    } cases[] = {
        {"/6024", R"({"chnid": 63})", msg(3298, channel_id_msg{63})},
        {"/6028", R"({"chnid": 0})", msg(3296, channel_id_msg{0})},
        // The camera knows its outputs: nothing is checked.
        {"/6033", R"({"chnid": 70, "alarmId": 5, "state": 1})", msg(3352, camera_alarm_out_switch{70, 5, 1})},
        {"/6033", "{}", msg(3352, camera_alarm_out_switch{0, 0, 0})},
    };
    for (const Case &c : cases) {
        auto log = post_logged(c.path, c.body, 1);
        ASSERT_EQ(log.size(), 1u) << c.path;
        EXPECT_EQ(log[0].id, c.want.id) << c.path;
        EXPECT_EQ(bytes_of(log[0]), c.want.payload) << c.path << " " << c.body;
    }
    std::string answer;
    // The switch answers with plain OK text.
    post_logged("/6033", R"({"chnid": 1, "alarmId": 0, "state": 0})", 1, &answer);
    EXPECT_EQ(answer, TEXT_OK);
}

TEST_F(AlarmsTest, SimulatedRecorderRemembersCameraAlarmSettings)
{
    // Camera 2 is enabled and the simulator runs as a recorder, which answers the state requests
    // from what it has received.
    enable_camera(2);
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());

    ASSERT_EQ(post("/6025", R"({"chnid": 2, "alarmCnt": 2, "alarm": [{"alarmEnable": 1, "alarmType": 1},)"
                            R"( {"alarmEnable": 1}]})")
                  .out,
              TEXT_OK);
    ASSERT_EQ(post("/6029", R"({"chnid": 2, "alarmCnt": 1, "alarm": [{"alarmType": 1}]})").out, TEXT_OK);
    ASSERT_EQ(post("/6033", R"({"chnid": 2, "alarmId": 1, "state": 1})").out, TEXT_OK);
    sim.wait_messages(6); // 3325, 1417, 3324, 1418, 3352 reached the recorder

    json_ptr inputs = json_answer(post("/6024", R"({"chnid": 2})"));
    EXPECT_EQ(member(inputs.get(), "alarmCnt"), "2");
    json_object *alarms = json_member(inputs.get(), "alarm");
    // Input 0 was saved enabled with type 1; input 1 was saved enabled and left at type 0.
    EXPECT_EQ(member(json_at(alarms, 0), "alarmEnable") + member(json_at(alarms, 0), "alarmType"), "11");
    EXPECT_EQ(member(json_at(alarms, 1), "alarmEnable") + member(json_at(alarms, 1), "alarmType"), "10");
    json_ptr outputs = json_answer(post("/6028", R"({"chnid": 2})"));
    alarms = json_member(outputs.get(), "alarm");
    // Output 0 was saved with type 1 and stays off. Output 1 keeps type 0 and is on after the
    // /6033 switch.
    EXPECT_EQ(member(json_at(alarms, 0), "alarmType") + member(json_at(alarms, 0), "alarmStatus"), "10");
    EXPECT_EQ(member(json_at(alarms, 1), "alarmType") + member(json_at(alarms, 1), "alarmStatus"), "01");

    // A channel without a camera has no alarm terminals.
    json_ptr none = json_answer(post("/6024", R"({"chnid": 3})"));
    EXPECT_EQ(member(none.get(), "alarmCnt"), "0");
    EXPECT_EQ(member(json_at(json_member(none.get(), "alarm"), 0), "alarmEnable"), "0");
}
