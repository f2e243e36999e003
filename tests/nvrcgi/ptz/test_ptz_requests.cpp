// What each PTZ endpoint sends to the core daemon, byte for byte, with its
// operation-log record, and the requests it refuses without sending anything.
#include "ptz_test.h"

#include "oplog.h"
#include "params.h"

using namespace testing_nvr;

namespace {

// The expected 1251/1253 payload. Its speeds 5, 2, 3, 4 and its fisheye 1 and stream 2 match what
// control() and preset() put in their bodies. It starts value-initialized so that unset fields
// compare as zero bytes.
ptz_control_block block(int32_t channel, int32_t action, int32_t preset, const char *name = "")
{
    ptz_control_block b{};
    b.channel = channel;
    b.action = action;
    b.preset_id = preset;
    b.pan_speed = 5;
    b.tilt_speed = 2;
    b.zoom_speed = 3;
    b.focus_speed = 4;
    copy_text(b.preset_name, name);
    b.fisheye_type = 1;
    b.stream_id = 2;
    return b;
}

// The expected 3226 payload, always for web page "vsetting.html". The value is compared as the
// full fixed-size record.
camera_param_request camera_param(int32_t channel, const char *key, const std::string &value)
{
    camera_param_request r{};
    r.channel = channel;
    copy_text(r.web_page, "vsetting.html");
    copy_text(r.key, key);
    copy_text(r.value, value);
    return r;
}

const std::string SPEEDS = R"("panSpeed": 5, "tiltSpeed": 2, "zoomSpeed": 3, "focusSpeed": 4)";

// Builds a "/5000" body with the SPEEDS of block(). Anything in `more` is placed before the
// closing brace, so it must begin with a comma.
std::string control(int32_t channel, int32_t action, const std::string &more = "")
{
    return R"({"channelId": )" + std::to_string(channel) + R"(, "action": )" + std::to_string(action) + ", " + SPEEDS +
           R"(, "fisheyeType": 1, "streamId": 2)" + more + "}";
}

// Builds a "/5001" body, always for channel 3, with the same speeds as block().
std::string preset(int32_t preset_id, int32_t action, const std::string &name, int32_t fisheye = 1)
{
    return R"({"channelId": 3, "presetId": )" + std::to_string(preset_id) + R"(, "action": )" +
           std::to_string(action) + ", " + SPEEDS + R"(, "name": ")" + name + R"(", "fisheyeType": )" +
           std::to_string(fisheye) + R"(, "streamId": 2})";
}

// Answers every question the endpoints wait for.
std::string answering_script()
{
    // Gives one reply to every request an endpoint waits on. 3363 gets two words, because one word
    // alone prints an error. The list requests get a zeroed ptz_preset_list of full size.
    const ptz_preset_list empty{};
    return R"({"3226": {"replies": [{"fields": [{"i32": 0}]}]},)"
           R"( "1262": {"replies": [{"fields": [{"i32": 0}]}]},)"
           R"( "3361": {"replies": [{"fields": [{"i32": 0}]}]},)"
           R"( "3363": {"replies": [{"fields": [{"i32": 0}, {"i32": 0}]}]},)"
           R"( "1265": {"replies": [{"fields": [{"zero": )" + std::to_string(sizeof empty) + R"(}]}]},)"
           R"( "1268": {"replies": [{"fields": [{"zero": )" + std::to_string(sizeof empty) + R"(}]}]}})";
}

} // namespace

TEST_F(PtzTest, RequestBytes)
{
    const std::string name40(40, 'n');
    ptz_control_block fisheye_set = block(3, 22, 5, "Door");
    // Preset 256 with a 30-character name: the expected block's name holds these 30 of the body's
    // 40 characters, while the 3226 value further down keeps 31.
    ptz_control_block long_name = block(3, 22, 256, std::string(30, 'n').c_str());
    // With "isAutoFocus": 1, a second 1251 with action 12 follows the focus block, and it has no
    // preset.
    ptz_control_block auto_focus = block(0, 12, 0);
    // Action 20 recalls rather than sets, so the expected block has an empty name even though the
    // body sends "Door".
    ptz_control_block plain_call = block(3, 20, 0); // a name is only taken for setting a preset
    plain_call.fisheye_type = 0;
    ptz_control_block set_plain = block(3, 22, 1, "Door");
    set_plain.fisheye_type = 0;

    // The camera speed sent in 3226 follows the requested speed: pan 5 sends "4", pan 1 sends "0",
    // pan 0 sends "1", and "/5008" Speed 3 sends "2". The logged channel is the request channel
    // plus 1 (31 logs 32).
    struct Case {
        const char *what;
        const char *path;
        std::string body;
        std::vector<Sent> want;
        std::string answer;
        // The operation log's parameter type: 900 for the movement endpoints, 904 for those that
        // set or store.
        int32_t log_param; // 0: no operation log follows
        int32_t log_channel;
    } cases[] = {
        {"move, camera speed from pan speed 5", "/5000", control(31, 4),
         {msg(1251, block(31, 4, 0)), msg(3226, camera_param(31, "ptzspeed", "4"))}, TEXT_OK, 900, 32},
        {"focus with auto focus", "/5000", control(0, 21, R"(, "isAutoFocus": 1)"),
         {msg(1251, block(0, 21, 0)), msg(1251, auto_focus), msg(3226, camera_param(0, "ptzspeed", "4"))}, TEXT_OK,
         900, 1},
        {"focus without auto focus", "/5000", control(0, 21, R"(, "isAutoFocus": 0)"),
         {msg(1251, block(0, 21, 0)), msg(3226, camera_param(0, "ptzspeed", "4"))}, TEXT_OK, 900, 1},
        {"pan speed 0 sets 1", "/5000", R"({"channelId": 2, "action": 0, "panSpeed": 0})",
         {msg(1251, ptz_control_block{2, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0}), msg(3226, camera_param(2, "ptzspeed", "1"))},
         TEXT_OK, 900, 3},
        {"pan speed 1 sets 0", "/5000", R"({"channelId": 2, "action": 0, "panSpeed": 1})",
         {msg(1251, ptz_control_block{2, 0, 0, 1, 0, 0, 0, 0, {}, 0, 0}), msg(3226, camera_param(2, "ptzspeed", "0"))},
         TEXT_OK, 900, 3},
        {"set a fisheye preset", "/5001", preset(5, 22, "Door"),
         {msg(1253, fisheye_set), msg(3226, camera_param(3, "ipncptz=setfishpreset", "2:5:Door"))}, TEXT_OK, 904, 4},
        {"a long name is cut to 30 and 31", "/5001", preset(256, 22, name40),
         {msg(1253, long_name), msg(3226, camera_param(3, "ipncptz=setfishpreset", "2:256:" + name40.substr(0, 31)))},
         TEXT_OK, 904, 4},
        {"set a preset", "/5001", preset(1, 22, "Door", 0), {msg(1253, set_plain)}, TEXT_OK, 904, 4},
        {"call a preset", "/5001", preset(0, 20, "Door", 0), {msg(1253, plain_call)}, TEXT_OK, 904, 4},
        {"camera speed", "/5008", R"({"chn": 7, "Speed": 3})", {msg(3226, camera_param(7, "ptzspeed", "2"))},
         TEXT_OK, 904, 8},
        {"preset list", "/5005", R"({"chn": 6, "fisheyeType": 0, "streamId": 1})", {msg(1265, ptz_channel_msg{6})},
         "", 0, 0},
        {"fisheye preset list", "/5005", R"({"chn": 6, "fisheyeType": 2, "streamId": 1})",
         {msg(1268, ptz_stream_msg{6, 1})}, "", 0, 0},
        {"auxiliary command", "/5006", R"({"channelId": 9, "action": 3})", {msg(1266, ptz_aux_msg{9, 3})}, TEXT_OK,
         900, 10},
        {"auxiliary command, keys absent", "/5006", "{}", {msg(1266, ptz_aux_msg{0, 0})}, TEXT_OK, 900, 1},
        {"zoom", "/5007", R"({"camId": 1, "Zoom": 2, "ZoomSpeed": 3})", {msg(1267, ptz_zoom_msg{1, 2, 3})}, TEXT_OK,
         900, 2},
        {"camera PTZ command", "/5009", R"({"chnid": 63, "ptzCmd": 9})", {msg(3361, camera_ptz_command{63, 9})},
         std::string(JSON_HEADER) + R"({"res":0})", 904, 64},
        {"camera PTZ status", "/5010", R"({"chnid": 0})", {msg(3363, ptz_channel_msg{0})},
         std::string(JSON_HEADER) + R"({"chnid":0,"status":0})", 0, 0},
        {"PTZ capability", "/6052", R"({"camId": 4})", {msg(1262, ptz_channel_msg{4})}, TEXT_HEADER + std::string("0"),
         0, 0},
    };
    // A fresh simulator per case, so the count of logged messages belongs to this case alone.
    for (const Case &c : cases) {
        CoreSim sim(root(), answering_script());
        ASSERT_TRUE(sim.ready());
        const ProcResult r = post(c.path, c.body);
        // The list cases leave the answer empty and are not checked here; only what they send
        // matters.
        if (!c.answer.empty()) {
            EXPECT_EQ(r.out, c.answer) << c.what;
        }
        // The op-log record is the last message and is counted on top of the expected ones, e.g. 2
        // + 1 = 3 for a move.
        const size_t count = c.want.size() + (c.log_param ? 1 : 0);
        const std::vector<LoggedMessage> log = sent(sim, count);
        ASSERT_EQ(log.size(), count) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(log[i].id, c.want[i].id) << c.what << " message " << i;
            EXPECT_EQ(bytes_of(log[i]), c.want[i].payload) << c.what << " message " << i;
        }
        if (c.log_param) {
            // Every logged case has main type 4 and sub type 206. Only the parameter type and
            // channel vary.
            ASSERT_EQ(log.back().id, static_cast<uint32_t>(MSG_OP_LOG)) << c.what;
            const op_log_record rec = payload_as<op_log_record>(log.back());
            EXPECT_EQ(rec.main_type, 4) << c.what;
            EXPECT_EQ(rec.sub_type, 206) << c.what;
            EXPECT_EQ(rec.param_type, c.log_param) << c.what;
            EXPECT_EQ(rec.channel, c.log_channel) << c.what;
        }
        // Nothing else follows.
        EXPECT_EQ(sim.wait_messages(count + 1, 200).size(), count) << c.what;
    }
}

// With max_cameras 8, "/5000" and "/5001" accept channels 0 to 7. "/5009" and "/5010" reject 64
// and -1 but not 63, which RequestBytes accepts. Refusals print nothing, except "/5009" and
// "/5010", which print JSON_CGI_ERROR.
TEST_F(PtzTest, RefusalsSendNothing)
{
    set_param_int(PATH_CONFIG_DB, "max_cameras", 8);
    struct Case {
        const char *path;
        std::string body;
        std::string answer;
    } cases[] = {
        {"/5000", "x", ""},
        {"/5000", control(8, 0), ""}, // the device offers channels 0 to 7
        {"/5000", control(-1, 0), ""},
        {"/5000", control(0, -1), ""},
        {"/5000", R"({"action": 1})", ""},
        {"/5000", R"({"channelId": 1})", ""},
        {"/5001", "x", ""},
        {"/5001", preset(257, 22, "a"), ""},
        {"/5001", preset(-1, 22, "a"), ""},
        {"/5001", preset(1, -1, "a"), ""},
        {"/5001", R"({"channelId": 8, "presetId": 1, "action": 1, )" + SPEEDS + "}", ""},
        {"/5001", R"({"channelId": 1, "action": 1, )" + SPEEDS + "}", ""},
        {"/5001", R"({"channelId": 1, "presetId": 1, "action": 1, "panSpeed": 1, "tiltSpeed": 1, "zoomSpeed": 1})",
         ""},
        {"/5001", R"({"channelId": 1, "presetId": 1, "action": 1, "panSpeed": 1, "tiltSpeed": 1, "zoomSpeed": 1,)"
                  R"( "focusSpeed": -1})",
         ""},
        {"/5005", "x", ""},
        {"/5006", "x", ""},
        {"/5007", "x", ""},
        {"/5008", "x", ""},
        {"/6052", "x", ""},
        {"/5009", R"({"chnid": 64, "ptzCmd": 1})", JSON_CGI_ERROR},
        {"/5009", R"({"chnid": -1, "ptzCmd": 1})", JSON_CGI_ERROR},
        {"/5009", "x", JSON_CGI_ERROR},
        {"/5010", R"({"chnid": 64})", JSON_CGI_ERROR},
        {"/5010", "x", JSON_CGI_ERROR},
    };
    CoreSim sim(root(), answering_script());
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
    EXPECT_TRUE(sim.wait_messages(1, 300).empty());

    // The last channel the device offers is taken.
    EXPECT_EQ(post("/5000", control(7, 0)).out, TEXT_OK);
}

// A preset is recalled by any account that may move cameras; setting one
// (action 22) changes what the camera keeps and needs the configure class.
TEST_F(PtzTest, SettingAPresetNeedsTheConfigureClass)
{
    // Creates account "viewer" with type 2, with the password given on stdin, and requires exit
    // status 0.
    ASSERT_EQ(run_process({bin_path("nvrctl"), "user", "add", "viewer", "--type", "2"}, {root().env()}, "pw\n").status,
              0);
    ProcResult session = run_process({bin_path("nvrctl"), "session", "new", "viewer"}, {root().env()});
    // The session id is the first line nvrctl prints. It is passed as the sessionId cookie so the
    // request runs as the viewer, not as the admin.
    const std::string cookie = "HTTP_COOKIE=sessionId=" + session.out.substr(0, session.out.find('\n'));
    auto as_viewer = [&](const std::string &body) {
        return run_nvrcgi(root(), {.method = "POST", .path = "/5001", .content_type = "application/json",
                                   .body = body, .env = {cookie}, .admin_session = false});
    };
    CoreSim sim(root(), answering_script());
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(as_viewer(preset(4, 22, "Door", 0)).out, "Status: 403 Forbidden\r\n" + TEXT_CGI_ERROR);
    EXPECT_TRUE(sim.wait_messages(1, 300).empty());
    // Action 23 from the same account is accepted and sends two messages, the first of them 1253.
    EXPECT_EQ(as_viewer(preset(4, 23, "", 0)).out, TEXT_OK);
    ASSERT_EQ(sent(sim, 2).size(), 2u);
    EXPECT_EQ(sent(sim, 2)[0].id, 1253u);
}
