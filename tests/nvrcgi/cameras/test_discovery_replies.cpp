// Camera discovery and streams: how the daemon's replies are printed, with
// texts that fill their fields, counts out of range and replies too short
// for their layout; the protocol list and the IPv6 answer, which need no
// daemon.
#include <filesystem>

#include "camera_test.h"
#include "records/ipc_model.h"
#include "records/ipc_protocol.h"
#include "wire/cameras.h"

using namespace camera_testing;

namespace {

// What a request answers when the daemon replies to msg_id with frame.  A
// JSON object argument is POSTed, anything else is the query of a GET.
std::string answer_with(const char *path, const std::string &arg, uint32_t msg_id, const std::string &frame)
{
    // A fresh simulator per call scripts only this one reply, so no case can be answered by
    // another case's reply.
    CoreSim sim(ModuleTest::root(), script({{msg_id, frame}}));
    EXPECT_TRUE(sim.ready());
    // An argument starting with "{" is POSTed; any other argument, such as "" or "5", becomes the
    // query of a GET.
    return arg.starts_with("{") ? ModuleTest::post(path, arg).out : ModuleTest::get(path, arg).out;
}

std::string json(const std::string &text)
{
    return JSON_HEADER + text;
}

std::string text(const std::string &answer)
{
    return TEXT_HEADER + answer;
}

// Fills all N bytes with c and adds no NUL. N comes from the array type, so the length cannot be
// passed wrong.
template <size_t N>
void fill(char (&field)[N], char c)
{
    std::memset(field, c, N);
}

// Every text field is full width with no NUL, so the expected JSON shows each field's size, such
// as netif as 8 'E's and vendor as 192 'V's.
found_camera full_width_camera()
{
    found_camera cam{};
    fill(cam.ipAddr, 'I');
    fill(cam.mac, 'M');
    cam.managePort = 80;
    cam.protocol = 2;
    fill(cam.vendor, 'V');
    fill(cam.sn, 'S');
    fill(cam.fwVersion, 'F');
    fill(cam.model, 'O');
    cam.modelId = 9;
    fill(cam.netmask, 'N');
    fill(cam.dns, 'D');
    fill(cam.gateway, 'G');
    fill(cam.netif, 'E');
    cam.active_status = 1;
    fill(cam.name, 'A');
    return cam;
}

// Returns the raw bytes of a 32-bit integer, the form in which results and counts are read.
std::string int_bytes(int32_t v)
{
    return bytes_of(v);
}

// Wraps output already captured as text in a ProcResult, so that json_answer can parse it.
json_ptr parsed(const std::string &out)
{
    ProcResult r;
    r.out = out;
    return json_answer(r);
}

} // namespace

// /2006 sends message 3200 and prints the found_camera records in a reply of type 8200. A payload
// holding no whole record answers "NO" with an empty list; whole records answer "OK" with one
// entry each, and trailing bytes are ignored.
TEST_F(CameraTest, SearchAnswers)
{
    const found_camera full = full_width_camera();
    found_camera utf8{}, ascii{};
    copy_text(utf8.ipAddr, "10.0.0.2");
    copy_text(utf8.name, "Caméra");
    copy_text(ascii.name, "Porch 2");
    // The mac field prints under the key "macAddr", and each text prints at its field's full
    // width.
    const std::string full_json =
        R"({"ipAddr":")" + std::string(32, 'I') + R"(","managePort":80,"protocol":2,"macAddr":")" + std::string(32, 'M') +
        R"(","vendor":")" + std::string(192, 'V') + R"(","sn":")" + std::string(128, 'S') + R"(","fwVersion":")" +
        std::string(64, 'F') + R"(","model":")" + std::string(64, 'O') + R"(","modelId":9,"netmask":")" +
        std::string(32, 'N') + R"(","dns":")" + std::string(32, 'D') + R"(","gateway":")" + std::string(32, 'G') +
        R"(","netif":")" + std::string(8, 'E') + R"(","active_status":1,"name":")" + std::string(64, 'A') + R"("})";
    // Zeroed fields print as 0 or "", here for every field between ipAddr and name.
    const std::string empty_tail =
        R"("managePort":0,"protocol":0,"macAddr":"","vendor":"","sn":"","fwVersion":"","model":"","modelId":0,)"
        R"("netmask":"","dns":"","gateway":"","netif":"","active_status":0,)";
    struct Case {
        const char *what;
        std::string payload;
        std::string answer;
    } cases[] = {
        {"nothing found", int_bytes(0), json(R"({"resultString":"NO","IPC":[]})")},
        {"full-width texts", bytes_of(full), json(R"({"resultString":"OK","IPC":[)" + full_json + "]}")},
        {"a UTF-8 name prints empty, an ASCII one whole",
         bytes_of(utf8) + bytes_of(ascii) + "tail",
         json(R"({"resultString":"OK","IPC":[{"ipAddr":"10.0.0.2",)" + empty_tail + R"("name":""},{"ipAddr":"",)" +
              empty_tail + R"("name":"Porch 2"}]})")},
    };
    // Each case POSTs protocol 0, and the daemon answers message 3200 with the case's payload.
    for (const Case &c : cases)
        EXPECT_EQ(answer_with("/2006", R"({"protocol":0})", 3200, hex_frame(8200, c.payload)), c.answer) << c.what;
}

// The 4-byte result of message 3205 maps the codes 0 to 4 to their names, and both 5 and -1 to
// "ERROR".
TEST_F(CameraTest, AddressChangeAnswers)
{
    const std::string body = R"({"macAddr":"","oldIpcAddr":"","newIpcAddr":"","netmask":"","gateway":"",)"
                             R"("primaryDNS":"","username":"","password":"","port":0,"protocol":0})";
    const std::pair<int32_t, const char *> codes[] = {{0, "OK"},          {1, "NETWORK_ERR"},       {2, "INVALID_USER"},
                                                      {3, "UNKNOWN_ERR"}, {4, "PROTO_NOT_SUPPORT"}, {5, "ERROR"},
                                                      {-1, "ERROR"}};
    for (auto [code, result] : codes)
        EXPECT_EQ(answer_with("/2011", body, 3205, hex_frame(8205, int_bytes(code))),
                  json(R"({"resultString":")" + std::string(result) + R"("})"))
            << code;
    // A 2-byte payload is shorter than the result and gives JSON_CGI_ERROR. The explicit length
    // keeps the NUL in the string.
    EXPECT_EQ(answer_with("/2011", body, 3205, hex_frame(8205, std::string("\1\0", 2))), JSON_CGI_ERROR);
}

// /2033 prints the first count entries of the results reply. A count of -1 prints none, 5 prints
// five, and 100 is limited to 64. A reply one byte short answers JSON_CGI_ERROR.
TEST_F(CameraTest, AddressChangeResultAnswers)
{
    camera_address_results results{};
    for (int i = 0; i < CAMERA_ADDRESS_RESULTS; ++i) {
        // Entry i holds "mac" followed by i, with result i, so the printed list shows exactly
        // which entries were read.
        std::snprintf(results.entries[i].mac, sizeof results.entries[i].mac, "mac%d", i);
        results.entries[i].result = i;
    }
    // Entry 1's mac fills all its bytes with no NUL and prints as 48 'M's.
    fill(results.entries[1].mac, 'M');
    // mutable lets the lambda set the count in its own captured copy of results, which is then
    // sent whole.
    auto with_count = [results](int32_t count) mutable {
        results.count = count;
        return hex_frame(8230, bytes_of(results));
    };
    // Builds the expected list for the first n entries, matching what was filled above.
    auto entries = [](int n) {
        std::string list;
        for (int i = 0; i < n; ++i) {
            const std::string mac = i == 1 ? std::string(48, 'M') : "mac" + std::to_string(i);
            list += (i ? "," : "") + std::string(R"({"mac":")") + mac + R"(","result":)" + std::to_string(i) + "}";
        }
        return json(R"({"IPC":[)" + list + "]}");
    };
    struct Case {
        const char *what;
        std::string frame;
        std::string answer;
    } cases[] = {
        {"count -1", with_count(-1), entries(0)},
        {"count 5", with_count(5), entries(5)},
        {"count 100", with_count(100), entries(64)},
        {"one byte short", hex_frame(8230, bytes_of(results).substr(0, sizeof results - 1)), JSON_CGI_ERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(answer_with("/2033", "", 3230, c.frame), c.answer) << c.what;
}

// /2029 sends message 2505 and prints every channel of a type 7505 reply as 64 entries. Each
// entry's chnid comes from the channel field, and its texts are bounded by their sizes: 32 for
// ipaddr, 64 for model and fwversion.
TEST_F(CameraTest, ChannelDeviceAnswers)
{
    channel_device_list list{};
    for (int k = 0; k < MAX_CHANNELS; ++k)
        list.channels[k].channel = k;
    fill(list.channels[0].ipAddr, 'I');
    fill(list.channels[0].model, 'O');
    fill(list.channels[0].fwVersion, 'F');
    copy_text(list.channels[63].ipAddr, "10.0.0.63");

    // The answer is parsed, so only entries 0 and 63 need to be compared.
    json_ptr answer = parsed(answer_with("/2029", "", 2505, hex_frame(7505, bytes_of(list))));
    ASSERT_TRUE(answer);
    json_object *items = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(answer.get(), "IPC", &items));
    ASSERT_EQ(json_object_array_length(items), 64u);
    EXPECT_EQ(plain(json_object_array_get_idx(items, 0)),
              R"({"chnid":0,"ipaddr":")" + std::string(32, 'I') + R"(","model":")" + std::string(64, 'O') +
                  R"(","fwversion":")" + std::string(64, 'F') + R"("})");
    EXPECT_EQ(plain(json_object_array_get_idx(items, 63)),
              R"({"chnid":63,"ipaddr":"10.0.0.63","model":"","fwversion":""})");

    // A reply one byte short of the list answers JSON_CGI_ERROR.
    EXPECT_EQ(answer_with("/2029", "", 2505, hex_frame(7505, bytes_of(list).substr(0, sizeof list - 1))),
              JSON_CGI_ERROR);
}

// /2025 prints the 4-byte type from reply 7503, and 3 bytes are too short. /2026 prints the text
// after a leading 4-byte integer up to its first NUL, under type 9002 or 9003 and with 0 or 1
// before it; the integer alone prints "", and 3 bytes are an error. /2027 prints the chip code up
// to its first NUL.
TEST_F(CameraTest, DeviceTypeCommandAndChipCodeAnswers)
{
    struct Case {
        const char *path;
        const char *body;
        uint32_t id;
        std::string frame;
        std::string answer;
    } cases[] = {
        {"/2025", R"({"id":1})", 2503, hex_frame(7503, int_bytes(7)), json(R"({"type":7})")},
        {"/2025", R"({"id":1})", 2503, hex_frame(7503, std::string("\7\0\0", 3)), TEXT_CGI_ERROR},
        {"/2026", R"({"cmd":"x"})", 4002, hex_frame(9002, int_bytes(0) + "abc"), json(R"({"result":"abc"})")},
        {"/2026", R"({"cmd":"x"})", 4002, hex_frame(9003, int_bytes(1) + std::string("ab\0cd", 5)),
         json(R"({"result":"ab"})")},
        {"/2026", R"({"cmd":"x"})", 4002, hex_frame(9002, int_bytes(0)), json(R"({"result":""})")},
        {"/2026", R"({"cmd":"x"})", 4002, hex_frame(9002, "abc"), TEXT_CGI_ERROR},
        {"/2027", "", 4004, hex_frame(9004, "SIM-1"), json(R"({"chip_code":"SIM-1"})")},
        {"/2027", "", 4004, hex_frame(9004, std::string("SIM\0x", 5)), json(R"({"chip_code":"SIM"})")},
    };
    // The frame is added to the failure message so that cases on the same path can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(answer_with(c.path, c.body, c.id, c.frame), c.answer) << c.path << " " << c.frame;
}

// With an empty script nothing answers. /2029 and /2030 fall back to the JSON error, and the
// others to the text one.
TEST_F(CameraTest, QuestionsWithoutAReplyAnswerTheirError)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    struct Case {
        const char *path;
        const char *body;
        std::string answer;
    } cases[] = {
        {"/2025", R"({"id":1})", TEXT_CGI_ERROR},
        {"/2026", R"({"cmd":"x"})", TEXT_CGI_ERROR},
        {"/2027", "", TEXT_CGI_ERROR},
        {"/2029", "", JSON_CGI_ERROR},
        {"/2030", R"({"chans":[1]})", JSON_CGI_ERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(*c.body ? post(c.path, c.body).out : get(c.path).out, c.answer) << c.path;
}

// /2009 merges the stored record of channel 5 with the capability reply. The name, syncTime,
// protocol, managePort, both ports, mac_addr and transmitProtocol come from the store, and the
// rest comes from the reply. Neither the stored user name nor the password is printed.
TEST_F(CameraTest, StreamAnswers)
{
    camera_record cam{};
    cam.id = 5;
    cam.enable = 1;
    copy_text(cam.userName, "camera-user");
    copy_text(cam.password, "camera-secret");
    cam.managePort = 8000;
    cam.camProtocol = 2;
    cam.transmitProtocol = 1;
    cam.syncTime = 1;
    cam.poechannel = 3;
    cam.physicalport = 4;
    copy_text(cam.mac_addr, "02:00:00:00:00:05");
    ASSERT_EQ(write_camera(PATH_CONFIG_DB, &cam), 0);

    // The main stream's current size, 1280x720, matches the third listed resolution, so curRes is
    // 2.
    stream_capability cap{};
    cap.channel = 5;
    cap.main.resolutions[0] = {1920, 1080};
    cap.main.resolutions[1] = {1280, 960};
    cap.main.resolutions[2] = {1280, 720};
    cap.main.framerateMax = 30;
    cap.main.framerateMin = 1;
    cap.main.bitrateMax = 8192;
    cap.main.bitrateMin = 256;
    cap.main.videoType = 1;
    cap.main.width = 1280;
    cap.main.height = 720;
    cap.main.framerate = 25;
    cap.main.bitrate = 4096;
    cap.main.iframeInterval = 50;
    cap.sub.resolutions[0] = {0, 1080}; // ends the list at once
    cap.sub.resolutions[1] = {640, 360};
    cap.sub.width = 640;
    cap.sub.height = 360;
    cap.sub.videoType = 2;
    cap.subEnable = 1;
    cap.audioEnable = 1;
    cap.videoTypeEnable = 1;
    cap.ipc_type = 6;
    cap.subStream = 7;
    cap.SupportSmartStream = 1;
    cap.SmartStream = 1;
    cap.SmartStreamLevel = 3;
    cap.SubSmartStream = 1;
    cap.SubSmartStreamLevel = 4;
    // The sub list ends at its first entry, whose width is 0, so sub prints curRes 0, an empty res
    // and zero rates.
    const std::string full =
        R"({"stateCode":0,"id":5,"name":"CAM6","subEnable":1,"audioEnable":1,"videoTypeEnable":1,"mainVideoType":1,)"
        R"("subVideoType":2,"ipc_type":6,"syncTime":1,"protocol":2,"managePort":8000,"physicalport":4,"poechannel":3,)"
        R"("mac_addr":"02:00:00:00:00:05","transmitProtocol":1,"subStream":7,"SupportSmartStream":1,"SmartStream":1,)"
        R"("SmartStreamLevel":3,"SubSmartStream":1,"SubSmartStreamLevel":4,)"
        R"("main":{"curRes":2,"res":[{"width":1920,"height":1080,"name":"1920*1080"},)"
        R"({"width":1280,"height":960,"name":"1280*960"},{"width":1280,"height":720,"name":"1280*720"}],)"
        R"("framerateMax":30,"framerateMin":1,"bitrateMax":8192,"bitrateMin":256,"framerate":25,"bitrate":4096,)"
        R"("iframeinterval":50},)"
        R"("sub":{"curRes":0,"res":[],"framerateMax":0,"framerateMin":0,"bitrateMax":0,"bitrateMin":0,)"
        R"("framerate":0,"bitrate":0,"iframeinterval":0}})";
    // A record with state 3 answers only its stateCode.
    stream_capability silent{};
    silent.state = 3;
    silent.channel = 5;
    // Only the first record is printed.
    EXPECT_EQ(answer_with("/2009", "5", 3204, hex_frame(8204, bytes_of(cap) + bytes_of(silent))), json(full));

    // The main stream's list alone, as (curRes, listed) for these shapes.
    auto main_list = [](const stream_capability &c) {
        // Returns "curRes count" for the main list, or "(none)" when the answer has no main.res.
        json_ptr answer = parsed(answer_with("/2009", "5", 3204, hex_frame(8204, bytes_of(c))));
        json_object *main = nullptr, *res = nullptr;
        if (!answer || !json_object_object_get_ex(answer.get(), "main", &main) ||
            !json_object_object_get_ex(main, "res", &res))
            return std::string("(none)");
        return member(main, "curRes") + " " + std::to_string(json_object_array_length(res));
    };
    stream_capability all = cap;
    // Sets widths 100 up to 100 + STREAM_RESOLUTIONS - 1 at height 100. Width 123 sits at index
    // 23, and the expected "23 24" shows that all 24 entries are listed.
    for (int k = 0; k < STREAM_RESOLUTIONS; ++k)
        all.main.resolutions[k] = {100 + k, 100};
    all.main.width = 123;
    all.main.height = 100;
    EXPECT_EQ(main_list(all), "23 24");
    // A zero height at index 1 stops the list after index 0, so 1280x720 is never reached and
    // curRes stays 0.
    stream_capability stop = cap;
    stop.main.resolutions[1] = {1280, 0}; // the listed pair after it is never reached
    EXPECT_EQ(main_list(stop), "0 1");
    // Width 800 matches no entry, so curRes falls to 0 while all three entries are still listed.
    stream_capability unlisted = cap;
    unlisted.main.width = 800;
    EXPECT_EQ(main_list(unlisted), "0 3");

    EXPECT_EQ(answer_with("/2009", "5", 3204, hex_frame(8204, bytes_of(silent))), json(R"({"stateCode":3})"));
    // A reply one byte short of a record answers JSON_CGI_ERROR.
    EXPECT_EQ(answer_with("/2009", "5", 3204, hex_frame(8204, bytes_of(cap).substr(0, sizeof cap - 1))),
              JSON_CGI_ERROR);
}

// A result of 0 answers OK and then sends an operation log record as message 3485, with channel 7
// for id 6. A result of 1 answers ERROR, and a 2-byte reply or no reply answers CGI ERROR; none of
// these three sends a log record.
TEST_F(CameraTest, StreamChangeAnswersAndItsLogRecord)
{
    const std::string body = R"({"id":6,"mainFramerate":25,"mainBitrate":4096,"mainResWidth":1920,)"
                             R"("mainResHeight":1080,"subEnable":1,"audioEnable":0})";
    struct Case {
        const char *what;
        std::string script;
        std::string answer;
        bool logged;
    } cases[] = {
        {"taken", script({{3203, hex_frame(8203, int_bytes(0))}}), TEXT_OK, true},
        {"refused", script({{3203, hex_frame(8203, int_bytes(1))}}), text("ERROR"), false},
        {"short", script({{3203, hex_frame(8203, std::string("\0\0", 2))}}), TEXT_CGI_ERROR, false},
        {"no reply", "{}", TEXT_CGI_ERROR, false},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/2010", body).out, c.answer) << c.what;
        // sent waits for the expected number of messages. A case without a log record then waits
        // up to 300 more for a second message and expects there is still only one.
        auto log = sent(sim, c.logged ? 2 : 1);
        if (!c.logged) {
            EXPECT_EQ(sim.wait_messages(2, 300).size(), 1u) << c.what;
            continue;
        }
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3203, 3485}));
        // payload_op_log reads the log record out of the second message.
        const op_log_record rec = payload_op_log(log[1]);
        EXPECT_EQ(rec.main_type, 4);
        EXPECT_EQ(rec.sub_type, 212);
        EXPECT_EQ(rec.param_type, 903);
        EXPECT_EQ(rec.channel, 7);
    }

    // Several channels: "OK" whatever the reply holds.
    EXPECT_EQ(answer_with("/2030", R"({"chans":[1]})", 3228, hex_frame(8228, "\xff")), TEXT_OK);
}

// /2008 lists seven protocols, each with its models. A protocol's default model comes first with
// default_model 1, and model 10, added for protocol 2, follows with 0.
TEST_F(CameraTest, ProtocolListWithItsModels)
{
    ipc_protocol_record own, other;
    read_ipc_protocol(PATH_CONFIG_DB, 2, &own);
    read_ipc_protocol(PATH_CONFIG_DB, 4, &other);
    // Both protocols start with display_model 1, so the answer and the store show which one the
    // request changes.
    own.display_model = 1;
    other.display_model = 1;
    ASSERT_EQ(write_ipc_protocol(PATH_CONFIG_DB, &own), 0);
    ASSERT_EQ(write_ipc_protocol(PATH_CONFIG_DB, &other), 0);
    ipc_model_record extra{};
    extra.id = 10;
    extra.protocol = 2;
    copy_text(extra.name, "KX-DOME");
    extra.alarm_type = 3;
    ASSERT_EQ(write_ipc_model(PATH_CONFIG_DB, &extra), 0);

    json_ptr answer = json_answer(get("/2008"));
    ASSERT_TRUE(answer);
    json_object *list = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(answer.get(), "protocols", &list));
    ASSERT_EQ(json_object_array_length(list), 7u);
    EXPECT_EQ(plain(json_object_array_get_idx(list, 0)),
              R"({"id":0,"name":"ONVIF","protocolFunction":0,"enable":1,"display_model":0,)"
              R"("models":[{"id":0,"name":"ONVIF","alarm_type":0,"default_model":1}]})");
    EXPECT_EQ(plain(json_object_array_get_idx(list, 2)),
              R"({"id":2,"name":"KXSF","protocolFunction":0,"enable":1,"display_model":0,)"
              R"("models":[{"id":2,"name":"KXSF","alarm_type":0,"default_model":1},)"
              R"({"id":10,"name":"KX-DOME","alarm_type":3,"default_model":0}]})");
    EXPECT_EQ(member(json_object_array_get_idx(list, 4), "display_model"), "1");

    // After the request, the store holds display_model 0 for protocol 2 and still 1 for protocol
    // 4, matching the answer.
    read_ipc_protocol(PATH_CONFIG_DB, 2, &own);
    read_ipc_protocol(PATH_CONFIG_DB, 4, &other);
    EXPECT_EQ(own.display_model, 0);
    EXPECT_EQ(other.display_model, 1);
}

// /2034 answers 1 only when the kernel's table lists an address on an interface other than lo. A
// missing table, loopback alone, or lines that do not parse all answer 0.
TEST_F(CameraTest, Ipv6AnswerFollowsTheKernelAddressTable)
{
    const std::string table = root().at("/proc/net/if_inet6");
    std::filesystem::create_directories(std::filesystem::path(table).parent_path());
    // Each line follows the kernel's layout: 32 hex digits of address, then the interface index,
    // prefix length, scope and flags in hex, then the interface name.
    const std::string lo = "00000000000000000000000000000001 01 80 10 80       lo\n";
    const std::string eth0 = "fe800000000000000000000000000001 02 40 20 80     eth0\n";
    struct Case {
        const char *what;
        bool present;
        std::string content;
        const char *answer;
    } cases[] = {
        {"no table", false, "", "0"},
        {"loopback only", true, lo, "0"},
        {"an Ethernet address", true, lo + eth0, "1"},
        {"lines that do not parse", true, "garbage\n\n", "0"},
    };
    for (const Case &c : cases) {
        // Removing the table before each case keeps a case without it from seeing the previous
        // case's file.
        std::filesystem::remove(table);
        if (c.present) {
            ASSERT_TRUE(write_file(table, c.content));
        }
        EXPECT_EQ(get("/2034").out, text(c.answer)) << c.what;
    }
    // The table is removed at the end, so later tests under this root do not see it.
    std::filesystem::remove(table);
}
