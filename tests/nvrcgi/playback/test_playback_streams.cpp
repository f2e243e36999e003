// The playback picture, the stream addresses of the browser's player,
// transcoding and the endpoints that only log: what each sends, what it
// prints of the daemon's reply, and what it refuses.
#include "playback_test.h"

#include <optional>

#include "log_detail.h"
#include "oplog.h"

using namespace testing_nvr;

namespace {

// Expected output of an endpoint that prints JSON: the JSON header followed by the body.
std::string json(const std::string &text)
{
    return std::string(JSON_HEADER) + text;
}

// Expected operation log of a case. detail is set only when an image detail must be packed into
// the record. Without it, the unpacked kind must be 0.
struct OpLog {
    int64_t sub_type;
    int32_t channel;
    std::optional<image_log_detail> detail;
};

// A reply field filled to its end, without a NUL.
template <size_t N>
void fill(char (&field)[N], char c)
{
    // In full_json, each such text is printed at a fixed width: 256 'M' for main and 128 'r' for
    // mainResPath.
    std::memset(field, c, N);
}

// Gives every field its own value, so a field printed under the wrong key or in the wrong place
// changes the expected JSON.
stream_addresses addresses(const char *main, int32_t port)
{
    stream_addresses a{};
    set_text(a.main, main);
    set_text(a.sub, "rtsp://cam/sub");
    a.main_port = port;
    a.main_external_port = 2;
    a.main_ddns_port = 3;
    set_text(a.main_username, "u");
    set_text(a.main_password, "p");
    set_text(a.main_res_path, "/m");
    a.sub_port = 4;
    a.sub_external_port = 5;
    a.sub_ddns_port = 6;
    set_text(a.sub_username, "su");
    set_text(a.sub_password, "sp");
    set_text(a.sub_res_path, "/s");
    return a;
}

// The JSON that addresses(main, port) must print, with keys in the endpoint's order and ports as
// bare numbers.
std::string addresses_json(const char *main, int32_t port)
{
    return std::string(R"({"ipc":{"main":")") + main + R"(","sub":"rtsp://cam/sub"},"nvr":{"mainUsername":"u",)" +
           R"("mainPassword":"p","mainPort":)" + std::to_string(port) +
           R"(,"mainExternalPort":2,"mainDDNSPort":3,"mainResPath":"/m","subUsername":"su","subPassword":"sp",)" +
           R"("subPort":4,"subExternalPort":5,"subDDNSPort":6,"subResPath":"/s"}})";
}

// A live source reply. The cases pair result 0 with "OK" and the listed fields, and result -1 with
// only {"status":"ERROR"}.
live_source source(int32_t channel, int32_t result)
{
    live_source s{};
    s.channel = channel;
    s.port = 554;
    s.direct = 1;
    s.result = result;
    set_text(s.rtsp_addr, "rtsp://nvr/ch");
    set_text(s.res_path, "/ch");
    return s;
}

} // namespace

TEST_F(PlaybackTest, StreamEndpoints)
{
    // full leaves every port 0, so full_json shows only the text widths under test.
    stream_addresses full{};
    fill(full.main, 'M');
    fill(full.sub, 'S');
    fill(full.main_username, 'u');
    fill(full.main_password, 'p');
    fill(full.main_res_path, 'r');
    fill(full.sub_username, 'v');
    fill(full.sub_password, 'q');
    fill(full.sub_res_path, 's');
    const std::string full_json =
        R"({"ipc":{"main":")" + std::string(256, 'M') + R"(","sub":")" + std::string(256, 'S') +
        R"("},"nvr":{"mainUsername":")" + std::string(32, 'u') + R"(","mainPassword":")" + std::string(32, 'p') +
        R"(","mainPort":0,"mainExternalPort":0,"mainDDNSPort":0,"mainResPath":")" + std::string(128, 'r') +
        R"(","subUsername":")" + std::string(28, 'v') + R"(","subPassword":")" + std::string(32, 'q') +
        R"(","subPort":0,"subExternalPort":0,"subDDNSPort":0,"subResPath":")" + std::string(128, 's') + R"("}})";
    // Body shared by /4010 and /4011. /4010 sends streamFrom 1 as given, while /4011 always sends
    // 0.
    const std::string live = R"({"id": 3, "streamType": 1, "streamFrom": 1})";

    // In the "picture change" cases, the log detail matches each of brightness, contrast,
    // saturation, Sharpness and NoiseReduction rounded from v*100/255. For example, 191 gives 74.9
    // and is logged as 75, and 1 gives 0.39 and is logged as 0. The logged channel is one more
    // than the given channel: 2 becomes 3, reply channel 9 becomes 10, and query 31 becomes 32.
    struct Case {
        const char *what;
        const char *path;
        std::string body; // a query when get is set
        bool get;
        std::string script;
        std::string want;
        std::vector<Sent> sent; // before the operation log
        std::optional<OpLog> log;
    } cases[] = {
        {"picture", "/3000", "5", true,
         script({{3002, reply_frame(8002, image_reply{{5, 1, 2, 3, 4, 5, 6}, 0})}}),
         json(R"({"status":"OK","brightness":1,"contrast":2,"saturation":3,"Sharpness":4,"NoiseReduction":5,)"
              R"("i2ddnr":6})"),
         {msg(3002, channel_id_msg{5})}, {}},
        {"picture refused", "/3000", "31", true, script({{3002, reply_frame(8002, image_reply{{31}, -1})}}),
         json(R"({"status":"ERROR"})"), {msg(3002, channel_id_msg{31})}, {}},
        {"picture change", "/3001",
         R"({"id": 2, "brightness": 255, "contrast": 128, "saturation": 1, "Sharpness": 64, "NoiseReduction": 191,)"
         R"( "i2ddnr": 3})",
         false, "{}", TEXT_OK, {msg(1205, image_settings{2, 255, 128, 1, 64, 191, 3})},
         OpLog{217, 3, image_log_detail{100, 50, 0, 25, 75}}},
        {"picture change, the rest 0", "/3001", R"({"id": 0, "brightness": 0, "contrast": 254, "saturation": 127})",
         false, "{}", TEXT_OK, {msg(1205, image_settings{0, 0, 254, 127, 0, 0, 0})},
         OpLog{217, 1, image_log_detail{0, 100, 50, 0, 0}}},
        {"picture reset", "/3002", "7", true, "{}",
         json(R"({"ChannelId":7,"Brightness":128,"Contrast":128,"Saturation":128,"Sharpness":128,)"
              R"("NoiseReduction":128})"),
         {msg(1205, image_settings{7, 128, 128, 128, 128, 128, 0})}, {}},
        {"live source, logged with the reply's channel", "/4010", live, false,
         script({{3500, reply_frame(8500, source(9, 0))}}),
         json(R"({"status":"OK","port":554,"direct":1,"rtspAddr":"rtsp://nvr/ch","resPath":"/ch"})"),
         {msg(3500, live_source_request{3, 1, 1})}, OpLog{208, 10, {}}},
        {"live source refused", "/4010", live, false, script({{3500, reply_frame(8500, source(3, -1))}}),
         json(R"({"status":"ERROR"})"), {msg(3500, live_source_request{3, 1, 1})}, {}},
        {"live request, always from 0", "/4011", live, false, "{}", TEXT_OK,
         {msg(1901, live_source_request{3, 1, 0})}, {}},
        {"live release", "/4012", "", true, "{}", TEXT_OK, {{1902, ""}}, {}},
        {"stream addresses in reply order", "/4018", "", true,
         script({{3503, frames<stream_addresses>(8503, {addresses("rtsp://a", 10), addresses("rtsp://b", 20)})}}),
         json(R"({"rtspaddr":[)" + addresses_json("rtsp://a", 10) + "," + addresses_json("rtsp://b", 20) + "]}"),
         {{3503, ""}}, {}},
        {"stream addresses of full-width texts", "/4018", "", true,
         script({{3503, frames<stream_addresses>(8503, {full})}}), json(R"({"rtspaddr":[)" + full_json + "]}"),
         {{3503, ""}}, {}},
        {"external ports", "/4021", "", true, script({{3506, reply_frame(8506, external_ports{8554, 9554})}}),
         json(R"({"upnp_extern_port":8554,"ddns_extern_port":9554})"), {{3506, ""}}, {}},
        {"transcoding", "/4025",
         R"({"ch": 1, "sid": 2, "trancodingmode": 3, "framesize": 4, "bitrate": 5, "framerate": 6})", false,
         script({{1176, reply_frame(6176, transcode_state{1, 2, 1})}}),
         json(R"({"ch":1,"sid":2,"state":1,"status":"OK"})"), {msg(1176, transcode_request{1, 2, 3, 4, 5, 6})}, {}},
        {"transcoding stopped", "/4026", R"({"ch": 1, "sid": 2})", false,
         script({{1177, reply_frame(6177, transcode_state{1, 2, 0})}}), json(R"({"ch":1,"sid":2,"state":0})"),
         {msg(1177, transcode_stop_request{1, 2})}, {}},
        {"player action 205", "/4014", "3", true, "{}", TEXT_OK, {}, OpLog{205, 4, {}}},
        {"player action, not logged", "/4015", "31", true, "{}", TEXT_OK, {}, {}},
        {"player action, not logged either", "/4016", "0", true, "{}", TEXT_OK, {}, {}},
        {"player action 218", "/4017", "0", true, "{}", TEXT_OK, {}, OpLog{218, 1, {}}},
        {"player action 208", "/4024", "31", true, "{}", TEXT_OK, {}, OpLog{208, 32, {}}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh simulator loaded with its own script of replies.
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        const ProcResult r = c.get ? get(c.path, c.body) : post(c.path, c.body);
        EXPECT_EQ(r.out, c.want) << c.what;
        // The operation log, when expected, is one message after c.sent.
        const size_t total = c.sent.size() + (c.log ? 1 : 0);
        const std::vector<LoggedMessage> log = sent(sim, total);
        ASSERT_EQ(log.size(), total) << c.what;
        expect_sent(log, c.sent, c.what);
        if (c.log) {
            ASSERT_EQ(log.back().id, 3485u) << c.what;
            const op_log_record rec = payload_as<op_log_record>(log.back());
            EXPECT_EQ(rec.sub_type, c.log->sub_type) << c.what;
            EXPECT_EQ(rec.param_type, 900) << c.what;
            EXPECT_EQ(rec.channel, c.log->channel) << c.what;
            int32_t kind = 0;
            image_log_detail detail{};
            // Reads the kind and the image detail back out of the record. kind stays 0 when no
            // detail was packed.
            kxfs_log_unpack_detail(rec.detail, &kind, &detail, sizeof detail, nullptr);
            EXPECT_EQ(kind, c.log->detail ? LOG_DETAIL_IMAGE : 0) << c.what;
            if (c.log->detail) {
                // The whole detail struct is compared bytewise, so all five values must match.
                EXPECT_EQ(bytes_of(detail), bytes_of(*c.log->detail)) << c.what;
            }
        }
        // Asking for one more than total catches any message sent after the log.
        EXPECT_EQ(sim.wait_messages(total + 1, 100).size(), total) << c.what;
    }
}

// Each refusal prints exactly want and sends nothing. The cases include channel 32 and id 32,
// contrast 256, brightness -1, a missing saturation or streamFrom, streamType 2 and id -1. Only
// /4025 with an empty body and /4026 with non-JSON print the JSON error; every other refusal
// prints nothing.
TEST_F(PlaybackTest, StreamRefusals)
{
    struct Case {
        const char *path;
        std::string body; // a query when get is set
        bool get;
        std::string want;
    } cases[] = {
        {"/3000", "32", true, ""},
        {"/3000", "x", true, ""},
        {"/3001", R"({"id": 1, "brightness": 1, "contrast": 256, "saturation": 1})", false, ""},
        {"/3001", R"({"id": 1, "brightness": -1, "contrast": 1, "saturation": 1})", false, ""},
        {"/3001", R"({"id": 1, "brightness": 1, "contrast": 1})", false, ""},
        {"/3001", R"({"id": 32, "brightness": 1, "contrast": 1, "saturation": 1})", false, ""},
        {"/3002", "32", true, ""},
        {"/4010", R"({"id": 1, "streamType": 2, "streamFrom": 0})", false, ""},
        {"/4010", R"({"id": 1, "streamType": 0})", false, ""},
        {"/4011", R"({"id": -1, "streamType": 0, "streamFrom": 0})", false, ""},
        {"/4014", "32", true, ""},
        {"/4024", "", true, ""},
        {"/4025", "", false, JSON_CGI_ERROR},
        {"/4026", "not json", false, JSON_CGI_ERROR},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases) {
        const ProcResult r = c.get ? get(c.path, c.body) : post(c.path, c.body);
        EXPECT_EQ(r.out, c.want) << c.path << " " << c.body;
    }
    // Checked once after all requests, because they share one simulator.
    EXPECT_EQ(sim.wait_messages(1, 200).size(), 0u);
}

// The script "{}" answers nothing, so each endpoint that waits for a reply must give up and print
// the JSON error.
TEST_F(PlaybackTest, StreamEndpointsWithoutReply)
{
    struct Case {
        const char *path;
        std::string body; // a query when get is set
        bool get;
    } cases[] = {
        {"/3000", "1", true},
        {"/4010", R"({"id": 1, "streamType": 0, "streamFrom": 0})", false},
        {"/4018", "", true},
        {"/4021", "", true},
        {"/4025", "{}", false},
        {"/4026", "{}", false},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases) {
        const std::vector<std::string> env = {"TZ=UTC0", "NVR_TIME_SCALE=100000"};
        // These calls name ModuleTest explicitly and pass env, which sets NVR_TIME_SCALE as well
        // as TZ.
        const ProcResult r = c.get ? ModuleTest::get(c.path, c.body, env) : ModuleTest::post(c.path, c.body, env);
        EXPECT_EQ(r.out, JSON_CGI_ERROR) << c.path;
    }
}
