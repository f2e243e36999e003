// Detection that runs in the camera: its own motion detection and its
// auto-tracking, read and written through the daemon; the live motion
// state of every channel; the camera's event query; and whether a camera
// can pan and tilt.
#include <memory>
#include <string>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "schedule_json.h"
#include "wire/cameras.h"
#include "wire/ptz.h"

namespace {

// The body of a change for one channel's camera: nullptr after answering
// {status:"CGI ERROR"} when it is not JSON or its chnid is not 0 to 63.
json_ptr detection_body(const char *arg, int32_t *channel)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body || !body_channel(body.get(), "chnid", channel)) {
        cgi_error(1);
        return nullptr;
    }
    return body;
}

// Asks the camera question (a body with chnid) and waits; the printer
// answers, and every failure is {status:"CGI ERROR"}.
void ask_camera(const char *arg, int32_t msg_id)
{
    ask_about_channel(arg, {msg_id, "chnid", 1, 1, 1});
}

// Sends a change and waits for the camera's result word.
template <typename Request>
void send_change(const Request &request, int32_t msg_id)
{
    if (daemon_ask(cameras_reply, msg_id, request) == 0)
        cgi_error(1);
}

} // namespace

void on_motion_state(const char *)
{
    if (daemon_ask(cameras_reply, MSG_MOTION_STATE, nullptr, 0) == 0)
        cgi_error(0);
}

void on_camera_motion_settings_read(const char *arg)
{
    ask_camera(arg, MSG_CAMERA_MOTION_SETTINGS_READ);
}

void on_camera_motion_settings_write(const char *arg)
{
    auto request = std::make_unique<camera_motion_request>();
    *request = {};
    camera_motion_settings &s = request->settings;
    json_ptr body = detection_body(arg, &s.chnid);
    if (!body)
        return;
    json_object *b = body.get();
    s.enable = json_int_or_zero(b, "enable");
    s.sensitivity = json_int_or_zero(b, "sensitivity");
    s.minsize = json_int_or_zero(b, "minsize");
    s.mintime = json_int_or_zero(b, "mintime");
    s.adaptability = json_int_or_zero(b, "adaptability");
    take_text(s.map_mask, b, "map_mask");
    schedule_from_json_by_day(b, "effective", &s.effective); // absent: no day is set
    const uint64_t channels = copy_set_from_json(b, "copyChn", "copyCnt") | uint64_t{1} << s.chnid;
    request->channels = mask_msg(channels);
    send_change(*request, MSG_CAMERA_MOTION_SETTINGS_WRITE);
}

void on_camera_event_query(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    camera_event_query query{};
    if (!body || !body_channel(body.get(), "chnid", &query.chnid)) {
        cgi_error(0);
        return;
    }
    query.mainType = json_int_or_zero(body.get(), "mainType");
    query.subType = json_int_or_zero(body.get(), "subType");
    take_text(query.time, body.get(), "time");
    if (daemon_ask(cameras_reply, MSG_CAMERA_EVENT_QUERY, query) == 0)
        cgi_error(0);
}

void on_auto_tracking_read(const char *arg)
{
    ask_camera(arg, MSG_AUTO_TRACKING_READ);
}

void on_auto_tracking_write(const char *arg)
{
    auto request = std::make_unique<auto_tracking>();
    *request = {};
    json_ptr body = detection_body(arg, &request->chnid);
    if (!body)
        return;
    json_object *b = body.get();
    request->enable = json_int_or_zero(b, "enable");
    request->show = json_int_or_zero(b, "show");
    request->sensitivity = json_int_or_zero(b, "sensitivity");
    request->time = json_int_or_zero(b, "time");
    request->manual_tracking = json_int_or_zero(b, "manual_tracking");
    schedule_from_json(b, "schedule", &request->schedule); // absent: empty
    send_change(*request, MSG_AUTO_TRACKING_WRITE);
}

void on_ptz_capability_query(const char *arg)
{
    ask_camera(arg, MSG_PTZ_CAPABILITY);
}

// Reply 8307: one character per channel, "1" where the channel's bit is set.
void print_motion_state(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    const auto state = reply_item<channel_mask_msg>(payload, 0);
    const uint64_t moving = uint64_t{state.high} << 32 | state.low;
    std::string channels(MAX_CHANNELS, '0');
    for (int c = 0; c < MAX_CHANNELS; ++c)
        if ((moving >> c) & 1u)
            channels[static_cast<size_t>(c)] = '1';
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "Motion", channels);
    print_json(1, answer.get());
    reply_received = 1;
}

// Reply 8358: the camera's motion settings, its schedule's unset days as
// the pages' "00:00" placeholders.
void print_camera_motion_settings(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto s = std::make_unique<camera_motion_settings>(reply_item<camera_motion_settings>(payload, 0));
    json_ptr answer(json_object_new_object());
    json_object *o = answer.get();
    json_add_int(o, "chnid", s->chnid);
    json_add_int(o, "enable", s->enable);
    json_add_int(o, "sensitivity", s->sensitivity);
    json_add_int(o, "minsize", s->minsize);
    json_add_int(o, "mintime", s->mintime);
    json_add_int(o, "adaptability", s->adaptability);
    json_add_text(o, "map_mask", s->map_mask);
    json_object_object_add(o, "effective", schedule_to_json_by_day(s->effective, free_spans::ZERO_TIMES));
    print_json(1, o);
    reply_received = 1;
}

// Reply 8360: the daemon's text, as long as the payload (or up to a NUL).
void print_camera_event_text(int, const void *payload, uint32_t length)
{
    const std::string text(field_text(static_cast<const char *>(payload), length));
    cgi_output(0, text.c_str());
    reply_received = 1;
}

// Reply 8294: the camera's auto-tracking settings.
void print_auto_tracking(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto t = std::make_unique<auto_tracking>(reply_item<auto_tracking>(payload, 0));
    json_ptr answer(json_object_new_object());
    json_object *o = answer.get();
    json_add_int(o, "chnid", t->chnid);
    json_add_int(o, "enable", t->enable);
    json_add_int(o, "show", t->show);
    json_add_int(o, "sensitivity", t->sensitivity);
    json_add_int(o, "time", t->time);
    json_add_int(o, "manual_tracking", t->manual_tracking);
    json_object_object_add(o, "schedule", schedule_to_json(t->schedule));
    print_json(1, o);
    reply_received = 1;
}
