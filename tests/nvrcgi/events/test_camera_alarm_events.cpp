// The camera's input alarm ("/6090", "/6091") and audio alarm ("/6092",
// "/6093"): stored trigger copies, the settings pushed to the camera, and
// the camera's answers printed.
#include "events_test.h"

#include "oplog.h"
#include "records/camera_event_alarm.h"

using namespace testing_nvr;

TEST_F(EventsTest, CameraAlarmSavesCheckStoreAndPush)
{
    const std::string input = R"({"camId": 4, "enable": 1, "type": 2, "triActions": 3, "triChannels": "0110"})";
    const std::string audio = R"({"camId": 4, "enable": 1, "type": 2, "volume": 50, "duration": 6, "onEvent": 1,)"
                              R"( "offEvent": 0, "ongoingEvent": 1, "triActions": 3, "triChannels": "0110"})";
    // The simulator answers nothing, so it only records what the saves push.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string before = store_rows();
    // Camera 64, enable 2, type -1, a missing triActions and a non-JSON body are each refused by
    // both pages with no output.
    for (const char *body : {R"({"camId": 64, "enable": 1, "type": 0, "triActions": 0, "triChannels": ""})",
                             R"({"camId": 4, "enable": 2, "type": 0, "triActions": 0, "triChannels": ""})",
                             R"({"camId": 4, "enable": 1, "type": -1, "triActions": 0, "triChannels": ""})",
                             R"({"camId": 4, "enable": 1, "type": 0, "triChannels": ""})", "x"}) {
        EXPECT_EQ(post("/6091", body).out, "") << body;
        EXPECT_EQ(post("/6093", body).out, "") << body;
    }
    // A volume of -1 is refused on the audio page.
    EXPECT_EQ(post("/6093", R"({"camId": 4, "enable": 1, "type": 2, "volume": -1, "duration": 6, "onEvent": 1,)"
                            R"( "offEvent": 0, "ongoingEvent": 1, "triActions": 3, "triChannels": ""})")
                  .out,
              "");
    // The refused saves changed no row and sent no message.
    EXPECT_EQ(store_rows(), before);
    EXPECT_TRUE(sim.messages().empty());

    ASSERT_EQ(post("/6091", input).out, TEXT_OK);
    ASSERT_EQ(post("/6093", audio).out, TEXT_OK);
    // Each save sends two messages: the settings pushed to the camera, then an op log record.
    const auto log = sent(sim, 4);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3214, 3485, 3216, 3485}));
    // The input push carries only channel, enable and type. The triggers stay in the store.
    EXPECT_EQ(bytes_of(log[0]), bytes_of(camera_input_alarm_settings{4, 1, 2}));
    EXPECT_EQ(bytes_of(log[2]), bytes_of(audio_alarm_settings{4, 1, 2, 50, 6, 1, 0, 1}));
    EXPECT_EQ(payload_as<op_log_record>(log[1]).param_type, 923);
    EXPECT_EQ(payload_as<op_log_record>(log[3]).param_type, 924);
    // The audio save's log record names channel 5 for camId 4.
    EXPECT_EQ(payload_as<op_log_record>(log[3]).channel, 5);
    // Both kinds keep the trigger copy. "0110" sets bits 1 and 2, a mask of 6.
    for (const RecordKind *kind : {&cameraio_kind, &volumedetect_kind}) {
        camera_event_alarm_record r;
        store_read(PATH_CONFIG_DB, *kind, 4, &r);
        EXPECT_EQ(r.enable, 1) << kind->table;
        EXPECT_EQ(r.tri_actions, 3) << kind->table;
        EXPECT_EQ(r.tri_channels_mask, (1u << 1) | (1u << 2)) << kind->table;
        EXPECT_EQ(std::string(r.tri_channels), "0110") << kind->table;
    }
}

TEST_F(EventsTest, CameraAlarmRepliesArePrintedWithinTheirFields)
{
    camera_input_alarm_state input{};
    input.channel = 4;
    input.enable = 1;
    input.type = 2;
    input.tri_actions = 3;
    std::memset(input.tri_channels, '1', sizeof input.tri_channels); // no terminator
    audio_alarm_state audio{};
    audio.settings = {4, 1, 2, 50, 6, 7, 8, 9};
    audio.tri_actions = 3;
    copy_text(audio.tri_channels, "01");

    // frames are what the simulator answers request id with. A reply cut to 91 or 111 bytes, or
    // silence, ends with JSON_CGI_ERROR.
    struct Case {
        const char *what, *path;
        uint32_t id;
        std::string frames;
        std::string answer;
    } cases[] = {
        {"input", "/6090", 3213, reply_frame(8213, input),
         std::string(JSON_HEADER) + R"({"camId":4,"enable":1,"type":2,"triActions":3,"triChannels":")" +
             std::string(66, '1') + R"("})"},
        {"short input", "/6090", 3213, reply_frame(8213, input, 91), JSON_CGI_ERROR},
        {"input silence", "/6090", 3213, "", JSON_CGI_ERROR},
        {"audio", "/6092", 3215, reply_frame(8215, audio),
         std::string(JSON_HEADER) + R"({"camId":4,"enable":1,"type":2,"volume":50,"duration":6,"onEvent":7,)"
                                    R"("offEvent":8,"ongoingEvent":9,"triActions":3,"triChannels":"01"})"},
        {"short audio", "/6092", 3215, reply_frame(8215, audio, 111), JSON_CGI_ERROR},
    };
    // Each read sends exactly one request, whose payload is channel 4.
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(c.id, c.frames));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(get(c.path, "4").out, c.answer) << c.what;
        const auto log = sim.messages();
        ASSERT_EQ(ids_of(log), std::vector<uint32_t>{c.id}) << c.what;
        EXPECT_EQ(bytes_of(log[0]), bytes_of(channel_id_msg{4})) << c.what;
    }
    // Channel 64 is refused with nothing printed.
    EXPECT_EQ(get("/6090", "64").out, "");
}
