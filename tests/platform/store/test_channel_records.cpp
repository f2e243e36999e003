// The per-channel records of the camera channels: factory values of a fresh
// store, and the double fields of the OSD record.
#include "store_test.h"

#include "records/camera.h"
#include "records/ipc_model.h"
#include "records/osd.h"
#include "records/privacy_mask.h"

TEST_F(StoreTest, FreshStoreHoldsEveryChannel)
{
    // One slot beyond MAX_CHANNELS, so a read reporting more records than exist would show up in
    // the counts.
    std::vector<camera_record> cams(MAX_CHANNELS + 1);
    std::vector<osd_record> osds(MAX_CHANNELS + 1);
    std::vector<privacy_mask_record> masks(MAX_CHANNELS + 1);
    int cam_count = 0, osd_count = 0, mask_count = 0;
    ASSERT_EQ(read_cameras(PATH_CONFIG_DB, cams.data(), MAX_CHANNELS + 1, &cam_count), 0);
    ASSERT_EQ(read_osds(PATH_CONFIG_DB, osds.data(), MAX_CHANNELS + 1, &osd_count), 0);
    ASSERT_EQ(read_privacy_masks(PATH_CONFIG_DB, masks.data(), MAX_CHANNELS + 1, &mask_count), 0);
    EXPECT_EQ(cam_count, 64);
    EXPECT_EQ(osd_count, 64);
    EXPECT_EQ(mask_count, 64);
    for (int ch = 0; ch < 64; ++ch) {
        camera_record want_cam{};
        want_cam.id = ch;
        // The whole camera record is compared byte for byte with a zeroed record whose id is the
        // channel.
        EXPECT_EQ(std::memcmp(&cams[ch], &want_cam, sizeof want_cam), 0) << ch;
        EXPECT_EQ(osds[ch].camId, ch);
        // Factory names count from 1: channel 0 is CAM1.
        EXPECT_EQ(std::string(osds[ch].camName), "CAM" + std::to_string(ch + 1));
        EXPECT_EQ(masks[ch].id, ch);
        for (int k = 0; k < PRIVACY_AREAS; ++k) {
            EXPECT_EQ(masks[ch].area[k].area_id, k);
            EXPECT_EQ(masks[ch].area[k].enable, 0);
        }
    }
    // Channel 64 has no record: it reads as zeros.
    camera_record beyond;
    // beyond starts uninitialised, so its id reading 0 shows that the refused read zeroed the
    // output.
    EXPECT_EQ(read_camera(PATH_CONFIG_DB, 64, &beyond), -1);
    EXPECT_EQ(beyond.id, 0);
    beyond.id = 64;
    EXPECT_EQ(write_camera(PATH_CONFIG_DB, &beyond), -1);

    // Models 0 to 6 exist in a fresh store; model 7 also reads successfully but has an empty name.
    const char *protocol_names[] = {"ONVIF", "RTSP", "KXSF", "KXSF", "KXSF", "KXSF", "KXSF"};
    for (int id = 0; id < 7; ++id) {
        ipc_model_record model;
        ASSERT_EQ(read_ipc_model(PATH_CONFIG_DB, id, &model), 0);
        EXPECT_EQ(model.protocol, id);
        EXPECT_STREQ(model.name, protocol_names[id]);
        EXPECT_EQ(model.default_model, 1);
    }
    ipc_model_record unused;
    ASSERT_EQ(read_ipc_model(PATH_CONFIG_DB, 7, &unused), 0);
    EXPECT_STREQ(unused.name, "");
}

TEST_F(StoreTest, OsdPositionsKeepTheirFractions)
{
    osd_record osd;
    ASSERT_EQ(read_osd(PATH_CONFIG_DB, 5, &osd), 0);
    // A fraction, a large value, a small negative and a tiny magnitude each survive only if stored
    // as a double, not as text or as an integer.
    osd.datePosX = 0.1;
    osd.datePosY = 123456.789;
    osd.namePosX = -0.0001;
    osd.namePosY = 1e-300;
    osd.alpha = 7;
    ASSERT_EQ(write_osd(PATH_CONFIG_DB, &osd), 0);
    osd_record back;
    ASSERT_EQ(read_osd(PATH_CONFIG_DB, 5, &back), 0);
    EXPECT_EQ(back.datePosX, 0.1);
    EXPECT_EQ(back.datePosY, 123456.789);
    EXPECT_EQ(back.namePosX, -0.0001);
    EXPECT_EQ(back.namePosY, 1e-300);
    EXPECT_EQ(back.alpha, 7);
    EXPECT_EQ(query("SELECT typeof(datePosX) FROM osd WHERE camId = 5"), "real");
    // Only integer columns can be set by the column call.
    EXPECT_EQ(copy_table_column_int(PATH_CONFIG_DB, "osd", "datePosX", 1, "camId", 1u << 5), -1);
    EXPECT_EQ(copy_table_column_int(PATH_CONFIG_DB, "osd", "alpha", 3, "camId", 1u << 5), 0);
    ASSERT_EQ(read_osd(PATH_CONFIG_DB, 5, &back), 0);
    EXPECT_EQ(back.alpha, 3);
    // The refused call left datePosX as it was.
    EXPECT_EQ(back.datePosX, 0.1);
}
