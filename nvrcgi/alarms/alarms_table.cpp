#include "alarms.h"

#include "reply.h"

// In the order of the module's registration; the camera alarm endpoints of
// the module take their places among these when they arrive.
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
    {"/6026", on_alarm_in_actions_read, ACCESS_VIEW},
    {"/6027", on_alarm_in_actions_save, ACCESS_CONFIGURE},
};
const std::span<const webreq> alarms_webreqs = table;

// Nothing of the recorder's own alarms waits for an answer yet.
void alarms_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch({}, header, payload);
}
