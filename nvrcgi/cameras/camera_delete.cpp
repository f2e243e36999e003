// Deleting a camera: its privacy masks are cleared, its record is cleared
// but for what outlives the camera, and the channel takes its default name.
#include <cstdio>

#include "camera_body.h"
#include "camera_notice.h"
#include "cameras.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/camera.h"
#include "records/osd.h"
#include "records/privacy_mask.h"
#include "store.h"
#include "wire/cameras.h"

namespace {

// Every write goes to the channel asked for: a channel the store does not
// keep (id 64) reads as zeros, which must not land on channel 0.
void clear_privacy_masks(int32_t channel)
{
    privacy_mask_record mask;
    read_privacy_mask(PATH_CONFIG_DB, channel, &mask);
    if (mask.id == channel) {
        for (privacy_area &area : mask.area) {
            area.enable = 0;
            area.start_x = 0;
            area.start_y = 0;
            area.area_width = 0;
            area.area_height = 0;
        }
    }
    mask.id = channel;
    write_privacy_mask(PATH_CONFIG_DB, &mask);
}

// The recorded stream is a channel setting, not the camera's, so it stays.
void clear_camera(int32_t channel)
{
    camera_record cam;
    read_camera(PATH_CONFIG_DB, channel, &cam);
    const camera_record fresh{.id = channel, .deleted = 1, .enable = 0, .recordStream = cam.recordStream};
    write_camera(PATH_CONFIG_DB, &fresh);
}

void reset_channel_name(int32_t channel)
{
    osd_record osd;
    read_osd(PATH_CONFIG_DB, channel, &osd);
    osd.camId = channel;
    std::snprintf(osd.camName, sizeof osd.camName, "CAM%d", channel + 1);
    write_osd(PATH_CONFIG_DB, &osd);
}

} // namespace

void on_camera_delete(const char *arg)
{
    int32_t channel;
    if (parse_channel_arg(arg, &channel))
        return;
    store_change(PATH_CONFIG_DB, [&] {
        clear_privacy_masks(channel);
        clear_camera(channel);
        reset_channel_name(channel);
        return 0;
    });
    notify_channel(MSG_CAMERA_DELETED, channel);
    notify_poe(channel, 0);
    op_log_simple(cameras_reply, OP_CAMERA_DELETE, PARAM_CAMERA_DELETE, channel + 1);
    cgi_output(0, "OK");
}
