// The streams of a camera: what it offers and uses now (asked through the
// daemon), and new encoding settings for one channel or for several.
#include <algorithm>
#include <string>

#include "camera_body.h"
#include "camera_notice.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/camera.h"
#include "records/ipc_model.h"
#include "records/osd.h"
#include "reply.h"
#include "request_env.h"
#include "wire/cameras.h"

namespace {

// Checked before on_stream_set reads the body: id must be a channel from 0 to LAST_CHANNEL, the
// four main-stream numbers must not be negative, and the two switches must be 0 or 1. Keys not
// listed here are taken unchecked.
constexpr key_rule STREAM_BODY[] = {
    {"id", key_check::RANGE, 0, LAST_CHANNEL},
    {"mainFramerate", key_check::RANGE, 0, INT32_MAX},
    {"mainBitrate", key_check::RANGE, 0, INT32_MAX},
    {"mainResWidth", key_check::RANGE, 0, INT32_MAX},
    {"mainResHeight", key_check::RANGE, 0, INT32_MAX},
    {"subEnable", key_check::RANGE, 0, 1},
    {"audioEnable", key_check::RANGE, 0, 1},
};

// Copies the encoding fields shared by the single-channel and multi-channel writes, each from
// json_int_or_zero of its key.
stream_encoding encoding_from(json_object *body)
{
    stream_encoding e{};
    e.mainFramerate = json_int_or_zero(body, "mainFramerate");
    e.mainResWidth = json_int_or_zero(body, "mainResWidth");
    e.mainResHeight = json_int_or_zero(body, "mainResHeight");
    e.mainBitrate = json_int_or_zero(body, "mainBitrate");
    e.mainVideoType = json_int_or_zero(body, "mainVideoType");
    e.IframeInterval = json_int_or_zero(body, "IframeInterval");
    e.subEnable = json_int_or_zero(body, "subEnable");
    e.subFramerate = json_int_or_zero(body, "subFramerate");
    e.subResWidth = json_int_or_zero(body, "subResWidth");
    e.subResHeight = json_int_or_zero(body, "subResHeight");
    e.subBitrate = json_int_or_zero(body, "subBitrate");
    e.subVideoType = json_int_or_zero(body, "subVideoType");
    e.subIframeInterval = json_int_or_zero(body, "subIframeInterval");
    e.audioEnable = json_int_or_zero(body, "audioEnable");
    return e;
}

// The listed resolutions end at the first pair with a zero side.
int listed_resolutions(const stream_offer &s)
{
    // Counting stops at STREAM_RESOLUTIONS or at the first pair with a zero side: pairs 1920x1080,
    // 1280x720, 0x0 give 2, and a first pair of 0x0 gives none.
    int n = 0;
    while (n < STREAM_RESOLUTIONS && s.resolutions[n].width != 0 && s.resolutions[n].height != 0)
        ++n;
    return n;
}

json_object *stream_json(const stream_offer &s)
{
    const int listed = listed_resolutions(s);
    int current = -1; // the first listed pair equal to the current resolution
    json_object *res = json_object_new_array();
    for (int k = 0; k < listed; ++k) {
        const stream_resolution &r = s.resolutions[k];
        // Only the first match is kept, so a repeated pair further down does not move curRes.
        if (current < 0 && r.width == s.width && r.height == s.height)
            current = k;
        json_object *o = json_object_new_object();
        json_add_int(o, "width", r.width);
        json_add_int(o, "height", r.height);
        // Names read width*height, such as 1920*1080.
        json_add_text(o, "name", std::to_string(r.width) + "*" + std::to_string(r.height));
        json_object_array_add(res, o);
    }
    json_object *o = json_object_new_object();
    // When no listed pair matches the current size, current stays -1 and curRes falls back to 0,
    // the first pair.
    json_add_int(o, "curRes", std::max(current, 0));
    json_object_object_add(o, "res", res);
    json_add_int(o, "framerateMax", s.framerateMax);
    json_add_int(o, "framerateMin", s.framerateMin);
    json_add_int(o, "bitrateMax", s.bitrateMax);
    json_add_int(o, "bitrateMin", s.bitrateMin);
    json_add_int(o, "framerate", s.framerate);
    json_add_int(o, "bitrate", s.bitrate);
    json_add_int(o, "iframeinterval", s.iframeInterval);
    return o;
}

// The camera's answer beside the channel's own settings.  The camera login
// stays out: the page needs none of it.
void add_stream_settings(json_object *o, const stream_capability &cap)
{
    osd_record osd;
    camera_record cam;
    ipc_model_record model;
    // All three reads use the channel the reply names, not an id from the request.
    read_osd(PATH_CONFIG_DB, cap.channel, &osd);
    read_camera(PATH_CONFIG_DB, cap.channel, &cam);
    // As on the edit page, the model record is found by cam.camProtocol.
    read_ipc_model(PATH_CONFIG_DB, cam.camProtocol, &model);

    json_add_int(o, "id", cap.channel);
    json_add_text(o, "name", osd.camName);
    json_add_int(o, "subEnable", cap.subEnable);
    json_add_int(o, "audioEnable", cap.audioEnable);
    json_add_int(o, "videoTypeEnable", cap.videoTypeEnable);
    json_add_int(o, "mainVideoType", cap.main.videoType);
    json_add_int(o, "subVideoType", cap.sub.videoType);
    json_add_int(o, "ipc_type", cap.ipc_type);
    json_add_int(o, "syncTime", cam.syncTime);
    json_add_int(o, "protocol", model.protocol);
    json_add_int(o, "managePort", cam.managePort);
    json_add_int(o, "physicalport", cam.physicalport);
    json_add_int(o, "poechannel", cam.poechannel);
    json_add_text(o, "mac_addr", cam.mac_addr);
    json_add_int(o, "transmitProtocol", cam.transmitProtocol);
    json_add_int(o, "subStream", cap.subStream);
    json_add_int(o, "SupportSmartStream", cap.SupportSmartStream);
    json_add_int(o, "SmartStream", cap.SmartStream);
    json_add_int(o, "SmartStreamLevel", cap.SmartStreamLevel);
    json_add_int(o, "SubSmartStream", cap.SubSmartStream);
    json_add_int(o, "SubSmartStreamLevel", cap.SubSmartStreamLevel);
    json_object_object_add(o, "main", stream_json(cap.main));
    json_object_object_add(o, "sub", stream_json(cap.sub));
}

// The channel list of a request for several channels: at most one slot per
// channel the store keeps, and only channels it keeps.
bool channels_fit(json_object *chans, json_object *video_types)
{
    // The video-type list is bounded too, because each of its entries fills req.videoTypeEnable by
    // position.
    return channel_list_fits(chans) && json_count(video_types) <= MAX_CHANNELS;
}

} // namespace

void on_stream_read(const char *arg)
{
    int32_t channel;
    // A nonzero result means the argument was not a whole number from 0 to LAST_CHANNEL, and
    // nothing is sent.
    if (parse_whole_number(arg, 0, LAST_CHANNEL, &channel))
        return;
    // A result of 0 prints error 1; otherwise the answer is left to the reply handler.
    if (daemon_ask(cameras_reply, MSG_STREAM_READ, channel_id_msg{channel}) == 0)
        cgi_error(1);
}

void on_stream_set(const char *arg)
{
    // A body that fails STREAM_BODY ends the request here.
    json_ptr body = parse_checked_body(arg, STREAM_BODY);
    if (!body)
        return;
    json_object *b = body.get();
    // Zero-initialised, so every field the body lacks goes out as 0.
    stream_settings_request req{};
    req.id = json_int_or_zero(b, "id");
    req.encoding = encoding_from(b);
    req.videoTypeEnable = json_int_or_zero(b, "videoTypeEnable");
    req.SupportSmartStream = json_int_or_zero(b, "SupportSmartStream");
    req.SmartStream = json_int_or_zero(b, "SmartStream");
    req.SmartStreamLevel = json_int_or_zero(b, "SmartStreamLevel");
    req.SubSmartStream = json_int_or_zero(b, "SubSmartStream");
    req.SubSmartStreamLevel = json_int_or_zero(b, "SubSmartStreamLevel");
    // A result of 0 prints error 0. Only a result of 2 records the change in the operation log,
    // with the channel counted from 1; any other value adds nothing.
    const int32_t answered = daemon_ask(cameras_reply, MSG_STREAM_SET, req);
    if (answered == 0)
        cgi_error(0);
    else if (answered == 2)
        op_log_simple(cameras_reply, OP_CAMERA_STREAMS, PARAM_CAMERA_CHANGE, req.id + 1);
}

void on_stream_set_many(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    json_object *b = body.get();
    json_object *chans = json_member(b, "chans");
    json_object *video_types = json_member(b, "videoTypeEnable");
    // Lists that do not fit end the request here with no output.
    if (!channels_fit(chans, video_types))
        return;
    stream_settings_many req{};
    // Unused channel slots are filled with 0, whereas the schedule writes pad with -1.
    fill_channel_slots(req.chans, chans, 0);
    for (size_t i = 0; i < json_count(video_types); ++i)
        req.videoTypeEnable[i] = json_object_get_int(json_at(video_types, i));
    req.encoding = encoding_from(b);
    req.mainBitrateControl = json_int_or_zero(b, "mainBitrateControl");
    req.subBitrateControl = json_int_or_zero(b, "subBitrateControl");
    req.transmitProtocol = json_int_or_zero(b, "transmitProtocol");
    req.syncTime = json_int_or_zero(b, "syncTime");
    // A result of 0 prints error 1; otherwise the reply prints.
    if (daemon_ask(cameras_reply, MSG_STREAM_SET_MANY, req) == 0)
        cgi_error(1);
}

// Reply 8204: the first record only; a camera that did not answer gives
// its state code alone.
void print_stream_read(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    // Only the first record is used, even when count is larger.
    const auto cap = reply_item<stream_capability>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "stateCode", cap.state);
    // Any nonzero state prints stateCode alone, without reading the store.
    if (cap.state == 0)
        add_stream_settings(answer.get(), cap);
    print_json(1, answer.get());
    reply_received = 1;
}

// Reply 8228: whatever it holds, the settings went out.
void print_stream_set_many(int, const void *, uint32_t)
{
    // The payload is not read. reply_received 2 is the same value print_ok_or_error uses when the
    // camera took the settings.
    cgi_output(0, "OK");
    reply_received = 2;
}
