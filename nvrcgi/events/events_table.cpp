/*
 * Binds the module's request paths to their handlers and access levels, and binds the reply
 * messages the core daemon sends back to the functions that print them. events_webreqs exposes the
 * path table as a span. events_reply hands every reply of this module to reply_dispatch with the
 * reply table. A page that reads camera state therefore gets its answer from the print function
 * bound to the reply id, not from the request handler itself.
 */
#include "events.h"

#include "reply.h"
#include "wire/cameras.h"
#include "wire/events.h"

// Each entry pairs a path with its handler and the access level it needs. Reads need ACCESS_VIEW,
// saves need ACCESS_CONFIGURE, and only /6178 (on_snapshots_switch) needs ACCESS_OPERATE. The
// entries are not in numeric order of path.
static const webreq table[] = {
    {"/6000", on_osd_read, ACCESS_VIEW},
    {"/6001", on_osd_save, ACCESS_CONFIGURE},
    {"/6002", on_osd_rename, ACCESS_CONFIGURE},
    {"/6010", on_motion_actions_read, ACCESS_VIEW},
    {"/6011", on_motion_audible_schedule_read, ACCESS_VIEW},
    {"/6012", on_motion_basic_save, ACCESS_CONFIGURE},
    {"/6013", on_motion_schedule_write, ACCESS_CONFIGURE},
    {"/6014", on_video_loss_read, ACCESS_VIEW},
    {"/6015", on_video_loss_audible_schedule_read, ACCESS_VIEW},
    {"/6016", on_video_loss_save, ACCESS_CONFIGURE},
    {"/6017", on_video_loss_schedule_save, ACCESS_CONFIGURE},
    {"/6018", on_privacy_masks_read, ACCESS_VIEW},
    {"/6019", on_privacy_masks_save, ACCESS_CONFIGURE},
    {"/6098", on_camera_motion_read, ACCESS_VIEW},
    {"/6999", on_trigger_alarms_read, ACCESS_VIEW},
    {"/6998", on_trigger_alarms_write, ACCESS_CONFIGURE},
    {"/6997", on_camera_osd_read, ACCESS_VIEW},
    {"/6996", on_camera_osd_save, ACCESS_CONFIGURE},
    {"/6090", on_camera_input_alarm_read, ACCESS_VIEW},
    {"/6091", on_camera_input_alarm_save, ACCESS_CONFIGURE},
    {"/6092", on_audio_alarm_read, ACCESS_VIEW},
    {"/6093", on_audio_alarm_save, ACCESS_CONFIGURE},
    {"/6112", on_motion_copy, ACCESS_CONFIGURE},
    {"/6113", on_motion_basic_schedule_save, ACCESS_CONFIGURE},
    {"/6114", on_motion_settings_save, ACCESS_CONFIGURE},
    {"/6115", on_camera_privacy_masks_read, ACCESS_VIEW},
    {"/6116", on_camera_mask_result_read, ACCESS_VIEW},
    {"/6117", on_motion_actions_save, ACCESS_CONFIGURE},
    {"/6118", on_motion_email_save, ACCESS_CONFIGURE},
    {"/6120", on_motion_email_schedule_read, ACCESS_VIEW},
    {"/6119", on_motion_trigger_save, ACCESS_CONFIGURE},
    {"/6122", on_video_loss_email_batch, ACCESS_CONFIGURE},
    {"/6124", on_video_loss_email_schedule_read, ACCESS_VIEW},
    {"/6126", on_alarm_in_email_batch, ACCESS_CONFIGURE},
    {"/6128", on_alarm_in_email_schedule_read, ACCESS_VIEW},
    {"/6121", on_video_loss_audible_batch, ACCESS_CONFIGURE},
    {"/6125", on_alarm_in_audible_batch, ACCESS_CONFIGURE},
    {"/6129", on_alarm_in_audible_schedule_read, ACCESS_VIEW},
    {"/6123", on_video_loss_trigger_batch, ACCESS_CONFIGURE},
    {"/6127", on_alarm_in_trigger_batch, ACCESS_CONFIGURE},
    {"/6130", on_fisheye_read, ACCESS_VIEW},
    {"/6152", on_motion_effective_schedule_write, ACCESS_CONFIGURE},
    {"/6153", on_motion_effective_schedule_read, ACCESS_VIEW},
    {"/6158", on_motion_ptz_schedule_read, ACCESS_VIEW},
    {"/6159", on_motion_ptz_schedule_write, ACCESS_CONFIGURE},
    {"/6160", on_ptz_linkage_write, ACCESS_CONFIGURE},
    {"/6161", on_ptz_linkage_list, ACCESS_VIEW},
    {"/6162", on_ptz_linkage_delete, ACCESS_CONFIGURE},
    {"/6163", on_ptz_linkage_update, ACCESS_CONFIGURE},
    {"/6164", on_ptz_linkage_delete_list, ACCESS_CONFIGURE},
    {"/6165", on_video_loss_ptz_schedule_batch, ACCESS_CONFIGURE},
    {"/6166", on_video_loss_ptz_schedule_read, ACCESS_VIEW},
    {"/6167", on_alarm_in_ptz_schedule_batch, ACCESS_CONFIGURE},
    {"/6168", on_alarm_in_ptz_schedule_read, ACCESS_VIEW},
    {"/6170", on_alarm_in_effective_schedule_write, ACCESS_CONFIGURE},
    {"/6169", on_alarm_in_effective_schedule_read, ACCESS_VIEW},
    {"/6173", on_privacy_area_select, ACCESS_CONFIGURE},
    {"/6174", on_snapshot_schedule_read, ACCESS_VIEW},
    {"/6175", on_snapshot_schedules_save, ACCESS_CONFIGURE},
    {"/6176", on_snapshot_read, ACCESS_VIEW},
    {"/6177", on_snapshots_save, ACCESS_CONFIGURE},
    {"/6178", on_snapshots_switch, ACCESS_OPERATE},
    {"/6094", on_video_loss_actions_read, ACCESS_VIEW},
    {"/6095", on_video_loss_actions_save, ACCESS_CONFIGURE},
};
// The span covers the whole array, so an entry added to the table is exposed without further
// change.
const std::span<const webreq> events_webreqs = table;

// Each reply id is paired with the size of the record type that its print function reads. The
// print function receives a count along with the payload and its length.
static const reply_binding replies[] = {
    {MSG_CAMERA_MOTION_READ + 5000, sizeof(camera_motion_map), print_camera_motion_map},
    {REPLY_PRIVACY_MASK_READ, sizeof(camera_privacy_mask), print_camera_privacy_masks},
    {REPLY_CHANNEL_DEVICE_TYPE, sizeof(int32_t), print_camera_mask_result},
    {REPLY_CAMERA_OSD_SET, sizeof(int32_t), print_camera_osd_result},
    {REPLY_CAMERA_OSD_READ, sizeof(camera_osd), print_camera_osd},
    {REPLY_FISHEYE_READ, sizeof(fisheye_settings), print_fisheye},
    {REPLY_CAMERA_INPUT_ALARM_READ, sizeof(camera_input_alarm_state), print_camera_input_alarm},
    {REPLY_AUDIO_ALARM_READ, sizeof(audio_alarm_state), print_audio_alarm},
};

// The first argument is ignored. Only the header and payload reach reply_dispatch.
void events_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
