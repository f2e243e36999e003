// How the PTZ module prints each reply of the daemon, what the endpoints
// answer when a reply is missing or short, and the demo recorder's answers.
#include "ptz_test.h"

#include <memory>
#include <tuple>


using namespace testing_nvr;

namespace {

// Appends the endpoint's printed body to TEXT_HEADER, so a case lists only the body; text("0") is
// the header followed by "0".
std::string text(const char *answer)
{
    return std::string(TEXT_HEADER) + answer;
}

// Same as text() but with JSON_HEADER, for the endpoints that answer in JSON.
std::string json(const char *answer)
{
    return std::string(JSON_HEADER) + answer;
}

// A complete "/5001" body that sets (action 22) fisheye preset 1. It is used only where the daemon
// never answers, to show that a missing reply prints TEXT_CGI_ERROR.
const std::string FISHEYE_SET =
    R"({"channelId": 1, "presetId": 1, "action": 22, "panSpeed": 1, "tiltSpeed": 1, "zoomSpeed": 1,)"
    R"( "focusSpeed": 1, "name": "a", "fisheyeType": 1})";

// Shorthand for reaching item i of a JSON array in the checks below.
json_object *at(json_object *array, size_t i)
{
    return json_object_array_get_idx(array, i);
}

} // namespace

// Each case scripts the simulator to answer request c.id with c.frames. The "no answer" cases pass
// an empty frames string. In this table each reply type is its request id plus 5000 (3226 is
// answered as 8226, 1262 as 6262). A reply one byte short of what the endpoint reads, or empty,
// prints the error body, not a partial value.
TEST_F(PtzTest, RepliesArePrinted)
{
    // Printed by the "/5010" case as {"chnid":3,"status":1}. The "one word only" case sends just
    // the first int32 and must fail.
    const camera_ptz_status status{3, 1};
    struct Case {
        const char *what;
        const char *path;
        std::string body;
        uint32_t id;
        std::string frames;
        std::string answer;
    } cases[] = {
        {"control: any camera answer", "/5000", R"({"channelId": 0, "action": 1})", 3226, hex_frame(8226, "\x05"),
         TEXT_OK},
        {"control: no answer", "/5000", R"({"channelId": 0, "action": 1})", 3226, "", TEXT_CGI_ERROR},
        {"fisheye preset: no answer", "/5001", FISHEYE_SET, 3226, "", TEXT_CGI_ERROR},
        {"camera speed", "/5008", R"({"chn": 1, "Speed": 1})", 3226, reply_frame(8226, int32_t{-1}), TEXT_OK},
        {"camera speed: no answer", "/5008", R"({"chn": 1, "Speed": 1})", 3226, "", TEXT_CGI_ERROR},
        {"no PTZ", "/6052", R"({"camId": 1})", 1262, reply_frame(6262, int32_t{-1}), text("-1")},
        {"PTZ", "/6052", R"({"camId": 1})", 1262, reply_frame(6262, int32_t{7}), text("0")},
        {"capability: short", "/6052", R"({"camId": 1})", 1262, hex_frame(6262, "\xff\xff"), TEXT_CGI_ERROR},
        {"capability: empty", "/6052", R"({"camId": 1})", 1262, hex_frame(6262, ""), TEXT_CGI_ERROR},
        {"capability: no answer", "/6052", R"({"camId": 1})", 1262, "", TEXT_CGI_ERROR},
        {"command result", "/5009", R"({"chnid": 1, "ptzCmd": 2})", 3361, reply_frame(8361, int32_t{-3}),
         json(R"({"res":-3})")},
        {"command: short", "/5009", R"({"chnid": 1, "ptzCmd": 2})", 3361, hex_frame(8361, "\x01"), JSON_CGI_ERROR},
        {"command: no answer", "/5009", R"({"chnid": 1, "ptzCmd": 2})", 3361, "", JSON_CGI_ERROR},
        {"status", "/5010", R"({"chnid": 3})", 3363, reply_frame(8363, status), json(R"({"chnid":3,"status":1})")},
        {"status: one word only", "/5010", R"({"chnid": 3})", 3363, reply_frame(8363, int32_t{3}), JSON_CGI_ERROR},
        {"status: no answer", "/5010", R"({"chnid": 3})", 3363, "", JSON_CGI_ERROR},
        {"list: short of an item", "/5005", R"({"chn": 1})", 1265,
         hex_frame(6265, std::string(sizeof(ptz_preset_list) - 1, '\0')), json(R"({"status":"Error"})")},
        {"fisheye list: short of an item", "/5005", R"({"chn": 1, "fisheyeType": 1})", 1268,
         hex_frame(6268, std::string(8, '\0')), json(R"({"status":"Error"})")},
        {"list: no answer", "/5005", R"({"chn": 1})", 1265, "", JSON_CGI_ERROR},
    };
    // A fresh simulator per case, so one case's script never answers another case's request.
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(c.id, c.frames));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.what;
    }
}

// Presets 0 to 254, tours up to their first point below 1 and never past
// 48 points, the four patterns; only the first item of the reply is read.
TEST_F(PtzTest, PresetListIsPrintedFromTheFirstItem)
{
    // Two items are sent back to back, and the second is filled with 0x11. Since every check below
    // matches the first item, any byte read past it would show up as a wrong value.
    auto items = std::make_unique<ptz_preset_list[]>(2);
    ptz_preset_list &list = items[0];
    list.presets[0] = {1, "Home"};
    list.presets[254].enable = 1;
    std::memset(list.presets[254].name, 'z', PTZ_NAME_WIDTH); // no NUL: the field ends the name
    // Point 0 stays 0, so the 9 at point 1 is never reached and tour 0 prints as [].
    list.tours[0].preset_ids[1] = 9; // first point 0: an empty tour
    list.tours[1].preset_ids[0] = 3;
    list.tours[1].dwell_times[0] = 10;
    list.tours[1].speeds[0] = 4;
    list.tours[1].preset_ids[1] = 5;
    // The -1 ends tour 1 after two points, so the 6 at point 3 is not printed. Point 1's speed and
    // dwell were never set, so they print as 0.
    list.tours[1].preset_ids[2] = -1;
    list.tours[1].preset_ids[3] = 6;
    for (int32_t &id : list.tours[7].preset_ids)
        id = 2;
    list.patterns[2] = 1;
    // Filled with a nonzero byte that appears in no expected value, so reading it would change the
    // answer.
    std::memset(list.unread, 0x7f, sizeof list.unread);
    std::memset(&items[1], 0x11, sizeof items[1]);
    // The reply payload is the raw bytes of both items, 2 * sizeof(ptz_preset_list).
    const std::string payload(reinterpret_cast<const char *>(items.get()), 2 * sizeof(ptz_preset_list));

    // The plain list (1265, answered as 6265) and the fisheye list (1268, answered as 6268) must
    // print the same item identically.
    for (const auto &[id, type, body] : {std::tuple{1265u, 6265u, R"({"chn": 2})"},
                                         std::tuple{1268u, 6268u, R"({"chn": 2, "fisheyeType": 1})"}}) {
        CoreSim sim(root(), answer_script(id, hex_frame(type, payload)));
        ASSERT_TRUE(sim.ready());
        json_ptr answer = json_answer(post("/5005", body));
        ASSERT_NE(answer, nullptr) << id;
        EXPECT_EQ(member(answer.get(), "status"), R"("OK")");
        json_object *presets = json_object_object_get(answer.get(), "PRESET");
        ASSERT_EQ(json_object_array_length(presets), 255u);
        EXPECT_EQ(plain(at(presets, 0)), R"({"enable":1,"name":"Home"})");
        EXPECT_EQ(plain(at(presets, 1)), R"({"enable":0,"name":""})");
        EXPECT_EQ(plain(at(presets, 254)), R"({"enable":1,"name":")" + std::string(32, 'z') + R"("})");
        json_object *tours = json_object_object_get(answer.get(), "TOUR");
        ASSERT_EQ(json_object_array_length(tours), 8u);
        EXPECT_EQ(plain(at(tours, 0)), "[]");
        EXPECT_EQ(plain(at(tours, 1)),
                  R"([{"preset_id":3,"speed":4,"timeout":10},{"preset_id":5,"speed":0,"timeout":0}])");
        EXPECT_EQ(json_object_array_length(at(tours, 7)), 48u);
        EXPECT_EQ(member(answer.get(), "PATTERN"), R"([{"enable":0},{"enable":0},{"enable":1},{"enable":0}])");
    }
}

// With "--recorder" the simulator answers for itself. Camera 2 is enabled and camera 3 is not, so
// each pair of posts differs: capability 0 vs -1, res 0 vs -1, status 1 vs 0.
TEST_F(PtzTest, SimulatedRecorderAnswers)
{
    enable_camera(2);
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());

    EXPECT_EQ(post("/6052", R"({"camId": 2})").out, text("0"));
    EXPECT_EQ(post("/6052", R"({"camId": 3})").out, text("-1"));
    EXPECT_EQ(post("/5000", R"({"channelId": 2, "action": 1, "panSpeed": 4})").out, TEXT_OK);
    EXPECT_EQ(post("/5008", R"({"chn": 2, "Speed": 4})").out, TEXT_OK);
    EXPECT_EQ(post("/5009", R"({"chnid": 2, "ptzCmd": 1})").out, json(R"({"res":0})"));
    EXPECT_EQ(post("/5009", R"({"chnid": 3, "ptzCmd": 1})").out, json(R"({"res":-1})"));
    EXPECT_EQ(post("/5010", R"({"chnid": 2})").out, json(R"({"chnid":2,"status":1})"));
    EXPECT_EQ(post("/5010", R"({"chnid": 3})").out, json(R"({"chnid":3,"status":0})"));

    // A preset set by name is listed for its channel only.
    EXPECT_EQ(post("/5001", R"({"channelId": 2, "presetId": 7, "action": 22, "panSpeed": 1, "tiltSpeed": 1,)"
                            R"( "zoomSpeed": 1, "focusSpeed": 1, "name": "Gate", "fisheyeType": 1, "streamId": 1})")
                  .out,
              TEXT_OK);
    // Waits until the simulator has logged 16 messages. Without this, the list request could reach
    // it before the set message and miss preset 7.
    sim.wait_messages(16); // every message so far, the preset's 1253 among them
    json_ptr listed = json_answer(post("/5005", R"({"chn": 2})"));
    json_object *presets = json_object_object_get(listed.get(), "PRESET");
    EXPECT_EQ(plain(at(presets, 7)), R"({"enable":1,"name":"Gate"})");
    // Preset 1, tour 0 with four points and pattern 0 are the recorder's own contents for the
    // channel; none were set here.
    EXPECT_EQ(plain(at(presets, 1)), R"({"enable":1,"name":"Preset 1"})");
    EXPECT_EQ(json_object_array_length(at(json_object_object_get(listed.get(), "TOUR"), 0)), 4u);
    EXPECT_EQ(member(listed.get(), "PATTERN"), R"([{"enable":1},{"enable":0},{"enable":0},{"enable":0}])");
    // Preset 7 was set on channel 2 only, so channel 3's fisheye list shows it empty.
    json_ptr other = json_answer(post("/5005", R"({"chn": 3, "fisheyeType": 1, "streamId": 0})"));
    EXPECT_EQ(plain(at(json_object_object_get(other.get(), "PRESET"), 7)), R"({"enable":0,"name":""})");
}
