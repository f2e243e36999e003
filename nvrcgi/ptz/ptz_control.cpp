// Live control: moving, zooming and focusing, presets, the auxiliary
// commands, and the camera's own PTZ speed setting.
#include "ptz.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "access.h"
#include "json_read.h"
#include "json_util.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "text.h"
#include "wire/cameras.h"
#include "wire/ptz.h"

namespace {

// The fisheye preset value carries the name with at most 31 characters.
constexpr int FISHEYE_NAME_MAX = 31;

// Live control and presets reach only the channels the device offers.
bool live_channel(int32_t channel)
{
    // The limit is read from the configuration store on every call; when "max_cameras" is absent
    // it is 32, so channels 0 to 31 pass.
    return channel >= 0 && channel < get_param_int(PATH_CONFIG_DB, "max_cameras", 32);
}

// A member that must be there with a value of 0 or more.
bool member_not_negative(json_object *body, const char *key, int32_t *out)
{
    // A missing or non-integer member fails before the sign is tested, so a request without the
    // key is refused like one with a negative value.
    return json_member_int(body, key, out) && *out >= 0;
}

ptz_control_block control_block(json_object *body, int32_t channel, int32_t action)
{
    // Value-initialised so that fields not set here, such as the preset id and name, go to the
    // daemon as zeros.
    ptz_control_block block{};
    block.channel = channel;
    block.action = action;
    // Absent speeds, fisheye type and stream become 0 instead of refusing the request.
    block.pan_speed = json_int_or_zero(body, "panSpeed");
    block.tilt_speed = json_int_or_zero(body, "tiltSpeed");
    block.zoom_speed = json_int_or_zero(body, "zoomSpeed");
    block.focus_speed = json_int_or_zero(body, "focusSpeed");
    block.fisheye_type = json_int_or_zero(body, "fisheyeType");
    block.stream_id = json_int_or_zero(body, "streamId");
    return block;
}

camera_param_request camera_param(int32_t channel, const char *key, std::string_view value)
{
    camera_param_request request{};
    request.channel = channel;
    copy_text(request.web_page, "vsetting.html");
    copy_text(request.key, key);
    copy_text(request.value, value);
    return request;
}

// The camera counts its PTZ speed from 0 where the client counts from 1.
camera_param_request camera_speed(int32_t channel, int32_t speed)
{
    char value[16];
    // A client speed of 5 goes to the camera as "4".
    std::snprintf(value, sizeof value, "%d", speed < 1 ? 1 : speed - 1);
    return camera_param(channel, "ptzspeed", value);
}

// The camera's answer is not read: any reply prints "OK".
void ask_camera(const camera_param_request &request)
{
    // A zero return means no reply came, and cgi_error(0) answers instead; otherwise the reply
    // reaches print_camera_param_done through ptz_reply and the reply table.
    if (daemon_ask(ptz_reply, MSG_CAMERA_PARAM, request) == 0)
        cgi_error(0);
}

} // namespace

void on_ptz_control(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0;
    int32_t action = 0;
    if (!json_member_int(body.get(), "channelId", &channel) || !live_channel(channel) ||
        !member_not_negative(body.get(), "action", &action))
        return;
    ptz_control_block block = control_block(body.get(), channel, action);
    // The move is sent first; with PTZ_ACTION_WITH_AUTO_FOCUS and "isAutoFocus" 1, the same block
    // goes again as an auto-focus command, keeping its speeds.
    daemon_notify(ptz_reply, MSG_PTZ_CONTROL, block);
    if (action == PTZ_ACTION_WITH_AUTO_FOCUS && json_int_or_zero(body.get(), "isAutoFocus") == 1) {
        block.action = PTZ_ACTION_AUTO_FOCUS;
        daemon_notify(ptz_reply, MSG_PTZ_CONTROL, block);
    }
    // Every control request also sets the camera's own speed from the pan speed, and that
    // request's reply is what answers the client.
    ask_camera(camera_speed(channel, block.pan_speed));
    ptz_log(PARAM_PTZ_CONTROL, channel);
}

void on_ptz_preset(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0;
    int32_t preset = 0;
    int32_t action = 0;
    int32_t speed = 0;
    if (!json_member_int(body.get(), "channelId", &channel) || !live_channel(channel) ||
        !json_member_int(body.get(), "presetId", &preset) || preset < 0 || preset > 256 ||
        !member_not_negative(body.get(), "action", &action))
        return;
    // Each speed must be present and not negative; the values sent are read again by
    // control_block, so speed only holds each one while it is checked.
    for (const char *key : {"panSpeed", "tiltSpeed", "zoomSpeed", "focusSpeed"})
        if (!member_not_negative(body.get(), key, &speed))
            return;
    // Calling a preset up moves the camera; setting one changes what the
    // camera keeps, which only accounts that may configure PTZ do.
    if (action == PTZ_ACTION_SET_PRESET && !request_may(ACCESS_CONFIGURE)) {
        refuse_forbidden("setting a preset, class configure");
        return;
    }
    ptz_control_block block = control_block(body.get(), channel, action);
    block.preset_id = preset;
    const std::string_view name = json_text(json_member(body.get(), "name"));
    if (action == PTZ_ACTION_SET_PRESET)
        copy_text(block.preset_name, PTZ_CONTROL_NAME_MAX + 1, name);
    daemon_notify(ptz_reply, MSG_PTZ_PRESET, block);
    // A fisheye preset is also set on the camera as "stream:preset:name", the name cut to 31
    // characters: stream 0, preset 3 and name "Gate" give "0:3:Gate". The camera's reply then
    // answers the client; any other preset gets "OK" at once.
    if (block.fisheye_type == 1 && action == PTZ_ACTION_SET_PRESET) {
        char value[sizeof camera_param_request::value];
        std::snprintf(value, sizeof value, "%d:%d:%.*s", block.stream_id, preset,
                      static_cast<int>(std::min<size_t>(name.size(), FISHEYE_NAME_MAX)), name.data());
        ask_camera(camera_param(channel, "ipncptz=setfishpreset", value));
    } else {
        cgi_output(0, "OK");
    }
    // Calling a preset up is logged as a settings change too.
    ptz_log(PARAM_PTZ_SETTINGS, channel);
}

void on_camera_ptz_speed(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    // The channel is not checked; a missing "chn" means channel 0.
    const int32_t channel = json_int_or_zero(body.get(), "chn");
    ask_camera(camera_speed(channel, json_int_or_zero(body.get(), "Speed")));
    ptz_log(PARAM_PTZ_SETTINGS, channel);
}

void on_ptz_aux(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const ptz_aux_msg aux{json_int_or_zero(body.get(), "channelId"), json_int_or_zero(body.get(), "action")};
    daemon_notify(ptz_reply, MSG_PTZ_AUX, aux);
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_CONTROL, aux.channel);
}

void on_ptz_zoom(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const ptz_zoom_msg zoom{json_int_or_zero(body.get(), "camId"), json_int_or_zero(body.get(), "Zoom"),
                            json_int_or_zero(body.get(), "ZoomSpeed")};
    daemon_notify(ptz_reply, MSG_PTZ_ZOOM, zoom);
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_CONTROL, zoom.cam_id);
}

// Reply 8226: whatever the camera said.
void print_camera_param_done(int, const void *, uint32_t)
{
    // Marks the request as answered, so no timeout answer is printed after this one.
    cgi_output(0, "OK");
    reply_received = 1;
}
