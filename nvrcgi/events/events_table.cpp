#include "events.h"

#include "reply.h"
#include "wire/events.h"

static const webreq table[] = {
    {"/6010", on_motion_actions_read, ACCESS_VIEW},
    {"/6011", on_motion_audible_schedule_read, ACCESS_VIEW},
    {"/6012", on_motion_basic_save, ACCESS_CONFIGURE},
    {"/6013", on_motion_schedule_write, ACCESS_CONFIGURE},
    {"/6098", on_camera_motion_read, ACCESS_VIEW},
    {"/6999", on_trigger_alarms_read, ACCESS_VIEW},
    {"/6998", on_trigger_alarms_write, ACCESS_CONFIGURE},
    {"/6112", on_motion_copy, ACCESS_CONFIGURE},
    {"/6113", on_motion_basic_schedule_save, ACCESS_CONFIGURE},
    {"/6114", on_motion_settings_save, ACCESS_CONFIGURE},
    {"/6117", on_motion_actions_save, ACCESS_CONFIGURE},
    {"/6118", on_motion_email_save, ACCESS_CONFIGURE},
    {"/6120", on_motion_email_schedule_read, ACCESS_VIEW},
    {"/6119", on_motion_trigger_save, ACCESS_CONFIGURE},
    {"/6126", on_alarm_in_email_batch, ACCESS_CONFIGURE},
    {"/6128", on_alarm_in_email_schedule_read, ACCESS_VIEW},
    {"/6125", on_alarm_in_audible_batch, ACCESS_CONFIGURE},
    {"/6129", on_alarm_in_audible_schedule_read, ACCESS_VIEW},
    {"/6127", on_alarm_in_trigger_batch, ACCESS_CONFIGURE},
    {"/6152", on_motion_effective_schedule_write, ACCESS_CONFIGURE},
    {"/6153", on_motion_effective_schedule_read, ACCESS_VIEW},
    {"/6158", on_motion_ptz_schedule_read, ACCESS_VIEW},
    {"/6159", on_motion_ptz_schedule_write, ACCESS_CONFIGURE},
    {"/6160", on_ptz_linkage_write, ACCESS_CONFIGURE},
    {"/6161", on_ptz_linkage_list, ACCESS_VIEW},
    {"/6162", on_ptz_linkage_delete, ACCESS_CONFIGURE},
    {"/6163", on_ptz_linkage_update, ACCESS_CONFIGURE},
    {"/6164", on_ptz_linkage_delete_list, ACCESS_CONFIGURE},
    {"/6167", on_alarm_in_ptz_schedule_batch, ACCESS_CONFIGURE},
    {"/6168", on_alarm_in_ptz_schedule_read, ACCESS_VIEW},
    {"/6170", on_alarm_in_effective_schedule_write, ACCESS_CONFIGURE},
    {"/6169", on_alarm_in_effective_schedule_read, ACCESS_VIEW},
};
const std::span<const webreq> events_webreqs = table;

static const reply_binding replies[] = {
    {MSG_CAMERA_MOTION_READ + 5000, sizeof(camera_motion_map), print_camera_motion_map},
};

void events_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
