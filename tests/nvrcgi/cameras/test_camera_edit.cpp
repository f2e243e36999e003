// Adding and changing cameras over a store filled with marker values: only
// the fields the endpoint takes change, and the daemon gets the notices and
// the log record, byte for byte.
#include <functional>

#include "camera_test.h"
#include "wire/cameras.h"

using namespace camera_testing;

namespace {

camera_record stored_camera(int32_t channel)
{
    camera_record cam;
    read_camera(PATH_CONFIG_DB, channel, &cam);
    return cam;
}

osd_record stored_osd(int32_t channel)
{
    osd_record osd;
    read_osd(PATH_CONFIG_DB, channel, &osd);
    return osd;
}

// These are the camera values store_marked_channel writes, so a copy with the endpoint's fields
// changed is the complete expected record.
camera_record camera_markers(int32_t channel)
{
    auto cam = marked<camera_record>(camera_layout, 1000 * (channel + 1));
    cam.id = channel;
    return cam;
}

// These are the OSD values store_marked_channel writes, with camId set to the channel.
osd_record osd_markers(int32_t channel)
{
    auto osd = marked<osd_record>(osd_layout, 2000 * (channel + 1));
    osd.camId = channel;
    return osd;
}

// The detail a camera log record must carry, every byte of it.
camera_log_detail camera_detail(int32_t param_type, const char *ip, int32_t port, int32_t channel,
                                const char *protocol, const char *transport, uint8_t sync)
{
    camera_log_detail d;
    // memset also zeroes padding, which matters because expect_camera_log compares the whole
    // struct with memcmp.
    std::memset(&d, 0, sizeof d);
    d.param_type = param_type;
    copy_text(d.ipAddr, ip);
    d.managePort = port;
    // The detail numbers channels from one, like the log record.
    d.channel = channel + 1;
    copy_text(d.protocol, protocol);
    copy_text(d.transport, transport);
    d.syncTime = sync;
    return d;
}

void expect_camera_log(const LoggedMessage &m, int64_t sub_type, int32_t param_type, int32_t channel,
                       const camera_log_detail &want)
{
    EXPECT_EQ(m.id, 3485u);
    op_log_record rec = payload_op_log(m);
    EXPECT_EQ(rec.main_type, 4);
    EXPECT_EQ(rec.sub_type, sub_type);
    EXPECT_EQ(rec.param_type, param_type);
    EXPECT_EQ(rec.channel, channel + 1);
    EXPECT_EQ(rec.remote, 1);
    EXPECT_STREQ(rec.client_addr, "127.0.0.1");
    int32_t kind = 0;
    size_t size = 0;
    camera_log_detail got;
    // The detail is packed into rec.detail; unpacking reports its kind and size, and both must
    // match a camera detail.
    ASSERT_EQ(kxfs_log_unpack_detail(rec.detail, &kind, &got, sizeof got, &size), 0);
    EXPECT_EQ(kind, 111);
    EXPECT_EQ(size, sizeof(camera_log_detail));
    // On a mismatch the readable fields are printed, since memcmp alone does not say which one
    // differs.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0)
        << "ip " << got.ipAddr << " port " << got.managePort << " channel " << got.channel << " protocol "
        << got.protocol << " transport " << got.transport << " sync " << int(got.syncTime);
}

} // namespace

TEST_F(CameraTest, ChangeTakesOnlyItsFields)
{
    // Channels 4 and 6 sit on either side of the edited channel 5, to catch a write that lands on
    // a neighbour.
    for (int32_t ch : {4, 5, 6})
        store_marked_channel(ch);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // The body also carries type, mac_addr, poechannel, physicalport, otherPoe and an empty
    // password; the expectation below leaves their markers in place, so /2003 does not take them.
    ProcResult r = post("/2003", R"({"id":5,"name":"Gate","enable":1,"ipAddr":"10.0.0.9","managePort":8000,)"
                                 R"("camProtocol":1,"transmitProtocol":1,"type":0,"recordStream":1,"userName":"op",)"
                                 R"("password":"","enableSubStream":1,"syncTime":1,"mainRtspPort":554,)"
                                 R"("mainSourcePath":"/main","subRtspPort":555,"subSourcePath":"/sub",)"
                                 R"("mainrtspurl":"rtsp://10.0.0.9/main","subrtspurl":"rtsp://10.0.0.9/sub",)"
                                 R"("mac_addr":"aa:bb:cc:dd:ee:ff","poechannel":3,"physicalport":4,"otherPoe":1})");
    EXPECT_EQ(r.out, TEXT_OK);

    camera_record want = camera_markers(5);
    want.enable = 1;
    copy_text(want.ipAddr, "10.0.0.9");
    want.managePort = 8000;
    want.camProtocol = 1;
    want.recordStream = 1;
    copy_text(want.userName, "op"); // the empty password keeps the stored one
    want.transmitProtocol = 1;
    // enableSubStream in the body is stored as subRtspEnable.
    want.subRtspEnable = 1;
    want.syncTime = 1;
    want.mainRtspPort = 554;
    copy_text(want.mainSourcePath, "/main");
    want.subRtspPort = 555;
    copy_text(want.subSourcePath, "/sub");
    // mainrtspurl and subrtspurl are stored as mainRtspUrl and subRtspUrl.
    copy_text(want.mainRtspUrl, "rtsp://10.0.0.9/main");
    copy_text(want.subRtspUrl, "rtsp://10.0.0.9/sub");
    camera_record got = stored_camera(5);
    EXPECT_EQ(differing_fields(camera_layout, &want, &got), "");

    osd_record want_osd = osd_markers(5);
    // The name goes to the OSD record's camName, not to the camera record.
    copy_text(want_osd.camName, "Gate");
    osd_record got_osd = stored_osd(5);
    EXPECT_EQ(differing_fields(osd_layout, &want_osd, &got_osd), "");

    for (int32_t ch : {4, 6}) {
        camera_record cam = stored_camera(ch), cam_want = camera_markers(ch);
        osd_record osd = stored_osd(ch), osd_want = osd_markers(ch);
        EXPECT_EQ(differing_fields(camera_layout, &cam_want, &cam), "") << ch;
        EXPECT_EQ(differing_fields(osd_layout, &osd_want, &osd), "") << ch;
    }

    auto log = sent_messages(sim, 2);
    // A change sends 1203 with the channel, then the log record with sub type 204 and parameter
    // 903; camProtocol 1 and transmitProtocol 1 show in the detail as RTSP and TCP.
    ASSERT_EQ(message_ids(log), (std::vector<uint32_t>{1203, 3485}));
    EXPECT_EQ(payload_words(log[0]), std::vector<int32_t>{5});
    EXPECT_EQ(log[0].payload.size(), 4u);
    expect_camera_log(log[1], 204, 903, 5, camera_detail(903, "10.0.0.9", 8000, 5, "RTSP", "TCP", 1));
}

TEST_F(CameraTest, AddTakesCredentialsAndPortFieldsThenNotifies)
{
    store_marked_channel(7);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // An add takes mac_addr, poechannel, physicalport and the password, but recordStream,
    // mainRtspPort, mainSourcePath and mainrtspurl keep their markers.
    ProcResult r = post("/2004", R"({"id":7,"name":"Lobby","enable":1,"ipAddr":"192.168.1.77","managePort":80,)"
                                 R"("camProtocol":0,"transmitProtocol":0,"type":1,"recordStream":2,)"
                                 R"("userName":"admin","password":"secret","enableSubStream":1,"syncTime":1,)"
                                 R"("mainRtspPort":554,"mainSourcePath":"/ignored","mainrtspurl":"rtsp://x/y",)"
                                 R"("mac_addr":"aa:bb:cc:dd:ee:ff","poechannel":2,"physicalport":3,"otherPoe":1})");
    EXPECT_EQ(r.out, TEXT_OK);

    camera_record want = camera_markers(7);
    want.enable = 1;
    copy_text(want.ipAddr, "192.168.1.77");
    want.managePort = 80;
    want.camProtocol = 0;
    copy_text(want.userName, "admin");
    copy_text(want.password, "secret");
    want.transmitProtocol = 0;
    want.subRtspEnable = 1;
    want.syncTime = 1;
    copy_text(want.mac_addr, "aa:bb:cc:dd:ee:ff");
    want.poechannel = 2;
    want.physicalport = 3;
    camera_record got = stored_camera(7);
    EXPECT_EQ(differing_fields(camera_layout, &want, &got), "");
    EXPECT_STREQ(stored_osd(7).camName, "Lobby");

    auto log = sent_messages(sim, 3);
    // An add sends 1201 with the channel, then 1206 with the channel and otherPoe's flag (1 here),
    // then the log record with 210 and 901; protocols 0 and 0 show as ONVIF and UDP.
    ASSERT_EQ(message_ids(log), (std::vector<uint32_t>{1201, 1206, 3485}));
    EXPECT_EQ(payload_words(log[0]), std::vector<int32_t>{7});
    EXPECT_EQ(log[0].payload.size(), 4u);
    EXPECT_EQ(payload_words(log[1]), (std::vector<int32_t>{7, 1}));
    EXPECT_EQ(log[1].payload.size(), 8u);
    expect_camera_log(log[2], 210, 901, 7, camera_detail(901, "192.168.1.77", 80, 7, "ONVIF", "UDP", 1));
}

TEST_F(CameraTest, EditRulesCase)
{
    using check = std::function<void(const camera_record &cam, const std::vector<LoggedMessage> &log)>;
    // Every case stores marked channel 2, so these markers are what untouched fields must still
    // hold.
    const camera_record markers = camera_markers(2);
    // These fields are shared by every case; camProtocol is left out because each case sets its
    // own.
    const std::string base = R"("id":2,"name":"N","enable":1,"ipAddr":"10.1.1.1","managePort":80,)"
                              R"("transmitProtocol":0,)";
    struct Case {
        const char *what;
        const char *path;
        std::string body;
        // A change sends two messages and an add sends three, and sent_messages waits for exactly
        // that many.
        size_t messages;
        check expect;
    } cases[] = {
        {"change of type 1 keeps the credentials", "/2003",
         "{" + base + R"("camProtocol":0,"type":1,"userName":"x","password":"y"})", 2,
         [&](const camera_record &cam, auto &) {
             EXPECT_STREQ(cam.userName, markers.userName);
             EXPECT_STREQ(cam.password, markers.password);
         }},
        {"change without type takes the user, keeps an absent password", "/2003",
         "{" + base + R"("camProtocol":0,"userName":"x"})", 2,
         [&](const camera_record &cam, auto &) {
             EXPECT_STREQ(cam.userName, "x");
             EXPECT_STREQ(cam.password, markers.password);
         }},
        {"change of protocol 2 ignores the stream addresses", "/2003",
         "{" + base + R"("camProtocol":2,"mainRtspPort":1,"mainSourcePath":"p","subRtspPort":2,)"
                      R"("subSourcePath":"q","mainrtspurl":"u","subrtspurl":"v"})",
         2,
         [&](const camera_record &cam, auto &) {
             EXPECT_EQ(cam.mainRtspPort, markers.mainRtspPort);
             EXPECT_STREQ(cam.mainSourcePath, markers.mainSourcePath);
             EXPECT_EQ(cam.subRtspPort, markers.subRtspPort);
             EXPECT_STREQ(cam.subSourcePath, markers.subSourcePath);
             EXPECT_STREQ(cam.mainRtspUrl, markers.mainRtspUrl);
             EXPECT_STREQ(cam.subRtspUrl, markers.subRtspUrl);
         }},
        {"change without recordStream stores 0; absent texts are empty", "/2003",
         "{" + base + R"("camProtocol":1})", 2,
         [&](const camera_record &cam, auto &) {
             EXPECT_EQ(cam.recordStream, 0);
             EXPECT_STREQ(cam.userName, "");
             EXPECT_STREQ(cam.mainSourcePath, "");
             EXPECT_STREQ(cam.mainRtspUrl, "");
         }},
        {"add with otherPoe 2 sends flag 0", "/2004", "{" + base + R"("camProtocol":0,"otherPoe":2})", 3,
         [&](const camera_record &, auto &log) { EXPECT_EQ(payload_words(log[1]), (std::vector<int32_t>{2, 0})); }},
        {"add without otherPoe sends flag 0", "/2004", "{" + base + R"("camProtocol":0})", 3,
         [&](const camera_record &, auto &log) { EXPECT_EQ(payload_words(log[1]), (std::vector<int32_t>{2, 0})); }},
        {"add without mac_addr stores an empty address; its recordStream stays", "/2004",
         "{" + base + R"("camProtocol":0,"recordStream":9})", 3,
         [&](const camera_record &cam, auto &) {
             EXPECT_STREQ(cam.mac_addr, "");
             EXPECT_EQ(cam.recordStream, markers.recordStream);
         }},
        {"add with an empty password keeps the stored one", "/2004",
         "{" + base + R"("camProtocol":0,"userName":"u","password":""})", 3,
         [&](const camera_record &cam, auto &) {
             EXPECT_STREQ(cam.userName, "u");
             EXPECT_STREQ(cam.password, markers.password);
         }},
        {"texts are cut to their fields", "/2004",
         "{" + base + R"("camProtocol":1,"userName":")" + std::string(100, 'u') + R"(","mainrtspurl":")" +
             std::string(300, 'r') + R"("})",
         3,
         [&](const camera_record &cam, auto &) {
             // A 100-character user name is stored as 63 characters and a 300-character URL as
             // 255.
             EXPECT_EQ(std::string(cam.userName), std::string(63, 'u'));
             EXPECT_EQ(std::string(cam.mainRtspUrl), std::string(255, 'r'));
         }},
    };
    for (const Case &c : cases) {
        // A fresh store and a freshly marked channel 2 for each case, so that one case's writes
        // can't reach the next.
        SetUp();
        store_marked_channel(2);
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, c.body).out, TEXT_OK) << c.what;
        auto log = sent_messages(sim, c.messages);
        // The size is asserted because several checks index log[1] directly.
        ASSERT_EQ(log.size(), c.messages) << c.what;
        // SCOPED_TRACE tags any failure raised inside the case's lambda with the case's
        // description.
        SCOPED_TRACE(c.what);
        c.expect(stored_camera(2), log);
    }
}

TEST_F(CameraTest, CredentialsAndTransportChangeTheStoredRecord)
{
    struct Case {
        const char *path;
        const char *body;
        std::function<void(camera_record &)> change;
    } cases[] = {
        {"/2017", R"({"id":3,"userName":"new","password":"pw2"})",
         [](camera_record &c) {
             copy_text(c.userName, "new");
             copy_text(c.password, "pw2");
         }},
        {"/2031", R"({"id":3,"transmitProtocol":0,"syncTime":1})",
         [](camera_record &c) {
             c.transmitProtocol = 0;
             c.syncTime = 1;
         }},
        {"/2031", R"({"id":3})",
         [](camera_record &c) {
             c.transmitProtocol = 0;
             c.syncTime = 0;
         }},
    };
    for (const auto &c : cases) {
        SetUp();
        store_marked_channel(3);
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, c.body).out, TEXT_OK) << c.body;
        camera_record want = camera_markers(3);
        c.change(want);
        camera_record got = stored_camera(3);
        EXPECT_EQ(differing_fields(camera_layout, &want, &got), "") << c.body;

        auto log = sent_messages(sim, 2);
        ASSERT_EQ(message_ids(log), (std::vector<uint32_t>{1203, 3485})) << c.body;
        EXPECT_EQ(payload_words(log[0]), std::vector<int32_t>{3});
        // The detail describes the record as stored: the marker protocol is
        // past RTSP, so the maker's own.
        expect_camera_log(log[1], 204, 903, 3,
                          camera_detail(903, want.ipAddr, want.managePort, 3, "KXSF",
                                        want.transmitProtocol ? "TCP" : "UDP",
                                        static_cast<uint8_t>(want.syncTime & 0xff)));
    }
}

// Channel 64 passes the checks but has no record: the request is answered
// and announced, and no other channel's records are touched.
TEST_F(CameraTest, ChannelBeyondTheStoreChangesNoOtherChannel)
{
    // Channel 0 is marked so that the snapshot holds non-zero data that a stray write would
    // change.
    store_marked_channel(0);
    const std::string before = snapshot_channels();
    const std::string camera = R"({"id":64,"name":"Far","enable":1,"ipAddr":"10.9.9.9","managePort":80,)"
                               R"("camProtocol":0,"transmitProtocol":0})";
    struct Case {
        const char *method, *path;
        std::string arg;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"POST", "/2004", camera, {1201, 1206, 3485}},
        {"POST", "/2003", camera, {1203, 3485}},
        {"POST", "/2017", R"({"id":64,"userName":"u","password":"p"})", {1203, 3485}},
        {"POST", "/2031", R"({"id":64,"transmitProtocol":1})", {1203, 3485}},
        {"GET", "/2005", "64", {1202, 1206, 3485}},
    };
    // SetUp does not run between these cases, so the single snapshot taken before must still match
    // after all five requests.
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        ProcResult r = std::string(c.method) == "POST" ? post(c.path, c.arg) : get(c.path, c.arg);
        EXPECT_EQ(r.out, TEXT_OK) << c.path;
        auto log = sent_messages(sim, c.ids.size());
        EXPECT_EQ(message_ids(log), c.ids) << c.path;
        // The guard keeps payload_words from reading log[0] when no message arrived.
        if (!log.empty()) {
            EXPECT_EQ(payload_words(log[0]), std::vector<int32_t>{64}) << c.path;
        }
        EXPECT_TRUE(snapshot_channels() == before) << c.path;
    }
}
