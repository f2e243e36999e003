// Reading one channel, the channel names and the PoE settings.
#include <filesystem>

#include "camera_test.h"
#include "params.h"

using namespace camera_testing;

// Stores a full camera record and an OSD name for channel 4, then expects GET /2000 with query "4"
// to print every stored field in a fixed order. The password prints as "" although "hidden" is
// stored, and the quotes in the name print escaped as \".
TEST_F(CameraTest, ReadAnswersTheChannelWithoutItsPassword)
{
    camera_record cam{};
    cam.id = 4;
    cam.enable = 1;
    copy_text(cam.userName, "admin");
    copy_text(cam.password, "hidden");
    copy_text(cam.ipAddr, "10.0.0.4");
    cam.managePort = 8080;
    cam.camProtocol = 1;
    cam.transmitProtocol = 1;
    cam.mainRtspPort = 554;
    copy_text(cam.mainSourcePath, "/m");
    cam.subRtspEnable = 1;
    cam.subRtspPort = 555;
    copy_text(cam.subSourcePath, "/s");
    cam.syncTime = 1;
    copy_text(cam.mainRtspUrl, "rtsp://10.0.0.4/m");
    copy_text(cam.subRtspUrl, "rtsp://10.0.0.4/s");
    cam.physicalport = 6;
    cam.poechannel = 7;
    copy_text(cam.mac_addr, "aa:bb");
    ASSERT_EQ(write_camera(PATH_CONFIG_DB, &cam), 0);
    // read_osd loads the channel's current OSD record, so only camName differs when it is written
    // back.
    osd_record osd;
    read_osd(PATH_CONFIG_DB, 4, &osd);
    copy_text(osd.camName, "Porch \"east\"");
    ASSERT_EQ(write_osd(PATH_CONFIG_DB, &osd), 0);

    EXPECT_EQ(get("/2000", "4").out,
              "Content-type: application/json\r\n\r\n"
              R"({"id":4,"name":"Porch \"east\"","ipAddr":"10.0.0.4","managePort":8080,"protocol":1,"model":1,)"
              R"("userName":"admin","password":"","transmitProtocol":1,"mainRtspPort":554,"mainSourcePath":"/m",)"
              R"("subRtspEnable":1,"subRtspPort":555,"subSourcePath":"/s","syncTime":1,)"
              R"("mainRtspUrl":"rtsp://10.0.0.4/m","subRtspUrl":"rtsp://10.0.0.4/s","physicalport":6,)"
              R"("poechannel":7,"mac_addr":"aa:bb"})");
    // Channel 64 is accepted although the store keeps no record of it.
    EXPECT_NE(get("/2000", "64").out.find(R"({"id":64,"name":"","ipAddr":"")"), std::string::npos);
}

// With max_cameras set to 3, the list holds exactly ids 0 to 2. Channel 1 shows its OSD name
// "Yard", and the untouched channels show CAM followed by id plus one, so id 0 is CAM1 and id 2 is
// CAM3.
TEST_F(CameraTest, NamesListTheChannelsTheDeviceOffers)
{
    ASSERT_EQ(set_param_int(PATH_CONFIG_DB, "max_cameras", 3), 0);
    osd_record osd;
    read_osd(PATH_CONFIG_DB, 1, &osd);
    copy_text(osd.camName, "Yard");
    ASSERT_EQ(write_osd(PATH_CONFIG_DB, &osd), 0);
    EXPECT_EQ(get("/2012").out, "Content-type: application/json\r\n\r\n"
                                R"({"IPC":[{"id":0,"name":"CAM1"},{"id":1,"name":"Yard"},{"id":2,"name":"CAM3"}]})");
}

// /2016 answers the stored "poepsd" value when there is one, else the value from the defaults
// file, else an empty text. /2018 answers max_poe_num, which is 0 until a value is stored.
TEST_F(CameraTest, PoeSettings)
{
    struct Case {
        const char *what;
        bool factory_file;
        const char *stored;  // "poepsd", nullptr: never stored
        std::string answer;
    } cases[] = {
        {"factory password", true, nullptr, "qv7788"},
        {"stored password", true, "s3cret", "s3cret"},
        {"no factory file", false, nullptr, ""},
    };
    for (const Case &c : cases) {
        // Calling SetUp again rebuilds the fixture, so a defaults file removed or a password
        // stored by the previous case does not carry into the next.
        SetUp();
        if (!c.factory_file)
            std::filesystem::remove(root().at("/opt/app/etc/defaults.conf"));
        if (c.stored) {
            ASSERT_EQ(set_param_value(PATH_CONFIG_DB, "poepsd", c.stored), 0);
        }
        EXPECT_EQ(get("/2016").out, "Content-type: text/plain\r\n\r\n" + c.answer) << c.what;
    }
    // This runs with the state the last case left, in which no max_poe_num has been stored yet.
    EXPECT_EQ(get("/2018").out, "Content-type: text/plain\r\n\r\n0");
    ASSERT_EQ(set_param_int(PATH_CONFIG_DB, "max_poe_num", 8), 0);
    EXPECT_EQ(get("/2018").out, "Content-type: text/plain\r\n\r\n8");
}
