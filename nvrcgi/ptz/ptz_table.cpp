/*
 * Binds each endpoint path of the module to its handler and the access class it needs, and each
 * reply the daemon returns to the printer that answers it. Every message the module sends names
 * ptz_reply, which hands the reply to reply_dispatch over that table, and ptz_log writes each
 * operation-log record under one sub type.
 */
#include "ptz.h"

#include "messaging.h"
#include "oplog.h"
#include "reply.h"
#include "wire/cameras.h"
#include "wire/ptz.h"

// The operation-log sub type of every PTZ operation.
static constexpr int64_t OP_PTZ = 206;

// On most entries this access class is the only permission check; on_ptz_preset adds its own
// configure check for setting a preset.
static const webreq table[] = {
    {"/5000", on_ptz_control, ACCESS_OPERATE},
    {"/5001", on_ptz_preset, ACCESS_OPERATE},
    {"/6050", on_ptz_port_read, ACCESS_VIEW},
    {"/6051", on_ptz_port_save, ACCESS_CONFIGURE},
    {"/6052", on_ptz_capability, ACCESS_VIEW},
    {"/6053", on_ptz_speed_read, ACCESS_VIEW},
    {"/6054", on_ptz_speed_save, ACCESS_CONFIGURE},
    {"/6056", on_ptz_tour_upload, ACCESS_CONFIGURE},
    {"/6055", on_ptz_tour_save, ACCESS_CONFIGURE},
    {"/6057", on_ptz_tour_delete, ACCESS_CONFIGURE},
    {"/5002", on_ptz_tour_start, ACCESS_OPERATE},
    {"/5003", on_ptz_tour_stop, ACCESS_OPERATE},
    {"/5004", on_ptz_pattern, ACCESS_OPERATE},
    {"/5005", on_ptz_preset_list, ACCESS_VIEW},
    {"/5006", on_ptz_aux, ACCESS_OPERATE},
    {"/5007", on_ptz_zoom, ACCESS_OPERATE},
    {"/5008", on_camera_ptz_speed, ACCESS_CONFIGURE},
    {"/5009", on_camera_ptz_command, ACCESS_OPERATE},
    {"/5010", on_camera_ptz_status, ACCESS_VIEW},
};
const std::span<const webreq> ptz_webreqs = table;

// Each size is that of the record its printer copies from the payload; the camera-parameter
// printer reads none, hence 0.
static const reply_binding replies[] = {
    {REPLY_CAMERA_PARAM, 0, print_camera_param_done},
    {REPLY_PTZ_CAPABILITY, sizeof(int32_t), print_ptz_capability},
    {REPLY_PTZ_PRESET_LIST, sizeof(ptz_preset_list), print_preset_list},
    {REPLY_FISHEYE_PRESET_LIST, sizeof(ptz_preset_list), print_preset_list},
    {REPLY_CAMERA_PTZ_COMMAND, sizeof(int32_t), print_camera_ptz_result},
    {REPLY_CAMERA_PTZ_STATUS, sizeof(camera_ptz_status), print_camera_ptz_status},
};

void ptz_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}

// The channel is the client's, unchecked on most endpoints: the 1-based
// number wraps instead of overflowing at the top of the range.
void ptz_log(int32_t param_type, int32_t channel)
{
    // Channel 4 is recorded as 5; the largest int32_t channel wraps to the smallest int32_t.
    op_log_simple(ptz_reply, OP_PTZ, param_type, static_cast<int32_t>(static_cast<uint32_t>(channel) + 1u));
}
