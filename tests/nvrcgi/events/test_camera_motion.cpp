// The camera's motion map read back through the core daemon ("/6098").
#include "events_test.h"


using namespace testing_nvr;

TEST_F(EventsTest, CameraMotionMapIsPrintedFromTheReply)
{
    camera_motion_map map{};
    map.enable = 1;
    copy_text(map.map, "0011");
    map.sensitivity = 5;
    map.channel = 4;
    map.result = 2;
    map.model_type = 7;
    map.fisheye_display = 3;
    camera_motion_map full = map;
    // The unterminated map is printed as 300 'f' characters.
    std::memset(full.map, 'f', sizeof full.map); // no terminator

    struct Case {
        const char *what;
        std::string frames;
        std::string answer;
    } cases[] = {
        {"one record", reply_frame(8206, map),
         std::string(JSON_HEADER) +
             R"({"map":"0011","sensitivity":5,"result":2,"enable":1,"modelType":7,"fishdisplay":3})"},
        {"a full map text", reply_frame(8206, full),
         std::string(JSON_HEADER) + R"({"map":")" + std::string(300, 'f') +
             R"(","sensitivity":5,"result":2,"enable":1,"modelType":7,"fishdisplay":3})"},
        {"less than a record", reply_frame(8206, map, 323), TEXT_CGI_ERROR},
        {"silence", "", TEXT_CGI_ERROR},
    };
    // Each case posts camera 4 and expects one 3206 request with a 4-byte channel payload.
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(3206, c.frames));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6098", R"({"id": 4})").out, c.answer) << c.what;
        auto log = sim.messages();
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3206})) << c.what;
        ASSERT_EQ(log[0].payload.size(), 4u);
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 4);
    }

    // Ids -1 and 64, a body without "id", and non-JSON each print nothing and send nothing.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const char *body : {R"({"id": -1})", R"({"id": 64})", R"({"chnid": 4})", "x"})
        EXPECT_EQ(post("/6098", body).out, "") << body;
    EXPECT_TRUE(sim.messages().empty());
}

TEST_F(EventsTest, SimulatedRecorderAnswersWithTheStoredMap)
{
    enable_camera(6);
    // In this mode the simulator answers the map read from the stored motion settings.
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    // This saves camera 6's motion settings, including motionTable "1100", which the map read
    // below returns.
    ASSERT_EQ(post("/6012", R"({"camId": 6, "enable": 1, "sensitivity": 3, "triChannels": "", "triAlarms": 0,)"
                            R"( "interval": 0, "motionTable": "1100", "enableKX": 1})")
                  .out,
              TEXT_OK);
    EXPECT_EQ(post("/6098", R"({"id": 6})").out,
              std::string(JSON_HEADER) +
                  R"({"map":"1100","sensitivity":3,"result":0,"enable":1,"modelType":0,"fishdisplay":0})");
    // Camera 7 has no saved settings, so its answer has an empty map, result 1 and enable 0.
    EXPECT_EQ(post("/6098", R"({"id": 7})").out,
              std::string(JSON_HEADER) +
                  R"({"map":"","sensitivity":0,"result":1,"enable":0,"modelType":0,"fishdisplay":0})");
}
