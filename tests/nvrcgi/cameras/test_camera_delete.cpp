// Deleting a channel.
#include "camera_test.h"

using namespace camera_testing;

TEST_F(CameraTest, DeleteClearsTheChannelAndNotifiesInOrder)
{
    struct Case {
        int32_t channel;
        const char *name;
    } cases[] = {{0, "CAM1"}, {9, "CAM10"}, {63, "CAM64"}};
    for (const Case &c : cases) {
        // SetUp runs again for each case so that every channel starts from a fresh store.
        SetUp();
        // For channel 0 the neighbour is 1; otherwise it is the channel below, so 63 gives 62.
        const int32_t neighbour = c.channel == 0 ? 1 : c.channel - 1;
        store_marked_channel(c.channel);
        store_marked_channel(neighbour);
        // These are the markers store_marked_channel wrote; their id fields are set in each
        // expectation below.
        const auto cam_before = marked<camera_record>(camera_layout, 1000 * (c.channel + 1));
        const auto osd_before = marked<osd_record>(osd_layout, 2000 * (c.channel + 1));
        const auto mask_before = marked<privacy_mask_record>(privacy_mask_layout, 3000 * (c.channel + 1));
        std::string neighbour_before;
        {
            camera_record cam;
            read_camera(PATH_CONFIG_DB, neighbour, &cam);
            // The neighbour's record is kept as raw bytes, so any change to it at all fails the
            // check at the end.
            neighbour_before.assign(reinterpret_cast<const char *>(&cam), sizeof cam);
        }
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(get("/2005", std::to_string(c.channel)).out, TEXT_OK);

        // The camera record: zero but for its id, the deleted mark, and the recorded stream.
        camera_record want{};
        want.id = c.channel;
        want.deleted = 1;
        // recordStream survives the delete, so its marker value goes into the otherwise zero
        // expectation.
        want.recordStream = cam_before.recordStream;
        camera_record cam;
        read_camera(PATH_CONFIG_DB, c.channel, &cam);
        EXPECT_EQ(differing_fields(camera_layout, &want, &cam), "") << c.channel;

        // The masks: each area disabled and its rectangle zero, the rest kept.
        privacy_mask_record want_mask = mask_before;
        want_mask.id = c.channel;
        for (privacy_area &a : want_mask.area)
            a.enable = a.start_x = a.start_y = a.area_width = a.area_height = 0;
        privacy_mask_record mask;
        read_privacy_mask(PATH_CONFIG_DB, c.channel, &mask);
        EXPECT_EQ(differing_fields(privacy_mask_layout, &want_mask, &mask), "") << c.channel;

        // The name goes back to its default; the rest of the OSD stays.
        osd_record want_osd = osd_before;
        want_osd.camId = c.channel;
        // The default name is CAM followed by channel + 1: channel 9 becomes CAM10.
        copy_text(want_osd.camName, c.name);
        osd_record osd;
        read_osd(PATH_CONFIG_DB, c.channel, &osd);
        EXPECT_EQ(differing_fields(osd_layout, &want_osd, &osd), "") << c.channel;

        camera_record other;
        read_camera(PATH_CONFIG_DB, neighbour, &other);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(&other), sizeof other), neighbour_before);

        auto log = sent_messages(sim, 3);
        // A delete sends 1202 with the channel as one word, then 1206 with the channel and a 0,
        // then the 3485 log record.
        ASSERT_EQ(message_ids(log), (std::vector<uint32_t>{1202, 1206, 3485})) << c.channel;
        EXPECT_EQ(payload_words(log[0]), std::vector<int32_t>{c.channel});
        EXPECT_EQ(log[0].payload.size(), 4u);
        EXPECT_EQ(payload_words(log[1]), (std::vector<int32_t>{c.channel, 0}));
        EXPECT_EQ(log[1].payload.size(), 8u);
        op_log_record rec = payload_op_log(log[2]);
        EXPECT_EQ(rec.main_type, 4);
        EXPECT_EQ(rec.sub_type, 211);
        EXPECT_EQ(rec.param_type, 902);
        // The log record numbers channels from one.
        EXPECT_EQ(rec.channel, c.channel + 1);
        // A delete's log record carries a detail of all zero bytes.
        EXPECT_EQ(std::string(rec.detail, sizeof rec.detail), std::string(sizeof rec.detail, '\0'));
    }
}
