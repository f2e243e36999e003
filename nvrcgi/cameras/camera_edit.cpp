// Adding and changing a camera, its credentials and its transport.  Each is
// a read-change-write of the channel's whole record in one change of the
// store, so the fields a request does not set keep their stored values; then
// the notices, the log record and "OK".
#include <cstdint>

#include "camera_body.h"
#include "camera_notice.h"
#include "cameras.h"
#include "output.h"
#include "paths.h"
#include "records/camera.h"
#include "records/osd.h"
#include "store.h"
#include "wire/cameras.h"

namespace {

enum { PROTOCOL_RTSP = 1 };

// What an add or a change body must hold, checked in this order.
constexpr key_rule CAMERA_BODY[] = {
    {"id", key_check::RANGE, 0, LAST_CAMERA_ID},
    {"name", key_check::PRESENT},
    {"enable", key_check::RANGE, 0, 1},
    {"ipAddr", key_check::NOT_EMPTY},
    {"managePort", key_check::RANGE, 0, INT32_MAX},
    {"camProtocol", key_check::RANGE, 0, LAST_CAMERA_PROTOCOL},
    {"transmitProtocol", key_check::RANGE, 0, 1},
};

// The credentials body: the id is held to the range of the other camera
// endpoints, so no record or notice is made for a channel that is not there.
constexpr key_rule CREDENTIALS_BODY[] = {
    {"id", key_check::RANGE, 0, LAST_CAMERA_ID},
    {"userName", key_check::NOT_EMPTY},
    {"password", key_check::NOT_EMPTY},
};

enum class edit_kind { ADD, CHANGE };

// An empty password keeps the stored one: the browser never gets it back,
// so it cannot send it again.
void take_password(camera_record &cam, json_object *body)
{
    if (!body_text(body, "password").empty())
        take_text(cam.password, body, "password");
}

// The channel's name lives in its OSD record.
void store_channel_name(int32_t channel, json_object *body)
{
    osd_record osd;
    read_osd(PATH_CONFIG_DB, channel, &osd);
    osd.camId = channel;
    take_text(osd.camName, body, "name");
    write_osd(PATH_CONFIG_DB, &osd);
}

void take_camera_fields(camera_record &cam, json_object *body, edit_kind kind)
{
    cam.enable = json_int_or_zero(body, "enable");
    take_text(cam.ipAddr, body, "ipAddr");
    cam.managePort = json_int_or_zero(body, "managePort");
    cam.camProtocol = json_int_or_zero(body, "camProtocol");
    if (kind == edit_kind::CHANGE)
        cam.recordStream = json_int_or_zero(body, "recordStream");
    // A change of type 1 leaves the credentials alone.
    if (kind == edit_kind::ADD || json_int_or_zero(body, "type") == 0) {
        take_text(cam.userName, body, "userName");
        take_password(cam, body);
    }
    cam.transmitProtocol = json_int_or_zero(body, "transmitProtocol");
    cam.subRtspEnable = json_int_or_zero(body, "enableSubStream");
    cam.syncTime = json_int_or_zero(body, "syncTime");
    // Stream addresses are given by hand only for plain RTSP cameras.
    if (cam.camProtocol == PROTOCOL_RTSP) {
        cam.mainRtspPort = json_int_or_zero(body, "mainRtspPort");
        take_text(cam.mainSourcePath, body, "mainSourcePath");
        cam.subRtspPort = json_int_or_zero(body, "subRtspPort");
        take_text(cam.subSourcePath, body, "subSourcePath");
        take_text(cam.mainRtspUrl, body, "mainrtspurl");
        take_text(cam.subRtspUrl, body, "subrtspurl");
    }
    if (kind == edit_kind::ADD) {
        take_text(cam.mac_addr, body, "mac_addr");
        cam.poechannel = json_int_or_zero(body, "poechannel");
        cam.physicalport = json_int_or_zero(body, "physicalport");
    }
}

void edit_camera(const char *arg, edit_kind kind)
{
    json_ptr body = parse_checked_body(arg, CAMERA_BODY);
    if (!body)
        return;
    const int32_t channel = json_int_or_zero(body.get(), "id");
    camera_record cam;
    store_change(PATH_CONFIG_DB, [&] {
        read_camera(PATH_CONFIG_DB, channel, &cam);
        store_channel_name(channel, body.get());
        cam.id = channel;
        take_camera_fields(cam, body.get(), kind);
        return write_camera(PATH_CONFIG_DB, &cam);
    });

    if (kind == edit_kind::ADD) {
        notify_channel(MSG_CAMERA_ADDED, channel);
        notify_poe(channel, json_int_or_zero(body.get(), "otherPoe") == 1 ? 1 : 0);
        log_camera(OP_CAMERA_ADD, PARAM_CAMERA_ADD, channel, cam);
    } else {
        notify_channel(MSG_CAMERA_CHANGED, channel);
        log_camera(OP_CAMERA_CHANGE, PARAM_CAMERA_CHANGE, channel, cam);
    }
    cgi_output(0, "OK");
}

// A credentials or transport change: the channel's record read, changed by
// change(record) and stored back as one change of the store; then the
// notice, the log record and the answer.
template <class Change>
void change_camera(int32_t channel, Change &&change)
{
    camera_record cam;
    store_change(PATH_CONFIG_DB, [&] {
        read_camera(PATH_CONFIG_DB, channel, &cam);
        change(cam);
        cam.id = channel;
        return write_camera(PATH_CONFIG_DB, &cam);
    });
    notify_channel(MSG_CAMERA_CHANGED, channel);
    log_camera(OP_CAMERA_CHANGE, PARAM_CAMERA_CHANGE, channel, cam);
    cgi_output(0, "OK");
}

} // namespace

void on_camera_add(const char *arg)
{
    edit_camera(arg, edit_kind::ADD);
}

void on_camera_change(const char *arg)
{
    edit_camera(arg, edit_kind::CHANGE);
}

void on_camera_credentials(const char *arg)
{
    json_ptr body = parse_checked_body(arg, CREDENTIALS_BODY);
    if (!body)
        return;
    change_camera(json_int_or_zero(body.get(), "id"), [&](camera_record &cam) {
        take_text(cam.userName, body.get(), "userName");
        take_text(cam.password, body.get(), "password");
    });
}

// Absent keys read as 0; only the id is checked, as the other endpoints check it.
void on_camera_transport(const char *arg)
{
    json_ptr body = parse_checked_body(arg, {});
    if (!body)
        return;
    const int32_t channel = json_int_or_zero(body.get(), "id");
    if (!camera_id_valid(channel))
        return;
    change_camera(channel, [&](camera_record &cam) {
        cam.transmitProtocol = json_int_or_zero(body.get(), "transmitProtocol");
        cam.syncTime = json_int_or_zero(body.get(), "syncTime");
    });
}
