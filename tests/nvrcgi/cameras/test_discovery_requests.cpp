// Camera discovery and streams: the requests the module sends to the core
// daemon, byte for byte, and the requests it refuses without sending any.
#include "camera_test.h"
#include "wire/cameras.h"

using namespace camera_testing;

namespace {

// This body passes every check of /2011; the refused cases replace one key at a time through
// json_with.
const char VALID_ADDRESS[] = R"({"macAddr":"02:4B:58:00:00:01","oldIpcAddr":"192.168.1.64","newIpcAddr":"10.0.0.9",)"
                             R"("netmask":"255.255.0.0","gateway":"10.0.0.1","primaryDNS":"10.0.0.2","port":80,)"
                             R"("username":"admin","password":"pw","protocol":0,"netif":"eth0"})";

// This body passes every check of /2010 and is varied the same way.
const char VALID_STREAMS[] = R"({"id":3,"mainFramerate":25,"mainBitrate":4096,"mainResWidth":1920,)"
                             R"("mainResHeight":1080,"subEnable":1,"audioEnable":0})";

// Returns count copies of channel as a JSON array; for example, many_channels(3, 1) gives
// "[1,1,1]".
std::string many_channels(int count, int channel)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::to_string(channel);
    return "[" + list + "]";
}

struct Refused {
    std::string method;
    std::string path;
    std::string arg; // the body of a POST, the query of a GET
};

// Collects requests that must print nothing and send nothing. These are /2006 with protocol 7, -1,
// none or bad JSON; /2011 with one bad key; a /2032 batch with one bad entry; /2010 with a bad
// field; /2009 with a query of 64, -1, "3x" or nothing; and /2030 with 65 channels, a channel of
// 64 or -1, or 65 video types.
std::vector<Refused> refused_requests()
{
    std::vector<Refused> cases;
    for (const char *body : {R"({"protocol":7})", R"({"protocol":-1})", "{}", "not json"})
        cases.push_back({"POST", "/2006", body});

    // Port 65537 is refused here, while 65536 passes in AddressChangeRequestBytes. A MAC of 13 hex
    // digits, or one with a trailing ':', is refused, while the 12-digit form without colons
    // passes there.
    const std::pair<const char *, const char *> bad_address_keys[] = {
        {"port", "65537"}, {"port", "-1"}, {"protocol", "7"}, {"username", nullptr}, {"macAddr", nullptr},
        {"oldIpcAddr", "\"192.168.1\""}, {"oldIpcAddr", "\"192.168.1.64 \""},
        {"newIpcAddr", "\"10.0.0.256\""}, {"newIpcAddr", "\"camera.local\""},
        {"gateway", "\"10.0.0.1;reboot\""}, {"primaryDNS", "\"::1\""},
        {"netmask", "\"255.0.255.0\""}, {"netmask", "\"255.255.255\""},
        {"macAddr", "\"02:4B:58:00:00\""}, {"macAddr", "\"02:4B:58:00:00:0G\""}, {"macAddr", "\"024B58000001F\""},
        {"macAddr", "\"02:4B:58:00:00:01:\""}, {"macAddr", "\"02.4B.58.00.00.01\""},
        {"netif", "\"eth0;\""}, {"netif", "\"eth 0\""}, {"netif", "\"../x\""},
    };
    for (auto [key, value] : bad_address_keys)
        cases.push_back({"POST", "/2011", json_with(VALID_ADDRESS, key, value)});
    // The second entry of a batch is bad: not even the first goes out.
    cases.push_back({"POST", "/2032",
                     std::string(R"({"cnt":2,"oIPCAddr":[)") + VALID_ADDRESS + "," +
                         json_with(VALID_ADDRESS, "newIpcAddr", "\"10.0.0.300\"") + "]}"});
    cases.push_back({"POST", "/2032", "[1,"});

    for (auto [key, value] : std::initializer_list<std::pair<const char *, const char *>>{
             {"subEnable", "2"}, {"audioEnable", "-1"}, {"id", "64"}, {"id", "-1"}, {"mainBitrate", nullptr},
             {"mainFramerate", "-1"}, {"mainResHeight", nullptr}})
        cases.push_back({"POST", "/2010", json_with(VALID_STREAMS, key, value)});
    for (const char *query : {"64", "-1", "3x", ""})
        cases.push_back({"GET", "/2009", query});
    cases.push_back({"POST", "/2030", R"({"chans":)" + many_channels(65, 1) + "}"});
    cases.push_back({"POST", "/2030", R"({"chans":[4,64]})"});
    cases.push_back({"POST", "/2030", R"({"chans":[4,-1]})"});
    cases.push_back({"POST", "/2030", R"({"chans":[4],"videoTypeEnable":)" + many_channels(65, 0) + "}"});
    cases.push_back({"POST", "/2030", "{"});
    for (const char *path : {"/2025", "/2026"})
        cases.push_back({"POST", path, "{"});
    return cases;
}

// The message a request sent, as coresim logged it.
LoggedMessage only_message(const CoreSim &sim)
{
    // Waits for the first message and returns an empty LoggedMessage when none came, so callers
    // never index an empty log.
    auto log = sim.wait_messages(1);
    EXPECT_EQ(log.size(), 1u);
    return log.empty() ? LoggedMessage{} : log[0];
}

} // namespace

// One simulator serves every refused request, and after each one its log must still be empty.
TEST_F(CameraTest, DiscoveryRequestsThatFailTheirChecksSendNothing)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Refused &c : refused_requests()) {
        ProcResult r = c.method == "POST" ? post(c.path, c.arg) : get(c.path, c.arg);
        EXPECT_EQ(r.out, "") << c.path << " " << c.arg;
        EXPECT_TRUE(sim.messages().empty()) << c.path << " " << c.arg;
    }
    // The batch's messages go out without waiting: give a late one the time to arrive.
    EXPECT_TRUE(sim.wait_messages(1, 500).empty());
}

TEST_F(CameraTest, AddressChangeRequestBytes)
{
    // The 70-character user name and the 40-character password exceed their fields and are cut to
    // 63 and 32 characters, each followed by a NUL.
    const std::string user(70, 'u'), password(40, 'p');
    const std::string fields = R"("macAddr":"02:4B:58:00:00:01","oldIpcAddr":"192.168.1.64","newIpcAddr":"10.0.0.9",)"
                               R"("netmask":"255.255.0.0","gateway":"10.0.0.1","primaryDNS":"10.0.0.2","port":65536,)"
                               R"("username":")" + user + R"(","password":")" + password +
                               R"(","protocol":3,"netif":"eth10x")";
    camera_address_request want{};
    copy_text(want.macAddr, "02:4B:58:00:00:01");
    copy_text(want.oldIpcAddr, "192.168.1.64");
    copy_text(want.newIpcAddr, "10.0.0.9");
    copy_text(want.netmask, "255.255.0.0");
    copy_text(want.gateway, "10.0.0.1");
    copy_text(want.primaryDNS, "10.0.0.2");
    // Port 65536 passes unchanged into the request.
    want.port = 65536;
    copy_text(want.username, user);     // 63 characters
    copy_text(want.password, password); // 32 characters at 276, NULs to 312
    want.protocol = 3;
    // The body's netif "eth10x" is sent cut to "eth10".
    copy_text(want.netif, "eth10");
    {
        CoreSim sim(root(), answer_script(3205, R"({"hex": "00000000"})"));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/2011", "{" + fields + "}").out, std::string(JSON_HEADER) + R"({"resultString":"OK"})");
        const LoggedMessage m = only_message(sim);
        EXPECT_EQ(m.id, 3205u);
        // The whole logged payload must equal the struct, NULs in the text tails included.
        EXPECT_EQ(bytes_of(m), bytes_of(want));
    }

    // A batch: as many entries as it has, whatever the count says.
    const camera_address_batch_request first{want, 7, 2};
    // The second entry gives only a MAC without colons and a channel, so every other field goes
    // out as zero.
    camera_address_batch_request second{};
    copy_text(second.address.macAddr, "024b58000002");
    second.channelId = 8;
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // The count says 1000000 but only two entries exist, so exactly two 3229 messages go out, one
    // per entry.
    EXPECT_EQ(post("/2032", R"({"cnt":1000000,"oIPCAddr":[{)" + fields +
                                R"(,"channelId":7,"modifynum":2},{"macAddr":"024b58000002","channelId":8}]})")
                  .out,
              TEXT_OK);
    auto log = sent(sim, 2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3229, 3229}));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(first));
    EXPECT_EQ(bytes_of(log[1]), bytes_of(second));

    // No entries, or a count below 1: "OK" with nothing sent.
    for (const char *empty : {R"({"cnt":0,"oIPCAddr":[{}]})", R"({"cnt":-5,"oIPCAddr":[{}]})", R"({"cnt":3})"})
        EXPECT_EQ(post("/2032", empty).out, TEXT_OK) << empty;
    // The empty batches answer OK without sending anything: waiting up to 300 for a third message
    // still finds only the batch's two.
    EXPECT_EQ(sim.wait_messages(3, 300).size(), 2u);
}

// /2010 sends one record of 21 words: the channel id 5, the 14 encoding values, then the six
// values 1, 1, 1, 3, 1 and 4 taken from the body's remaining flags and levels.
TEST_F(CameraTest, StreamSettingsRequestBytes)
{
    const std::string body = R"({"id":5,"mainFramerate":25,"mainResWidth":1920,"mainResHeight":1080,"mainBitrate":4096,)"
                             R"("mainVideoType":1,"IframeInterval":50,"subEnable":1,"subFramerate":15,"subResWidth":640,)"
                             R"("subResHeight":360,"subBitrate":512,"subVideoType":2,"subIframeInterval":30,)"
                             R"("audioEnable":1,"videoTypeEnable":1,"SupportSmartStream":1,"SmartStream":1,)"
                             R"("SmartStreamLevel":3,"SubSmartStream":1,"SubSmartStreamLevel":4})";
    // The fourteen values follow the body's order: main framerate, size, bitrate, video type and
    // I-frame interval, then subEnable, the same five for sub, and a final 1.
    const std::vector<int32_t> encoding = {25, 1920, 1080, 4096, 1, 50, 1, 15, 640, 360, 512, 2, 30, 1};
    {
        // A result of 1 answers ERROR, but the request is already logged, so its bytes are still
        // checked.
        CoreSim sim(root(), answer_script(3203, R"({"hex": "01000000"})"));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/2010", body).out, std::string(TEXT_HEADER) + "ERROR");
        std::vector<int32_t> want = {5};
        want.insert(want.end(), encoding.begin(), encoding.end());
        want.insert(want.end(), {1, 1, 1, 3, 1, 4});
        EXPECT_EQ(payload_words(only_message(sim)), want);
    }

    // Several channels: slots 4 and 9, then zeros; the video type switches
    // beside them from 312.
    CoreSim sim(root(), answer_script(3228, R"({"hex": "05"})"));
    ASSERT_TRUE(sim.ready());
    const std::string many = body.substr(0, body.size() - 1) +
                             R"(,"chans":[4,9],"videoTypeEnable":[1,0],"transmitProtocol":1,"syncTime":1})";
    // A single-byte reply still answers OK.
    EXPECT_EQ(post("/2030", many).out, TEXT_OK);
    // The 584 bytes make 146 words. Channels fill words 0 and 1, and the encoding runs from byte
    // 256 (word 64) to byte 311, since 256 + 14 × 4 = 312. The video types start at byte 312,
    // where only the first channel's 1 shows, and the last two words, at bytes 576 and 580, are 1.
    std::vector<int32_t> want(584 / 4, 0);
    want[0] = 4;
    want[1] = 9;
    std::copy(encoding.begin(), encoding.end(), want.begin() + 64);
    want[312 / 4] = 1;
    want[576 / 4] = 1;
    want[580 / 4] = 1;
    EXPECT_EQ(payload_words(only_message(sim)), want);
}

// Each question sends one message with the listed id and payload. /2026's 150-character command is
// cut to 99 characters and a NUL, and /2027, /2029 and /2033 carry no payload.
TEST_F(CameraTest, QuestionRequestBytes)
{
    const std::string command(150, 'c');
    daemon_command want_command{};
    copy_text(want_command.cmd, command); // 99 characters
    struct Case {
        const char *method;
        const char *path;
        std::string arg;
        Sent want;
    } cases[] = {
        {"POST", "/2006", R"({"protocol":2})", msg(3200, camera_search_request{2})},
        {"GET", "/2009", "63", msg(3204, channel_id_msg{63})},
        {"POST", "/2025", R"({"id":12})", msg(2503, channel_id_msg{12})},
        {"POST", "/2026", R"({"cmd":")" + command + R"("})", msg(4002, want_command)},
        {"GET", "/2027", "", {4004, ""}},
        {"GET", "/2029", "", {2505, ""}},
        {"GET", "/2033", "", {3230, ""}},
    };
    for (const Case &c : cases) {
        // Any reply of the right type ends the wait.
        CoreSim sim(root(), script({{c.want.id, hex_frame(c.want.id + 5000, std::string(1, '\0'))}}));
        ASSERT_TRUE(sim.ready());
        (void)(c.method == std::string("POST") ? post(c.path, c.arg) : get(c.path, c.arg));
        const LoggedMessage m = only_message(sim);
        EXPECT_EQ(m.id, c.want.id) << c.path;
        EXPECT_EQ(bytes_of(m), c.want.payload) << c.path;
    }
}
