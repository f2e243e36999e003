// The clock settings, the service ports with their free-port rule, push
// messages and the network tools, through the built nvrcgi and a scripted
// coresim.
#include "module_test.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "json_read.h"
#include "oplog.h"
#include "params.h"
#include "records/port.h"
#include "records/push_msg.h"
#include "records/time_settings.h"
#include "text.h"
#include "unique_fd.h"
#include "wire/network.h"

using namespace testing_nvr;

namespace {

class TimePortsTest : public ModuleTest {};

// A coresim that answers nothing, with its log.
struct Silent {
    // An empty script makes coresim answer nothing while still logging what it receives.
    CoreSim sim{ModuleTest::root(), "{}"};
};

// Silence is waited out ten times faster than the usual test scale.
const std::vector<std::string> QUICK_SILENCE = {"NVR_TIME_SCALE=250"};

// A failed read is reported as a test failure, but the record is still returned.
time_record stored_time()
{
    time_record rec;
    EXPECT_EQ(read_time(PATH_CONFIG_DB, &rec), 0);
    return rec;
}

port_record stored_ports()
{
    port_record rec;
    EXPECT_EQ(read_port(PATH_CONFIG_DB, &rec), 0);
    return rec;
}

// Unlike the JSON helper in the service-accounts test, this one parses the answer and prints it
// again in plain form, so the spacing of the output does not matter.
std::string json_of(const ProcResult &r)
{
    json_ptr answer = json_answer(r);
    return answer ? plain(answer.get()) : "(not JSON) " + r.out;
}

// A TCP socket listening on 127.0.0.1; port 0 takes a free one.
struct Listener {
    unique_fd fd;
    int port = 0;
    explicit Listener(int wanted = 0)
    {
        fd.reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(wanted));
        socklen_t len = sizeof a;
        if (bind(fd.get(), reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd.get(), 1) == 0 &&
            getsockname(fd.get(), reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
};

// A valid time body with NTP off and no manualTime. With NTP off, it is accepted only once the
// caller adds a manualTime. Caller members that repeat a key override the default.
std::string time_body(const std::string &members)
{
    return R"({"ntpEnable": 0, "dstEnable": 1, "timeZone": "CET-1CEST", "timeZoneName": "Berlin",
               "syncEnable": 1, "syncInterval": 2, "syncPc": 0)" +
           (members.empty() ? "" : ", " + members) + "}";
}

// Builds the expected 1701 payload: the manual time wrapped in double quotes, with the rest of the
// message zero.
std::string quoted_time(const char *text)
{
    clock_msg m{};
    copy_text(m.manual_time, std::string("\"") + text + "\"");
    return bytes_of(m);
}

} // namespace

// SetUp is called again for each case, as in the port test further down. The clock message is
// answered with result 0, and then 1711 and an operation-log 3485 follow. syncInterval code 2 is
// stored as 300 minutes; the unknown code 9 falls back to 1440 minutes.
TEST_F(TimePortsTest, TimeChangeIsStoredAndTheClockMessageSent)
{
    const std::string taken = reply_frame(REPLY_CLOCK_SET, int32_t{0});
    // With NTP on, or failoverMode 2, the clock is not set: the 1701 payload is 32 zero bytes, and
    // a junk manualTime is accepted.
    const std::string zero_clock(32, '\0');
    struct Case {
        const char *name;
        std::string members;
        std::string clock; // the 1701 payload
        int32_t minutes;
    };
    const Case cases[] = {
        {"manual time in a leap year", R"("manualTime": "2024-02-29 12:00:00", "ntpServer": "ntp.example.org")",
         quoted_time("2024-02-29 12:00:00"), 300},
        {"NTP keeps the clock", R"("ntpEnable": 1, "manualTime": "junk", "ntpServer": "10.0.0.1")", zero_clock, 300},
        {"failover keeps the clock", R"("failoverMode": 2, "manualTime": "junk")", zero_clock, 300},
        {"unknown interval code", R"("syncInterval": 9, "manualTime": "2023-12-31 23:59:59")",
         quoted_time("2023-12-31 23:59:59"), 1440},
    };
    for (const Case &c : cases) {
        SetUp();
        CoreSim sim(root(), script({{MSG_CLOCK_SET, taken}}));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/7001", time_body(c.members)).out, TEXT_OK) << c.name;
        auto log = sent(sim, 3);
        // The clock message comes first, then an empty 1711, then the operation-log record with
        // sub_type 225 and param_type 900.
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1701, 1711, 3485})) << c.name;
        EXPECT_EQ(bytes_of(log[0]), c.clock) << c.name;
        EXPECT_TRUE(log[1].payload.empty()) << c.name;
        const op_log_record op = payload_as<op_log_record>(log[2]);
        EXPECT_EQ(op.sub_type, 225);
        EXPECT_EQ(op.param_type, 900);
        EXPECT_EQ(stored_time().syncInterval, c.minutes) << c.name;
    }
    EXPECT_STREQ(stored_time().timeZone, "CET-1CEST");
    json_ptr shown = json_answer(get("/7000"));
    ASSERT_TRUE(shown);
    // The last case stored 1440 minutes, which the page prints back as interval code "4".
    EXPECT_EQ(member(shown.get(), "syncInterval"), "4");
    EXPECT_EQ(member(shown.get(), "timeZoneName"), R"("Berlin")");
}

// Each bad body gives empty output and sends nothing. The time record must stay byte-for-byte as
// it was. The list includes 29 February in a year that is not a leap year, hour 24,
// quote-and-semicolon text in manualTime, and a semicolon in the NTP server name.
TEST_F(TimePortsTest, BadTimeChangesChangeNothing)
{
    const struct {
        const char *name;
        std::string body;
    } cases[] = {
        {"not JSON", "ntpEnable=0"},
        {"syncPc missing", R"({"ntpEnable": 1, "dstEnable": 0, "timeZone": "UTC0", "timeZoneName": "UTC",
                               "syncEnable": 1, "syncInterval": 2})"},
        {"timeZone missing", R"({"ntpEnable": 1, "dstEnable": 0, "timeZoneName": "UTC", "syncEnable": 1,
                                 "syncInterval": 2, "syncPc": 0})"},
        {"ntpEnable 2", time_body(R"("ntpEnable": 2, "manualTime": "2024-01-01 00:00:00")")},
        {"29 February 2023", time_body(R"("manualTime": "2023-02-29 12:00:00")")},
        {"shell text", time_body(R"("manualTime": "2024-01-01 00:00:00\"; reboot; \"")")},
        {"hour 24", time_body(R"("manualTime": "2024-01-01 24:00:00")")},
        {"no manual time", time_body("")},
        {"shell in the server", time_body(R"("ntpEnable": 1, "ntpServer": "pool.ntp.org;reboot")")},
    };
    const time_record before = stored_time();
    Silent quiet;
    ASSERT_TRUE(quiet.sim.ready());
    for (const auto &c : cases)
        EXPECT_EQ(post("/7001", c.body).out, "") << c.name;
    EXPECT_TRUE(quiet.sim.messages().empty());
    const time_record after = stored_time();
    EXPECT_EQ(bytes_of(after), bytes_of(before));
}

// When coresim does not answer the clock message, the change still prints OK followed by the JSON
// CGI error. The operation log is written, but no 1711 follows.
TEST_F(TimePortsTest, UnansweredClockMessageGetsNoFollowUp)
{
    Silent quiet;
    ASSERT_TRUE(quiet.sim.ready());
    const ProcResult r = post("/7001", time_body(R"("manualTime": "2024-03-01 08:00:00")"), QUICK_SILENCE);
    EXPECT_EQ(r.out, TEXT_OK + JSON_CGI_ERROR);
    EXPECT_EQ(ids_of(sent(quiet.sim, 2)), (std::vector<uint32_t>{1701, 3485}));
}

// TZ is set in the CGI's environment. The answer's members must come in this exact order, and
// serverTime must be the date fields joined together.
TEST_F(TimePortsTest, ClockFieldsNameTheSecondOfServerTime)
{
    const std::string zone = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";
    const ProcResult r = get("/7000", "", {zone});
    json_ptr shown = json_answer(r);
    ASSERT_TRUE(shown) << r.out;
    std::vector<std::string> keys;
    // The members are visited in the order the answer holds them, so the comparison below checks
    // their order as well.
    json_object_object_foreach(shown.get(), key, value)
    {
        (void)value;
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"dateYear", "dateMon", "dateDay", "dateHour", "dateMin", "dateSec",
                                              "serverTime", "ntpEnable", "dstEnable", "timeZone", "timeZoneName",
                                              "ntpServer", "syncEnable", "syncInterval", "syncPc"}));
    auto text = [&](const char *key) { return std::string(json_object_get_string(json_member(shown.get(), key))); };
    EXPECT_EQ(text("serverTime"), text("dateYear") + "-" + text("dateMon") + "-" + text("dateDay") + " " +
                                      text("dateHour") + ":" + text("dateMin") + ":" + text("dateSec"));
    // The time is the local time of that zone: UTC plus one or two hours.
    std::tm shown_tm{};
    ASSERT_TRUE(strptime(text("serverTime").c_str(), "%Y-%m-%d %H:%M:%S", &shown_tm));
    // timegm reads the shown local time as if it were UTC, so subtracting the current time gives
    // the zone offset minus the seconds that have passed. For example, 13:00:05 shown at 12:00:10
    // UTC gives 3595, which lies inside (3570, 3600]. This allows 30 seconds for the answer to
    // arrive, with either the CET or the CEST offset.
    const long offset = static_cast<long>(timegm(&shown_tm) - std::time(nullptr));
    EXPECT_TRUE((offset > 3600 - 30 && offset <= 3600) || (offset > 7200 - 30 && offset <= 7200)) << offset;
    // A fresh device shows code "4", the same code that 1440 minutes produced in the first test.
    EXPECT_EQ(text("syncInterval"), "4") << "a fresh device synchronises daily";
}

namespace {

// An https value of 0 leaves httpsPort out of the body entirely. more is appended as it is, so it
// must start with a comma. An enableMsg given in more repeats, and overrides, the fixed 1.
std::string ports_body(int ssh, int http, int https, int rtsp, const std::string &more = "")
{
    return R"({"enableSsh": 1, "sshPort": )" + std::to_string(ssh) + R"(, "httpPort": )" + std::to_string(http) +
           (https ? R"(, "httpsPort": )" + std::to_string(https) : std::string()) +
           R"(, "rtspPort": )" + std::to_string(rtsp) + R"(, "servicePort": 9000, "enableMsg": 1)" + more + "}";
}

// The stored ports as "ssh http https rtsp".
std::string port_numbers(const port_record &p)
{
    return std::to_string(p.sshPort) + " " + std::to_string(p.httpPort) + " " + std::to_string(p.httpsPort) + " " +
           std::to_string(p.rtspPort);
}

} // namespace

// Each body is refused with empty output before anything is sent or stored. The port record stays
// byte-for-byte as it was, and push_type's key check still gives 1.
TEST_F(TimePortsTest, PortChangesThatArePrintedNothing)
{
    const struct {
        const char *name;
        std::string body;
    } cases[] = {
        {"not JSON", "sshPort=22"},
        {"enableMsg missing", R"({"enableSsh": 1, "sshPort": 22, "httpPort": 80, "rtspPort": 554, "servicePort": 1})"},
        {"enableSsh 2", R"({"enableSsh": 2, "sshPort": 22, "httpPort": 80, "rtspPort": 554, "servicePort": 1,
                            "enableMsg": 0})"},
        {"ssh port 0", ports_body(0, 80, 443, 554)},
        {"http port 65536", ports_body(22, 65536, 443, 554)},
        {"negative rtsp port", ports_body(22, 80, 443, -554)},
        {"https port 70000", ports_body(22, 80, 70000, 554)},
        {"service port 0", R"({"enableSsh": 1, "sshPort": 22, "httpPort": 80, "rtspPort": 554, "servicePort": 0,
                               "enableMsg": 0})"},
        {"negative enableMsg", R"({"enableSsh": 1, "sshPort": 22, "httpPort": 80, "rtspPort": 554,
                                   "servicePort": 1, "enableMsg": -1})"},
    };
    const port_record before = stored_ports();
    Silent quiet;
    ASSERT_TRUE(quiet.sim.ready());
    for (const auto &c : cases)
        EXPECT_EQ(post("/7051", c.body).out, "") << c.name;
    EXPECT_TRUE(quiet.sim.messages().empty());
    EXPECT_EQ(bytes_of(stored_ports()), bytes_of(before));
    EXPECT_EQ(check_param_key(PATH_CONFIG_DB, "push_type"), 1);
}

// A loopback listener holds one busy port, and max_poe_num is set to 8. A busy port, two services
// sharing one port, or an RTSP port equal to the stored HTTPS port are all refused, as is HTTP
// 23005. HTTP 23009 is accepted. A refusal leaves the stored ports at "22 80 443 554" and stores
// no enable_push_msg.
TEST_F(TimePortsTest, PortsThatCannotBeTakenAreRefused)
{
    const Listener busy;
    ASSERT_GT(busy.port, 0);
    const int free = free_port();
    struct Case {
        const char *name;
        std::string body;
        const char *answer;
        std::string stored; // "ssh http https rtsp" afterwards
    };
    const std::string poe_busy = ports_body(22, 23005, 443, 554);
    const Case cases[] = {
        {"HTTP on a busy port", ports_body(22, busy.port, 443, 554), "POE_Port_Error", "22 80 443 554"},
        {"RTSP on a busy port", ports_body(22, 80, 443, busy.port), "POE_Port_Error", "22 80 443 554"},
        {"HTTP in the PoE range", poe_busy, "POE_Port_Error", "22 80 443 554"},
        {"SSH and HTTP on one port", ports_body(free, free, 443, 554), "POE_Port_Error", "22 80 443 554"},
        {"HTTPS and RTSP on one port", ports_body(22, 80, free, free), "POE_Port_Error", "22 80 443 554"},
        {"RTSP on the stored HTTPS port", ports_body(22, 80, 0, 443), "POE_Port_Error", "22 80 443 554"},
        {"past the PoE range", ports_body(22, 23009, 443, 554), "OK", "22 23009 443 554"},
        {"HTTP on a free port, HTTPS kept", ports_body(22, free, 0, 554), "OK",
         "22 " + std::to_string(free) + " 443 554"},
    };
    for (const Case &c : cases) {
        // Each case starts again from SetUp, because an accepted case changes the stored ports.
        SetUp();
        set_param_int(PATH_CONFIG_DB, "max_poe_num", 8);
        Silent quiet;
        ASSERT_TRUE(quiet.sim.ready());
        EXPECT_EQ(post("/7051", c.body).out, std::string(TEXT_HEADER) + c.answer) << c.name;
        EXPECT_EQ(port_numbers(stored_ports()), c.stored) << c.name;
        if (std::string(c.answer) != "OK") {
            EXPECT_TRUE(quiet.sim.messages().empty()) << c.name;
            EXPECT_EQ(check_param_key(PATH_CONFIG_DB, "enable_push_msg"), 0);
            EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "enable_push_msg", -1), 0) << c.name << ": nothing stored";
        }
    }
}

// The HTTP port is stored first, so posting it again is no move. It is accepted even though a
// listener holds it, while the SSH port changes to 2222.
TEST_F(TimePortsTest, UnchangedPortHeldByItsServiceIsAccepted)
{
    const Listener web;
    ASSERT_GT(web.port, 0);
    port_record rec = stored_ports();
    rec.httpPort = web.port;
    write_port(PATH_CONFIG_DB, &rec);
    Silent quiet;
    ASSERT_TRUE(quiet.sim.ready());
    EXPECT_EQ(post("/7051", ports_body(2222, web.port, 0, 554)).out, TEXT_OK);
    EXPECT_EQ(port_numbers(stored_ports()), "2222 " + std::to_string(web.port) + " 443 554");
}

// enableMsg 5 overrides the 1 in ports_body and is sent in 3617 as "0". needReboot ends the
// sequence with an empty 1703. channel_num 1000000 is far larger than the array, yet only the
// array's three entries are written. The event count still reads MAX_CHANNELS.
TEST_F(TimePortsTest, PortChangeStoresPushSettingsAndMayReboot)
{
    const int http = free_port();
    Silent quiet;
    ASSERT_TRUE(quiet.sim.ready());
    const std::string body = ports_body(22, http, 0, 554,
                                        R"(, "enableMsg": 5, "enableAccess": 1, "needReboot": 1, "pushType": 7,
                                           "pushVideoStream": 1, "channel_num": 1000000, "pushTypeArr": [3, 4, 5])");
    EXPECT_EQ(post("/7051", body).out, TEXT_OK);
    auto log = sent(quiet.sim, 6);
    // The order is channel access 3618, push 3617, an operation log with param_type 918, 1702 for
    // the "more" section, an operation log with sub_type 200, and finally 1703.
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3618, 3617, 3485, 1702, 3485, 1703}));
    EXPECT_EQ(payload_as<channel_access_msg>(log[0]).enable_access, 1);
    EXPECT_EQ(bytes_of(log[1]), std::string("0") + std::string(9, '\0')) << "enableMsg 5 is sent as 0";
    EXPECT_EQ(payload_as<op_log_record>(log[2]).param_type, 918);
    EXPECT_EQ(bytes_of(log[3]), std::string("more") + std::string(28, '\0'));
    EXPECT_EQ(payload_as<op_log_record>(log[4]).sub_type, 200);
    EXPECT_TRUE(log[5].payload.empty());

    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "enable_push_msg", -1), 0);
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "push_type", -1), 7);
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "video_push_stream", -1), 1);
    push_msg_event events[MAX_CHANNELS];
    int count = 0;
    read_push_msg_events(PATH_CONFIG_DB, events, MAX_CHANNELS, &count);
    ASSERT_EQ(count, MAX_CHANNELS);
    EXPECT_EQ(events[2].pushType, 5);
    EXPECT_EQ(events[3].pushType, 0) << "only the array's three entries are written";

    // With max_cameras at 4, PushTypeArr lists four entries: the three stored types followed by 0.
    set_param_int(PATH_CONFIG_DB, "max_cameras", 4);
    set_param_int(PATH_CONFIG_DB, "ch_access", 1);
    EXPECT_EQ(json_of(get("/7050")), R"({"enableSsh":1,"sshPort":22,"httpPort":)" + std::to_string(http) +
                                         R"(,"httpsPort":443,"rtspPort":554,"servicePort":9000,"enable_access":1,)"
                                         R"("PushTypeArr":[3,4,5,0],"enableMsg":0,"push_stream":1})");
    EXPECT_EQ(json_of(get("/7092")), R"({"access":1})");
    set_param_int(PATH_CONFIG_DB, "max_poe_num", 16);
    EXPECT_EQ(json_of(get("/7093")), R"({"max_poe_num":16})");
}

// The 3618 message and the push settings are handled before the busy HTTP port is found. So the
// events and push_type are stored even though the change is refused. channel_num 2 limits the
// writes to the first two array entries, 9 and 8, and the third channel stays 0.
TEST_F(TimePortsTest, PushEventsAreWrittenBeforeThePortCheck)
{
    const Listener busy;
    Silent quiet;
    ASSERT_TRUE(quiet.sim.ready());
    const std::string body = ports_body(22, busy.port, 0, 554, R"(, "enableAccess": 1, "channel_num": 2,
                                                                   "pushTypeArr": [9, 8, 7], "pushType": 3)");
    EXPECT_EQ(post("/7051", body).out, std::string(TEXT_HEADER) + "POE_Port_Error");
    EXPECT_EQ(ids_of(sent(quiet.sim, 1)), (std::vector<uint32_t>{3618}));
    push_msg_event event;
    read_push_msg_event(PATH_CONFIG_DB, 1, &event);
    EXPECT_EQ(event.pushType, 8);
    read_push_msg_event(PATH_CONFIG_DB, 2, &event);
    EXPECT_EQ(event.pushType, 0) << "channel_num bounds the array";
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "push_type", -1), 3);
}

// The daemon's request id is the reply id minus 5000, the same pairing as 3700 with 8700. A reply
// of 0 means bad input must be refused before any message is sent. An int32 0 prints "0"; -5, or a
// reply shorter than four bytes, prints "-1".
TEST_F(TimePortsTest, NetworkToolsPassOnlyHostsAndInterfaces)
{
    struct Case {
        const char *name;
        const char *path;
        std::string body;
        uint32_t reply;      // 0: the request must not reach the daemon
        std::string payload; // the daemon's reply payload
        std::string answer;
    };
    ping_msg ping{};
    copy_text(ping.ip, "192.168.1.1");
    trace_msg trace{};
    copy_text(trace.dev, "lo");
    copy_text(trace.ip, "nvr-host.lan");
    const std::string reached = bytes_of(int32_t{0}), unreached = bytes_of(int32_t{-5});
    const std::string text = TEXT_HEADER;
    const Case cases[] = {
        {"ping reached", "/7070", R"({"ip": "192.168.1.1"})", REPLY_PING, reached, text + "0"},
        {"ping not reached", "/7070", R"({"ip": "192.168.1.1"})", REPLY_PING, unreached, text + "-1"},
        {"ping, short reply", "/7070", R"({"ip": "192.168.1.1"})", REPLY_PING, "\x01", text + "-1"},
        {"ping, shell text", "/7070", R"({"ip": "1.1.1.1;reboot"})", 0, "", text + "-1"},
        {"ping, empty", "/7070", R"({"ip": ""})", 0, "", text + "-1"},
        {"ping, name too long", "/7070", R"({"ip": "a-very-long-host-name.example"})", 0, "", text + "-1"},
        {"trace reached", "/7071", R"({"dev": "lo", "ip": "nvr-host.lan"})", REPLY_TRACE, reached, text + "0"},
        {"trace, no such interface", "/7071", R"({"dev": "nosuch9", "ip": "10.0.0.1"})", 0, "", text + "-1"},
        {"trace, interface with a slash", "/7071", R"({"dev": "lo/x", "ip": "10.0.0.1"})", 0, "", text + "-1"},
        {"trace, address with a space", "/7071", R"({"dev": "lo", "ip": "10.0.0.1 -f"})", 0, "", text + "-1"},
        {"status", "/7094", "", REPLY_NETWORK_STATUS, bytes_of(int32_t{3}), std::string(JSON_HEADER) +
                                                                                R"({"status":3})"},
        {"status, short reply", "/7094", "", REPLY_NETWORK_STATUS, "\x03", JSON_CGI_ERROR},
    };
    for (const Case &c : cases) {
        // A case with a reply gets a script that answers its request with that frame; all other
        // cases get a coresim that answers nothing.
        CoreSim sim(root(), c.reply ? answer_script(c.reply - 5000, hex_frame(c.reply, c.payload)) : "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.name;
        if (!c.reply) {
            EXPECT_TRUE(sim.messages().empty()) << c.name;
            continue;
        }
        auto log = sent(sim, 1);
        ASSERT_EQ(log.size(), 1u) << c.name;
        // The ping and trace payloads must match the messages built above, byte for byte.
        if (c.reply == REPLY_PING) {
            EXPECT_EQ(bytes_of(log[0]), bytes_of(ping)) << c.name;
        }
        if (c.reply == REPLY_TRACE) {
            EXPECT_EQ(bytes_of(log[0]), bytes_of(trace)) << c.name;
        }
    }
    // A coresim that never answers makes the ping print TEXT_CGI_ERROR. QUICK_SILENCE shortens the
    // wait.
    Silent quiet;
    EXPECT_EQ(post("/7070", R"({"ip": "10.0.0.1"})", QUICK_SILENCE).out, TEXT_CGI_ERROR);
}
