// The status pages: each daemon reply printed with the store's names, the
// channel and terminal counts held to what the recorder has, and the
// answers to short, missing or foreign replies.
#include <cstring>
#include <string>

#include "module_test.h"
#include "params.h"
#include "records/alarm_chnin_name.h"
#include "records/alarm_chnout_name.h"
#include "records/alarm_in.h"
#include "records/alarm_out.h"
#include "records/camera.h"
#include "records/disk.h"
#include "records/disk_group.h"
#include "records/osd.h"
#include "text.h"
#include "wire/status.h"

using namespace testing_nvr;

namespace {

// Drives the status pages end to end. Each test writes store records and parameters first, then
// starts a CoreSim from a script of reply frames, asserts it is ready, and only then requests a
// page with get, so the page reads both the store and the simulator's replies. Answers are checked
// either as whole text behind JSON_HEADER or through the parsed json object with the helpers
// below. Whole items are built with frames and raw bytes with hex_frame, which is how the short
// and foreign replies are made.
class StatusTest : public ModuleTest {};

// Silence costs the whole wait: those requests run the waits faster still.
const std::vector<std::string> FAST_WAITS = {"NVR_TIME_SCALE=100000"};

// Prefixes the page's JSON header, so an expected string matches the whole output and not just the
// body.
std::string json(const std::string &answer)
{
    return std::string(JSON_HEADER) + answer;
}

// Builds one reply item with fixed stream values. alarm_on is channel % 2, so channel 0 prints
// alarmOn 0 and channel 5 prints 1, as the camera-state test checks.
camera_state_item camera_state(int32_t channel)
{
    camera_state_item s{};
    s.main = {1920, 1080, 25, 4096, 2};
    s.sub = {640, 360, 15, 512, 1};
    s.record_on = 1;
    s.alarm_on = channel % 2;
    s.channel = channel;
    return s;
}

// Reads each record before writing it back, so only the named fields change. Enable and the
// address go into the camera record, and the name into the OSD record; the pages print that name
// for the channel.
void store_camera(int32_t channel, const char *address, const char *name)
{
    camera_record camera;
    read_camera(PATH_CONFIG_DB, channel, &camera);
    camera.enable = 1;
    copy_text(camera.ipAddr, address);
    write_camera(PATH_CONFIG_DB, &camera);
    osd_record osd;
    read_osd(PATH_CONFIG_DB, channel, &osd);
    copy_text(osd.camName, name);
    write_osd(PATH_CONFIG_DB, &osd);
}

// Entry i of the named array member of a parsed answer, compared through plain or member.
json_object *element(json_object *answer, const char *array, size_t i)
{
    return json_object_array_get_idx(json_object_object_get(answer, array), i);
}

// Entry count of the named array member; the count tests compare it with what each case expects.
size_t length(json_object *answer, const char *array)
{
    return json_object_array_length(json_object_object_get(answer, array));
}

} // namespace

// Each case gets its own simulator and one request. Besides the printed text, the simulator's log
// must show exactly one message with length 0, whether the reply was good, short, missing or of a
// foreign type.
TEST_F(StatusTest, DaemonRepliesArePrinted)
{
    netif_item full{};
    std::memset(full.ifname, 'e', sizeof full.ifname);          // no NUL: the field ends the text
    std::memset(full.ip6address, 'a', sizeof full.ip6address);  // nor here
    copy_text(full.ipAddr, "192.168.1.100");
    full.ip6mode = 255;
    full.mtu = 1500;
    full.ip6prefix = 64;
    // Only the first character of each 64-character want string is non-zero, so the second item's
    // 0 and 7 show nowhere in the answer.
    smart_support_item yes_2{{}, 1, 2, {}}, no_7{{}, 0, 7, {}};
    // As the want string shows, the last value prints as id and the two before it as RxSpeed and
    // TxSpeed: eth0 gives id 2, RxSpeed 10, TxSpeed 20.
    netif_traffic_item eth0{"eth0", 10, 20, 2}, eth1{"eth1", 0, 5, 3};

    // A script of "{}" holds nothing, which makes the no-reply case. The storage totals case sends
    // two items and only the first, {100, 60, 40}, is printed. Eleven bytes is too short for one
    // item and gives JSON_CGI_ERROR. The interface want string shows the unterminated fields cut
    // at 12 and 67 characters.
    struct Case {
        const char *what;
        const char *path;
        std::string script;
        std::string want;
    } cases[] = {
        {"storage totals", "/8008", script({{3306, frames<storage_totals_item>(8306, {{100, 60, 40}, {1, 2, 3}})}}),
         json(R"({"total":100,"free":60,"used":40})")},
        {"storage totals too short", "/8008", script({{3306, hex_frame(8306, std::string(11, '\1'))}}), JSON_CGI_ERROR},
        {"interfaces", "/8000", script({{3301, frames<netif_item>(8301, {full})}}),
         json(R"({"netif":[{"ifname":"eeeeeeeeeeee","id":0,"state":0,"speedMode":0,"duplex":0,"enable":0,)"
              R"("dhcpEnable":0,"ipAddr":"192.168.1.100","MAC":"","primaryDNS":"","secondDNS":"","gateway":"",)"
              R"("netmask":"","mtu":1500,"ip6mode":255,"ip6address":")" + std::string(67, 'a') +
              R"(","ip6prefix":64,"ip6gateway":""}]})")},
        {"traffic", "/8001", script({{3302, frames<netif_traffic_item>(8302, {eth0, eth1})}}),
         json(R"({"netif":[{"id":2,"ifname":"eth0","RxSpeed":10,"TxSpeed":20},)"
              R"({"id":3,"ifname":"eth1","RxSpeed":0,"TxSpeed":5}]})")},
        {"smart support of two channels: 64 characters each", "/8009",
         script({{3263, frames<smart_support_item>(8263, {yes_2, no_7})}}),
         json(R"({"support":"1)" + std::string(63, '0') + R"(","type":"2)" + std::string(63, '0') + R"("})")},
        {"no reply", "/8000", "{}", JSON_CGI_ERROR},
        {"a reply of a type no page has", "/8001", script({{3302, frames<storage_totals_item>(8999, {{1, 2, 3}})}}),
         JSON_CGI_ERROR},
    };
    for (const Case &c : cases) {
        // A fresh simulator per case, so each case is answered only from its own script.
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(get(c.path, "", FAST_WAITS).out, c.want) << c.what;
        // sent reads the simulator's log of what the page sent. One empty message per request
        // holds in every case, even when the reply is unusable.
        const std::vector<LoggedMessage> log = sent(sim, 1);
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log[0].length, 0u) << c.what;
    }
}

// Page /8004 runs with no simulator, prints nothing at all and still exits with status 0.
TEST_F(StatusTest, NothingAtAll)
{
    const ProcResult r = get("/8004");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// max_cameras 8 sizes the IPC array to 8. The reply items taken cover only channels 0 and 5, so
// every other entry is filled with "--" and a default name.
TEST_F(StatusTest, CameraStatesFillTheChannelsTheDaemonLeftOut)
{
    set_param_int(PATH_CONFIG_DB, "max_cameras", 8);
    store_camera(0, "192.168.1.64", "Door");
    // An item out of order (3 after 5) is never taken: 3 stays unknown.
    CoreSim sim(root(), script({{3300, frames<camera_state_item>(8300, {camera_state(0), camera_state(5),
                                                                           camera_state(3)})}}));
    ASSERT_TRUE(sim.ready());
    json_ptr answer = json_answer(get("/8002"));
    ASSERT_TRUE(answer);
    ASSERT_EQ(length(answer.get(), "IPC"), 8u);
    // Channel 0 joins the store's name, enable and address with the reply's stream values.
    EXPECT_EQ(plain(element(answer.get(), "IPC", 0)),
              R"({"id":0,"name":"Door","enable":1,"ipAddr":"192.168.1.64","recordOn":1,"alarmOn":0,)"
              R"("main":{"res":{"width":1920,"height":1080},"framerate":25,"bitrate":4096,"connection":2},)"
              R"("sub":{"res":{"width":640,"height":360},"framerate":15,"bitrate":512,"connection":1}})");
    EXPECT_EQ(member(element(answer.get(), "IPC", 5), "alarmOn"), "1");
    const std::string unknown = R"({"res":"--","framerate":"--","bitrate":"--","connection":"--"})";
    // Default names count from 1, so channel 1 is CAM2 and channel 7 is CAM8. Channel 3 is listed
    // here because its out-of-order item was dropped.
    for (int c : {1, 2, 3, 4, 6, 7}) {
        json_object *o = element(answer.get(), "IPC", static_cast<size_t>(c));
        EXPECT_EQ(member(o, "name"), "\"CAM" + std::to_string(c + 1) + "\"") << c;
        EXPECT_EQ(member(o, "ipAddr"), R"("--")") << c;
        EXPECT_EQ(member(o, "recordOn"), R"("--")") << c;
        EXPECT_EQ(member(o, "alarmOn"), R"("--")") << c;
        EXPECT_EQ(member(o, "main"), unknown) << c;
        EXPECT_EQ(member(o, "sub"), unknown) << c;
    }
}

// Each case sets all three counts before starting its own simulator. The expected sizes show
// cameras held to 64, inputs to 16, outputs to 4 and negative counts to 0. For example,
// max_cameras 100 gives 64 entries and alarm_out 9 gives 4.
TEST_F(StatusTest, ChannelAndTerminalCountsAreHeldToTheRecorder)
{
    struct Case {
        int max_cameras, alarm_in, alarm_out;
        size_t cameras, ins, outs;
    } cases[] = {
        {100, 20, 2, 64, 16, 2},
        {-3, -1, -7, 0, 0, 0},
        {2, 16, 9, 2, 16, 4},
    };
    for (const Case &c : cases) {
        set_param_int(PATH_CONFIG_DB, "max_cameras", c.max_cameras);
        set_param_int(PATH_CONFIG_DB, "alarm_in", c.alarm_in);
        set_param_int(PATH_CONFIG_DB, "alarm_out", c.alarm_out);
        // The camera item for channel 63 lies inside only the 64-camera case. In the smaller cases
        // it must not lengthen the IPC array beyond c.cameras.
        CoreSim sim(root(), script({{3305, frames<alarm_state_item>(8305, {{}})},
                                    {3300, frames<camera_state_item>(8300, {camera_state(63)})}}));
        ASSERT_TRUE(sim.ready());
        json_ptr alarms = json_answer(get("/8003"));
        ASSERT_TRUE(alarms) << c.max_cameras;
        EXPECT_EQ(length(alarms.get(), "cameras"), c.cameras) << c.max_cameras;
        EXPECT_EQ(length(alarms.get(), "alarmIn"), c.ins) << c.alarm_in;
        EXPECT_EQ(length(alarms.get(), "alarmOut"), c.outs) << c.alarm_out;
        // The states page must keep to the same camera count as the alarm page.
        json_ptr states = json_answer(get("/8002"));
        ASSERT_TRUE(states) << c.max_cameras;
        EXPECT_EQ(length(states.get(), "IPC"), c.cameras) << c.max_cameras;
    }
}

// Names and settings come from three stores. The input name record lands on channel 1 as
// AlarmInName1 "Door contact". The output name record lands there as AlarmOutName0 "Siren" with
// delay 7. Alarm-out record 1 gives alarmOut entry 1 its type 1 and duration 30.
TEST_F(StatusTest, AlarmStatesNameEveryChannelAndTerminal)
{
    set_param_int(PATH_CONFIG_DB, "max_cameras", 2);
    set_param_int(PATH_CONFIG_DB, "alarm_out", 2);
    store_camera(1, "10.0.0.9", "Gate");
    alarm_chnin_name in_name{1, 1, {}};
    copy_text(in_name.alarmName, "Door contact");
    write_alarm_chnIn_event_name(PATH_CONFIG_DB, &in_name);
    alarm_chnout_name out_name{1, 0, 7, {}};
    copy_text(out_name.alarmName, "Siren");
    write_alarm_chnOut_event_name(PATH_CONFIG_DB, &out_name);
    alarm_out_record relay;
    read_alarm_out(PATH_CONFIG_DB, 1, &relay);
    relay.type = 1;
    relay.durationTime = 30;
    write_alarm_out(PATH_CONFIG_DB, &relay);

    alarm_state_item s{};
    s.video_loss = 1;            // channel 0
    s.motion = 2;                // channel 1
    s.alarm_ins = 1u << 15;      // the last input
    s.alarm_outs = 2;            // output 1
    // As with motion, bit 1 marks channel 1, which prints humanDetection 1.
    s.human = 2;
    // Entry 1 belongs to channel 1, which prints in 3 and out 4.
    s.counted[1] = {3, 4};
    s.camera_in_active[1] = 2;
    s.camera_out_type[0] = 2;
    CoreSim sim(root(), script({{3305, frames<alarm_state_item>(8305, {s})}}));
    ASSERT_TRUE(sim.ready());
    json_ptr answer = json_answer(get("/8003"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(plain(element(answer.get(), "cameras", 1)),
              R"({"id":1,"name":"Gate","ipAddr":"10.0.0.9","videolossOn":0,"motionOn":1,"ioOn":1,"entrance":0,)"
              R"("exiting":0,"advancedMotion":0,"tampering":0,"lineCrossing":0,"loitering":0,"humanDetection":1,)"
              R"("objectleftremove":0,"in":3,"out":4,)"
              R"("AlarmInName0":"","AlarmInType0":0,"AlarmInState0":0,"AlarmOutName0":"Siren","AlarmOutDelay0":7,)"
              R"("AlarmOutType0":1,"AlarmOutState0":0,)"
              R"("AlarmInName1":"Door contact","AlarmInType1":0,"AlarmInState1":1,"AlarmOutName1":"",)"
              R"("AlarmOutDelay1":0,"AlarmOutType1":0,"AlarmOutState1":0})");
    // Channel 0 has no stored camera, so its ipAddr is an empty string here, not the "--" the
    // camera-state page prints.
    json_object *channel0 = element(answer.get(), "cameras", 0);
    EXPECT_EQ(member(channel0, "videolossOn"), "1");
    EXPECT_EQ(member(channel0, "ipAddr"), R"("")");
    EXPECT_EQ(member(channel0, "ioOn"), "1");
    // Unnamed terminals take their id plus one in the name: input 15 is AlarmIn16 and output 1 is
    // AlarmOut2.
    EXPECT_EQ(plain(element(answer.get(), "alarmIn", 15)), R"({"id":15,"name":"AlarmIn16","type":0,"state":1})");
    EXPECT_EQ(plain(element(answer.get(), "alarmOut", 1)),
              R"({"id":1,"name":"AlarmOut2","type":1,"duration":30,"state":1})");
}

// group_mode 1 prints as group_enable 1, and max_cameras 16 sizes the channel array and prints as
// max_chan.
TEST_F(StatusTest, DiskGroupsFromTheStore)
{
    set_param_int(PATH_CONFIG_DB, "max_cameras", 16);
    set_param_int(PATH_CONFIG_DB, "group_mode", 1);
    for (int32_t port : {3, 35}) {
        disk_record d;
        read_disk(PATH_CONFIG_DB, port, &d);
        d.enable = 1;
        d.group = port == 3 ? 2 : 0;
        write_disk(PATH_CONFIG_DB, &d);
    }
    disk_record off;
    read_disk(PATH_CONFIG_DB, 4, &off);
    off.group = 5; // not enabled: no group shown
    write_disk(PATH_CONFIG_DB, &off);
    // Group 2's 64 channel characters are all '1', and they come back as the channel entry at
    // index 2.
    disk_group_record g{2, {}, {}};
    std::memset(g.channel, '1', 64);
    write_group(PATH_CONFIG_DB, &g);

    // Enabled port 3 of group 2 prints 3 and enabled port 35 of group 0 prints 1, so an enabled
    // disk shows its group plus one and every other port shows 0. Port 4's group 5 is not shown,
    // and the array runs from index 0 to 35.
    std::string disks = "[0,0,0,3";
    for (int p = 4; p < 35; ++p)
        disks += ",0";
    disks += ",1]";
    // One entry per channel of max_cameras, all empty except index 2.
    std::string channels = "[";
    for (int i = 0; i < 16; ++i)
        channels += std::string(i ? "," : "") + (i == 2 ? "\"" + std::string(64, '1') + "\"" : "\"\"");
    channels += "]";
    EXPECT_EQ(get("/8010").out,
              json(R"({"channel":)" + channels + R"(,"disk":)" + disks + R"(,"max_chan":16,"group_enable":1})"));
}
