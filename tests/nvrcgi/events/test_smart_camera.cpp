// The camera's smart event, analysis and people counting settings through
// the core daemon: the blocks sent, the answers printed, and the switch the
// writers keep in the store.
#include "events_test.h"

#include "json_read.h"
#include "records/smart_event.h"
#include "wire/analytics.h"

using namespace testing_nvr;

namespace {

// Reads the record that keeps a camera event's `enable`, by channel and event number.
smart_event_record stored_event(int channel, int event)
{
    smart_event_record r;
    read_smart_event(PATH_CONFIG_DB, channel, event, &r);
    return r;
}

// Builds the daemon's reply to a write carrying `result`. Its id is 5000 above the write's id, as
// every reply frame in this file is.
std::string result_frame(uint32_t write_id, int32_t result)
{
    return reply_frame(write_id + 5000, result);
}

} // namespace

TEST_F(EventsTest, CameraWritersSendTheirBlocksAndStoreTheSwitchFirst)
{
    // The posted region has 400 characters, but the block is expected to hold 299, so the writer
    // cuts the text to fit. The posted sensitivity 4 is not expected in the block, which leaves
    // sensitivity zero.
    smart_event_block loiter{};
    loiter.channel = 3;
    loiter.enable = 1;
    loiter.time = 7;
    loiter.size = 9;
    copy_text(loiter.region, std::string(299, 'r'));

    line_crossing_block line{};
    line.channel = 3;
    line.enable = 1;
    line.lines[0] = {960, 540, 1920, 1080, 2};
    for (int k = 1; k < CROSSING_LINES; ++k)
        line.lines[k] = {1, 1, 1, 1, 0};

    object_block object{3, 1, 0, 15, {}, {}};
    copy_text(object.region, "1,1;5,5");

    // The minimum and maximum origins follow the same position mapping as the line. The posted
    // minWidth 0 and minHeight -5 are expected as 1.
    analysis_block analysis{3, 0, 12, 1, 2, 3, 1920, 1080, {960, 540, 1, 1}, {1920, 1080, 1920, 1080}};

    people_counting_block counting{3, 1, 1920, 1080, 1920, 1080, 1, 1, 1, 2, 1, 1, 1, 10, 1, 20, 0, 30};

    const struct {
        const char *path;
        std::string body;
        Sent block;
        // For the analysis write this is -1, because it keeps no switch in any event record.
        int event; // whose record keeps `enable`
    } cases[] = {
        {"/6141",
         R"({"chnid": 3, "type": 5, "enable": 1, "time": 7, "size": 9, "sensitivity": 4, "region": ")" +
             std::string(400, 'r') + R"("})",
         msg(MSG_LOITERING_WRITE, loiter), 5},
        {"/6139",
         R"({"chnid": 3, "type": 4, "enable": 1, "line": [{"direction": 2, "position": "230;130;460;260"},)"
         R"( {"position": "0;0;0;0"}]})",
         msg(MSG_LINE_CROSSING_WRITE, line), 4},
        {"/6171",
         R"({"chnid": 3, "type": 8, "enable": 1, "left_enable": 1, "min_time": 15, "region": "1,1;5,5",)"
         R"( "triAlarms": 6, "interval": 7, "email_interval": 8, "triChannels": "0101"})",
         msg(MSG_OBJECT_WRITE, object), 8},
        {"/6147",
         R"({"chnid": 3, "fps": 12, "mode": 1, "installation": 2, "analysis": 3, "width": 1920, "height": 1080,)"
         R"( "minStartX": 230, "minStartY": 130, "minWidth": 0, "minHeight": -5, "maxStartX": 460,)"
         R"( "maxStartY": 260, "maxWidth": 460, "maxHeight": 260})",
         msg(MSG_ANALYSIS_WRITE, analysis), -1},
        {"/6145",
         R"({"chnid": 3, "type": 7, "enable": 1, "width": 1920, "height": 1080, "position": "460;260;0;0",)"
         R"( "osd": 1, "text": 1, "fontSize": 2, "triggerEnableByIn": 1, "inThresholds": 10,)"
         R"( "triggerEnableByOut": 1, "outThresholds": 20, "sumThresholds": 30, "triggerEnable": 1})",
         msg(MSG_PEOPLE_COUNTING_WRITE, counting), 7},
    };
    // Each writer runs once with result 0, answered "OK", and once with result 1, answered
    // "FAILED". The block is sent both times.
    for (const auto &c : cases) {
        for (int32_t result : {0, 1}) {
            // Scripts the daemon to answer the block's id with that result frame.
            CoreSim sim(root(), answer_script(c.block.id, result_frame(c.block.id, result)));
            ASSERT_TRUE(sim.ready());
            EXPECT_EQ(post(c.path, c.body).out, std::string(TEXT_HEADER) + (result == 0 ? "OK" : "FAILED")) << c.path;
            expect_sent(sim.messages(), {c.block}, c.path);
            if (c.event >= 0) {
                // `enable` is stored before the daemon answers, so it is 1 even after the failed
                // run.
                EXPECT_EQ(stored_event(3, c.event).enable, 1) << c.path; // a refusal does not undo it
            }
        }
    }
    const smart_event_record object_event = stored_event(3, 8);
    EXPECT_EQ(object_event.tri_alarms, 6);
    EXPECT_EQ(object_event.interval, 7);
    EXPECT_EQ(object_event.email_interval, 8);
    EXPECT_STREQ(object_event.tri_channels, "0101");
    // "0101" gives mask 0xa, as bits 1 and 3.
    EXPECT_EQ(object_event.tri_channels_mask, 0xau);
}

// Channels 64 and -1 and type 9 are refused. "/6143" and "/6171" print "ERROR" after the text
// header. A body that is not JSON gets the text error on "/6139" but empty output on "/6171" and
// "/6147".
TEST_F(EventsTest, CameraWritersRefuseWhatTheyCannotStore)
{
    const struct {
        const char *path;
        const char *body;
        std::string answer;
    } cases[] = {
        {"/6133", R"({"chnid": 64, "type": 0, "enable": 1})", TEXT_CGI_ERROR},
        {"/6137", R"({"chnid": 2, "type": 9})", TEXT_CGI_ERROR},
        {"/6143", R"({"chnid": -1, "type": 6})", std::string(TEXT_HEADER) + "ERROR"},
        {"/6171", R"({"chnid": 64, "type": 8})", std::string(TEXT_HEADER) + "ERROR"},
        {"/6145", R"({"chnid": 2, "type": 9})", TEXT_CGI_ERROR},
        {"/6139", "{", TEXT_CGI_ERROR},
        {"/6171", "{", ""},
        {"/6147", "{", ""},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string before = store_rows();
    for (const auto &c : cases)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(store_rows(), before);
}

// The "{}" script never answers. Without an answer the writers print an error, and "/6171" and
// "/6147" answer in the JSON form.
TEST_F(EventsTest, CameraWritersAnswerSilence)
{
    const struct {
        const char *path;
        std::string answer;
    } cases[] = {
        {"/6133", TEXT_CGI_ERROR},
        {"/6171", JSON_CGI_ERROR},
        {"/6147", JSON_CGI_ERROR},
        {"/6145", TEXT_CGI_ERROR},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const auto &c : cases)
        EXPECT_EQ(post(c.path, R"({"chnid": 1, "type": 7})").out, c.answer) << c.path;
}

TEST_F(EventsTest, CameraReadersPrintTheFirstRecord)
{
    smart_event_block loiter{};
    loiter.enable = 1;
    loiter.time = 7;
    loiter.size = 9;
    loiter.sensitivity = 3;
    // The region has no terminator, yet the reader prints exactly 300 'q'. It bounds the text
    // itself instead of relying on a terminator.
    std::memset(loiter.region, 'q', sizeof loiter.region); // no terminator

    // The first line's 960, 540, 1920, 1080 prints as "230;130;460;260" with direction 3. The
    // zeroed lines print "0;0;0;0". A height of 0 (`flat`) or a width of -1 (`no_frame`) makes the
    // reader answer the JSON error.
    line_crossing_block line{2, 1, 1920, 1080, {{960, 540, 1920, 1080, 3}}};
    line_crossing_block flat = line;
    flat.height = 0;

    analysis_block analysis{2, 0, 12, 1, 2, 3, 1920, 1080, {960, 540, 0, 0}, {1920, 1080, 4, 4}};
    analysis_block no_frame = analysis;
    no_frame.width = -1;

    people_counting_block counting{2, 1, 1920, 1080, 960, 540, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    const std::string lines = R"([{"direction":3,"position":"230;130;460;260"},{"direction":0,"position":"0;0;0;0"},)"
                              R"({"direction":0,"position":"0;0;0;0"},{"direction":0,"position":"0;0;0;0"}])";
    const struct {
        const char *path;
        uint32_t id;
        std::string frames;
        std::string answer;
    } cases[] = {
        {"/6140", MSG_LOITERING_READ, reply_frame(MSG_LOITERING_READ + 5000, loiter),
         std::string(JSON_HEADER) + R"({"region":")" + std::string(300, 'q') +
             R"(","enable":1,"time":7,"size":9})"},
        {"/6140", MSG_LOITERING_READ, reply_frame(MSG_LOITERING_READ + 5000, loiter, 339), JSON_CGI_ERROR},
        {"/6136", MSG_TAMPER_READ, reply_frame(MSG_TAMPER_READ + 5000, loiter),
         std::string(JSON_HEADER) + R"({"enable":1,"sensitivity":3})"},
        {"/6138", MSG_LINE_CROSSING_READ, reply_frame(MSG_LINE_CROSSING_READ + 5000, line),
         std::string(JSON_HEADER) + R"({"line":)" + lines + R"(,"enable":1,"width":1920,"height":1080})"},
        {"/6138", MSG_LINE_CROSSING_READ, reply_frame(MSG_LINE_CROSSING_READ + 5000, flat), JSON_CGI_ERROR},
        {"/6146", MSG_ANALYSIS_READ, reply_frame(MSG_ANALYSIS_READ + 5000, analysis),
         std::string(JSON_HEADER) +
             R"({"fps":12,"mode":1,"installation":2,"analysis":3,"minStartX":230,"minStartY":130,"minWidth":1,)"
             R"("minHeight":1,"maxStartX":460,"maxStartY":260,"maxWidth":1,"maxHeight":1,"width":1920,"height":1080})"},
        {"/6146", MSG_ANALYSIS_READ, reply_frame(MSG_ANALYSIS_READ + 5000, no_frame), JSON_CGI_ERROR},
        {"/6144", MSG_PEOPLE_COUNTING_READ, reply_frame(MSG_PEOPLE_COUNTING_READ + 5000, counting),
         std::string(JSON_HEADER) +
             R"({"enable":1,"osd":1,"text":3,"width":1920,"height":1080,"fontSize":2,"triggerEnable":4,)"
             R"("triggerEnableByIn":5,"inThresholds":6,"triggerEnableByOut":7,"outThresholds":8,)"
             R"("triggerEnableBySum":9,"sumThresholds":10,"position":"230;130;1;1"})"},
        {"/6186", MSG_VCA_VERSION_READ, reply_frame(MSG_VCA_VERSION_READ + 5000, vca_version_record{2, 1, 5}),
         std::string(JSON_HEADER) + R"({"chnid":2,"vca_support":1,"vca_version":5})"},
        {"/6154", MSG_VCA_RESET, result_frame(MSG_VCA_RESET, 0), TEXT_OK},
        {"/6142", MSG_HUMAN_READ, "", JSON_CGI_ERROR},
    };
    for (const auto &c : cases) {
        CoreSim sim(root(), answer_script(c.id, c.frames));
        ASSERT_TRUE(sim.ready());
        // The body carries both "channel" and "chnid", so 2 reaches the daemon whichever key a
        // reader takes.
        EXPECT_EQ(post(c.path, R"({"channel": 2, "chnid": 2})").out, c.answer) << c.path;
        auto log = sim.messages();
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{c.id})) << c.path;
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 2) << c.path;
        // Every request sends one message that begins with channel 2. The VCA reset's payload is
        // 12 bytes; the others are 4.
        EXPECT_EQ(log[0].payload.size(), c.id == MSG_VCA_RESET ? 12u : 4u) << c.path;
    }
}

TEST_F(EventsTest, CameraReadersPickTheirMessageAndCheckTheChannel)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // Type 5 sends the exit read and type 0 the entrance read. Both then fail for lack of an
    // answer.
    EXPECT_EQ(post("/6132", R"({"channel": 1, "type": 5})").out, JSON_CGI_ERROR);
    EXPECT_EQ(post("/6132", R"({"channel": 1, "type": 0})").out, JSON_CGI_ERROR);
    EXPECT_EQ(ids_of(sent(sim, 2)), (std::vector<uint32_t>{MSG_EXIT_READ, MSG_ENTRANCE_READ}));

    const struct {
        const char *path;
        const char *body;
        std::string answer;
    } refused[] = {
        {"/6134", R"({"channel": 64})", JSON_CGI_ERROR},
        {"/6172", R"({"channel": -1})", JSON_CGI_ERROR},
        {"/6144", R"({"channel": 64})", JSON_CGI_ERROR},
        {"/6186", "{", JSON_CGI_ERROR},
        {"/6146", "{", ""},
    };
    for (const auto &c : refused)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
    EXPECT_EQ(sim.messages().size(), 2u); // the refused ones sent nothing
}

TEST_F(EventsTest, SimulatedCameraKeepsWhatWasWritten)
{
    // With camera 2 enabled and "--recorder", the simulated camera keeps what is written. Channel
    // 3 has no camera, so its write answers "FAILED".
    enable_camera(2);
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(post("/6139", R"({"chnid": 2, "type": 4, "enable": 1, "line": [{"direction": 1,)"
                            R"( "position": "10;20;300;200"}]})")
                  .out,
              TEXT_OK);
    json_ptr line = json_answer(post("/6138", R"({"channel": 2})"));
    EXPECT_EQ(member(line.get(), "enable"), "1");
    EXPECT_EQ(member(json_object_array_get_idx(json_member(line.get(), "line"), 0), "position"),
              R"("10;20;300;200")");
    EXPECT_EQ(post("/6139", R"({"chnid": 3, "type": 4})").out, std::string(TEXT_HEADER) + "FAILED"); // no camera
}
