/*
 * Sends the core daemon one-way notices about cameras and records camera changes in the operation
 * log. notify_channel and notify_poe both go through send_notice, which posts the payload on
 * cameras_reply and then calls cgi_msg_done. log_camera builds a camera detail from a stored
 * record, packs it into an operation-log record and sends that on the same reply channel.
 */
#include "camera_notice.h"

#include "cameras.h"
#include "log_detail.h"
#include "messaging.h"
#include "oplog.h"
#include "text.h"
#include "wire/cameras.h"

namespace {

void send_notice(int32_t msg_id, const void *payload, int32_t length)
{
    cgi_send_msg(cameras_reply, msg_id, length, payload, 1);
    cgi_msg_done();
}

// How logs name a camera protocol: the maker's own for every value past RTSP.
const char *protocol_log_name(int32_t protocol)
{
    switch (protocol) {
    case 0:
        return "ONVIF";
    case 1:
        return "RTSP";
    default:
        return "KXSF";
    }
}

} // namespace

void notify_channel(int32_t msg_id, int32_t channel)
{
    send_notice(msg_id, &channel, sizeof channel);
}

void notify_poe(int32_t channel, int32_t other_poe)
{
    const camera_poe_notice notice{channel, other_poe};
    send_notice(MSG_CAMERA_POE, &notice, sizeof notice);
}

void log_camera(int64_t sub_type, int32_t param_type, int32_t channel, const camera_record &cam)
{
    camera_log_detail detail{};
    detail.param_type = param_type;
    copy_text(detail.ipAddr, field_text(cam.ipAddr));
    detail.managePort = cam.managePort;
    // Channels count from 0 here but from 1 in the log, so channel 0 is logged as 1.
    detail.channel = channel + 1;
    copy_text(detail.protocol, protocol_log_name(cam.camProtocol));
    copy_text(detail.transport, cam.transmitProtocol != 0 ? "TCP" : "UDP");
    // Only the low byte fits, so a syncTime of 0x101 is logged as 1.
    detail.syncTime = static_cast<uint8_t>(cam.syncTime & 0xff);

    op_log_record rec;
    op_log_init(&rec);
    rec.sub_type = sub_type;
    rec.param_type = param_type;
    rec.channel = channel + 1;
    kxfs_log_pack_detail(rec.detail, LOG_DETAIL_CAMERA, &detail, sizeof detail);
    op_log_send(cameras_reply, &rec);
}
