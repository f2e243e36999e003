/*
 * Registers the alarm module's web requests, each path with its handler and the access level it
 * needs, and routes the daemon's camera alarm state replies to their printers through the module's
 * reply callback.
 */
#include "alarms.h"

#include "reply.h"
#include "wire/alarms.h"

// In the order of the module's registration.
static const webreq table[] = {
    {"/6020", on_alarm_out_list, ACCESS_VIEW},
    {"/6021", on_alarm_out_read, ACCESS_VIEW},
    {"/6022", on_alarm_out_save, ACCESS_CONFIGURE},
    {"/6060", on_alarm_in_list, ACCESS_VIEW},
    {"/6061", on_alarm_in_read, ACCESS_VIEW},
    {"/6062", on_alarm_in_save, ACCESS_CONFIGURE},
    {"/6063", on_alarm_in_name_save, ACCESS_CONFIGURE},
    {"/6064", on_alarm_in_trigger_save, ACCESS_CONFIGURE},
    {"/6023", on_alarm_out_switch, ACCESS_OPERATE},
    {"/6032", on_alarm_out_names, ACCESS_VIEW},
    {"/6024", on_camera_alarm_ins_read, ACCESS_VIEW},
    {"/6025", on_camera_alarm_in_save, ACCESS_CONFIGURE},
    {"/6026", on_alarm_in_actions_read, ACCESS_VIEW},
    {"/6027", on_alarm_in_actions_save, ACCESS_CONFIGURE},
    {"/6028", on_camera_alarm_outs_read, ACCESS_VIEW},
    {"/6029", on_camera_alarm_out_save, ACCESS_CONFIGURE},
    {"/6033", on_camera_alarm_out_switch, ACCESS_OPERATE},
};
// As a span over the array, the table's length follows from its entries, with no count to keep in
// step.
const std::span<const webreq> alarms_webreqs = table;

// Each binding pairs a reply id with the size of one item of that reply and the printer that reads
// it.
static const reply_binding replies[] = {
    {REPLY_CAMERA_ALARM_INS, sizeof(camera_alarm_ins_state), print_camera_alarm_ins},
    {REPLY_CAMERA_ALARM_OUTS, sizeof(camera_alarm_outs_state), print_camera_alarm_outs},
};

// Every alarm message names this callback, so each reply is dispatched against the bindings above.
void alarms_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
