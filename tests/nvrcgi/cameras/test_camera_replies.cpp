// The questions to the daemon: the channel list and the connection tests,
// their request bytes and how their replies are printed.
#include "camera_test.h"
#include "params.h"
#include "wire/cameras.h"

using namespace camera_testing;

namespace {

// These are the answers printed when the daemon's reply is missing or unusable. The JSON one has
// an unquoted key, so both are compared as text and never parsed.
const std::string JSON_ERROR = "Content-type: application/json\r\n\r\n{status:\"CGI ERROR\"}";
const std::string TEXT_ERROR = "Content-type: text/plain\r\n\r\nCGI ERROR";

// Writes two lowercase hex digits per byte, high nibble first. The byte 0x1f becomes "1f", so
// sizeof item bytes give twice as many characters.
std::string hex(const void *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        unsigned char b = static_cast<const unsigned char *>(data)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Builds a coresim script that answers message id with the given replies; for example,
// script(3201, r) gives {"3201": {"replies": [r]}}.
std::string script(int id, const std::string &reply)
{
    return "{\"" + std::to_string(id) + "\": {\"replies\": [" + reply + "]}}";
}

// One scripted reply: its message type and its payload as hex.
std::string hex_reply(int type, const std::string &payload_hex)
{
    return R"({"type": )" + std::to_string(type) + R"(, "hex": ")" + payload_hex + R"("})";
}

// An item whose texts fill their whole fields, without a NUL.
camera_list_item full_width_item()
{
    camera_list_item item;
    // Zeroing the whole item first leaves every byte not set below at 0, so the hex payload and
    // the zeros in the expected answer are fixed.
    std::memset(&item, 0, sizeof item);
    item.id = 0;
    item.managePort = 80;
    item.camProtocol = 2;
    item.state = 1;
    item.mainRtspPort = 554;
    // Each text fills its full size with no NUL, so the printer must bound each read by the field
    // size; ipAddr prints as exactly 32 'I's and model as 324 'O's.
    std::memset(item.ipAddr, 'I', sizeof item.ipAddr);
    std::memset(item.vendor, 'V', sizeof item.vendor);
    std::memset(item.sn, 'S', sizeof item.sn);
    std::memset(item.fwVersion, 'F', sizeof item.fwVersion);
    std::memset(item.mac, 'M', sizeof item.mac);
    std::memset(item.model, 'O', sizeof item.model);
    item.poechannel = 1;
    item.physicalport = 2;
    item.alarmin = 3;
    item.alarmout = 4;
    item.whiteLed = 5;
    item.ledAlarm = 6;
    item.ledManual = 7;
    return item;
}

// A short text followed by bytes that must not be printed.
camera_list_item short_text_item()
{
    camera_list_item item;
    std::memset(&item, 0, sizeof item);
    item.id = 1;
    item.state = 0;
    // The 13 bytes are the 8 characters of the address, a NUL and 4 bytes of junk; the vendor's 9
    // bytes are 4 characters, a NUL and 4 more. Only the part before each NUL may print.
    std::memcpy(item.ipAddr, "10.0.0.1\0junk", 13);
    std::memcpy(item.vendor, "acme\0junk", 9);
    return item;
}

} // namespace

// The module prints each whole item the daemon reports. Names come from the OSD records: CAM1 is
// the default for id 0 and "Yard" is stored for id 1. maxIPCNums echoes the stored max_cameras of
// 8.
TEST_F(CameraTest, ListPrintsEveryReportedChannel)
{
    ASSERT_EQ(set_param_int(PATH_CONFIG_DB, "max_cameras", 8), 0);
    osd_record osd;
    read_osd(PATH_CONFIG_DB, 1, &osd);
    copy_text(osd.camName, "Yard");
    ASSERT_EQ(write_osd(PATH_CONFIG_DB, &osd), 0);

    // The two items are sent back to back, followed by four extra bytes that make no whole item.
    camera_list_item items[2] = {full_width_item(), short_text_item()};
    // A trailing part shorter than an item is not an item.
    const std::string payload = hex(items, sizeof items) + "01020304";
    const std::string want =
        "Content-type: application/json\r\n\r\n"
        R"({"IPC":[{"id":0,"enable":1,"name":"CAM1","ipAddr":")" + std::string(32, 'I') +
        R"(","managePort":80,"camProtocol":2,"vendor":")" + std::string(192, 'V') + R"(","sn":")" +
        std::string(128, 'S') + R"(","mac":")" + std::string(48, 'M') + R"(","model":")" + std::string(324, 'O') +
        R"(","fwVersion":")" + std::string(64, 'F') +
        R"(","state":1,"mainRtspPort":554,"physicalport":2,"poechannel":1,"alarmin":3,"alarmout":4,)"
        R"("whiteLed":5,"ledAlarm":6,"ledManual":7},)"
        R"({"id":1,"enable":1,"name":"Yard","ipAddr":"10.0.0.1","managePort":0,"camProtocol":0,"vendor":"acme",)"
        R"("sn":"","mac":"","model":"","fwVersion":"","state":0,"mainRtspPort":0,"physicalport":0,"poechannel":0,)"
        R"("alarmin":0,"alarmout":0,"whiteLed":0,"ledAlarm":0,"ledManual":0}],"maxIPCNums":8})";
    // Both paths must send message 3201 and print the same list from a reply of type 8201. Each
    // pass builds its own simulator so the logs do not mix.
    for (const char *path : {"/2001", "/2007"}) {
        CoreSim sim(root(), script(3201, hex_reply(8201, payload)));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(get(path).out, want) << path;
        auto log = sim.messages();
        ASSERT_EQ(message_ids(log), std::vector<uint32_t>{3201}) << path;
        // The list request carries no payload.
        EXPECT_EQ(log[0].length, 0u);
    }
}

// Each case leaves the module without a whole item: sizeof item minus one byte, no scripted reply,
// an empty payload, or a full item under reply type 8299. All of them print JSON_ERROR.
TEST_F(CameraTest, ListWithoutAWholeItemAnswersTheError)
{
    camera_list_item item = short_text_item();
    struct Case {
        const char *what;
        std::string script;
    } cases[] = {
        {"one byte short", script(3201, hex_reply(8201, hex(&item, sizeof item - 1)))},
        {"no reply", "{}"},
        {"empty reply", script(3201, hex_reply(8201, ""))},
        {"a reply type the module does not print", script(3201, hex_reply(8299, hex(&item, sizeof item)))},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(get("/2001").out, JSON_ERROR) << c.what;
    }
}

// The daemon's result is a 4-byte integer, lowest byte first. 0 and 4 print OK; 1, 2 and 5 print
// their named errors; 3 and -1 print UNKOWNERROR. A 2-byte reply, or no reply, prints CGI ERROR.
TEST_F(CameraTest, ConnectionTestAnswers)
{
    const std::string body = R"({"ipAddr":"10.0.0.5","managePort":80,"camProtocol":0})";
    struct Case {
        const char *what;
        std::string reply;  // "" for no reply
        std::string answer;
    } cases[] = {
        {"0", R"("hex": "00000000")", "OK"},
        {"4", R"("hex": "04000000")", "OK"},
        {"1", R"("hex": "01000000")", "NETWORKERROR"},
        {"2", R"("hex": "02000000")", "USERERROR"},
        {"5", R"("hex": "05000000")", "BANDWIDTHERROR"},
        {"3", R"("hex": "03000000")", "UNKOWNERROR"},
        {"-1", R"("hex": "ffffffff")", "UNKOWNERROR"},
        {"short", R"("hex": "0000")", "CGI ERROR"},
        {"no reply", "", "CGI ERROR"},
    };
    // /2014 asks with message 3202 and /2015 with 3227, and the same results map alike on both.
    for (auto [path, id] : {std::pair{"/2014", 3202}, std::pair{"/2015", 3227}}) {
        for (const Case &c : cases) {
            // A case with an empty reply becomes the script "{}", in which the simulator answers
            // nothing.
            const std::string s = c.reply.empty() ? "{}" : script(id, "{" + c.reply + "}");
            CoreSim sim(root(), s);
            ASSERT_TRUE(sim.ready());
            EXPECT_EQ(post(path, body).out, "Content-type: text/plain\r\n\r\n" + c.answer) << path << " " << c.what;
        }
    }
}

// The 40-character password is cut to its field. Port 79 goes out as 79 in the /2014 request but
// as 80 in the wide /2015 one.
TEST_F(CameraTest, ConnectionTestRequestBytes)
{
    const std::string password(40, 'p');
    const std::string body = R"({"ipAddr":"192.168.1.64","managePort":79,"userName":"admin","password":")" + password +
                             R"(","camProtocol":2})";
    // Brace initialisation zeroes every member, so the unused tail of each text field is expected
    // as NULs.
    camera_test_request want{};
    copy_text(want.ipAddr, "192.168.1.64");
    want.managePort = 79;
    copy_text(want.userName, "admin");
    copy_text(want.password, password); // 32 characters and the NUL
    want.camProtocol = 2;
    camera_test_request_wide want_wide{};
    want_wide.test = want;
    want_wide.test.managePort = 80;

    struct Case {
        const char *path;
        uint32_t id;
        std::string bytes;
    } cases[] = {
        {"/2014", 3202, std::string(reinterpret_cast<const char *>(&want), sizeof want)},
        {"/2015", 3227, std::string(reinterpret_cast<const char *>(&want_wide), sizeof want_wide)},
    };
    for (const Case &c : cases) {
        // A result of 0 lets the request finish with OK; the logged payload is then compared byte
        // for byte.
        CoreSim sim(root(), script(static_cast<int>(c.id), R"({"hex": "00000000"})"));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, body).out, TEXT_OK) << c.path;
        auto log = sim.messages();
        ASSERT_EQ(message_ids(log), std::vector<uint32_t>{c.id});
        EXPECT_EQ(std::string(log[0].payload.begin(), log[0].payload.end()), c.bytes) << c.path;
    }

    // A port of 80 or above goes unchanged in the wide form too.
    CoreSim sim(root(), script(3227, R"({"hex": "00000000"})"));
    ASSERT_TRUE(sim.ready());
    // The answer is ignored; only the port in the sent wide request is checked.
    post("/2015", R"({"ipAddr":"10.0.0.5","managePort":8000,"camProtocol":0})");
    auto log = sim.messages();
    ASSERT_EQ(log.size(), 1u);
    camera_test_request_wide sent;
    ASSERT_EQ(log[0].payload.size(), sizeof sent);
    // Copying the logged bytes into the struct reads managePort at its real offset.
    std::memcpy(&sent, log[0].payload.data(), sizeof sent);
    EXPECT_EQ(sent.test.managePort, 8000);
}

// Each body lacks ipAddr, has it empty, gives port -1, lacks the port, gives camProtocol 7, lacks
// camProtocol, or is not JSON. Each must print nothing, and across both paths the one simulator
// must log no message.
TEST_F(CameraTest, ConnectionTestChecksItsBody)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const char *path : {"/2014", "/2015"}) {
        for (const char *body : {R"({"managePort":80,"camProtocol":0})", R"({"ipAddr":"","managePort":80,"camProtocol":0})",
                                 R"({"ipAddr":"a","managePort":-1,"camProtocol":0})", R"({"ipAddr":"a","camProtocol":0})",
                                 R"({"ipAddr":"a","managePort":80,"camProtocol":7})", R"({"ipAddr":"a","managePort":80})",
                                 "[1,2"}) {
            EXPECT_EQ(post(path, body).out, "") << path << " " << body;
        }
    }
    EXPECT_TRUE(sim.messages().empty());
}
