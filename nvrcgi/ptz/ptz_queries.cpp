// Questions about a camera's PTZ: its presets, tours and patterns, a PTZ
// command with its result, the PTZ status and whether the channel has PTZ.
#include "ptz.h"

#include <cstring>
#include <type_traits>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "wire/ptz.h"

namespace {

// The camera's own PTZ commands and status reach the 64 channels.
constexpr int32_t LAST_CHANNEL = 63;

// The first record of a reply that holds at least one.
template <typename Record>
Record first_record(const void *payload)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record;
    std::memcpy(&record, payload, sizeof record);
    return record;
}

// The "chnid" of a body, when the body is JSON and the channel one of the
// 64; otherwise the JSON error is the answer.
bool read_camera_channel(const char *arg, int32_t *channel, json_ptr *body)
{
    body->reset(json_parse_or_null(arg));
    *channel = json_int_or_zero(body->get(), "chnid");
    if (*body && *channel >= 0 && *channel <= LAST_CHANNEL)
        return true;
    cgi_error(1);
    return false;
}

json_object *tour_points(const ptz_tour &tour)
{
    json_object *points = json_object_new_array();
    for (int p = 0; p < PTZ_TOUR_POINTS && tour.preset_ids[p] >= 1; ++p) {
        json_object *point = json_object_new_object();
        json_add_int(point, "preset_id", tour.preset_ids[p]);
        json_add_int(point, "speed", tour.speeds[p]);
        json_add_int(point, "timeout", tour.dwell_times[p]);
        json_object_array_add(points, point);
    }
    return points;
}

void print_lists(const ptz_preset_list &list)
{
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "status", "OK");
    json_object *presets = json_object_new_array();
    for (const ptz_preset &preset : list.presets) {
        json_object *item = json_object_new_object();
        json_add_int(item, "enable", preset.enable);
        json_add_text(item, "name", preset.name);
        json_object_array_add(presets, item);
    }
    json_object_object_add(answer.get(), "PRESET", presets);
    json_object *tours = json_object_new_array();
    for (const ptz_tour &tour : list.tours)
        json_object_array_add(tours, tour_points(tour));
    json_object_object_add(answer.get(), "TOUR", tours);
    json_object *patterns = json_object_new_array();
    for (int32_t enable : list.patterns) {
        json_object *item = json_object_new_object();
        json_add_int(item, "enable", enable);
        json_object_array_add(patterns, item);
    }
    json_object_object_add(answer.get(), "PATTERN", patterns);
    print_json(1, answer.get());
}

} // namespace

void on_ptz_preset_list(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const int32_t channel = json_int_or_zero(body.get(), "chn");
    int32_t answered = 0;
    if (json_int_or_zero(body.get(), "fisheyeType") == 0)
        answered = daemon_ask(ptz_reply, MSG_PTZ_PRESET_LIST, ptz_channel_msg{channel});
    else
        answered = daemon_ask(ptz_reply, MSG_FISHEYE_PRESET_LIST, ptz_stream_msg{channel, json_int_or_zero(body.get(), "streamId")});
    if (answered == 0)
        cgi_error(1);
}

// The operation-log record follows whether or not the camera answered.
void on_camera_ptz_command(const char *arg)
{
    json_ptr body;
    int32_t channel = 0;
    if (!read_camera_channel(arg, &channel, &body))
        return;
    if (daemon_ask(ptz_reply, MSG_CAMERA_PTZ_COMMAND, camera_ptz_command{channel, json_int_or_zero(body.get(), "ptzCmd")}) == 0)
        cgi_error(1);
    ptz_log(PARAM_PTZ_SETTINGS, channel);
}

void on_camera_ptz_status(const char *arg)
{
    json_ptr body;
    int32_t channel = 0;
    if (!read_camera_channel(arg, &channel, &body))
        return;
    if (daemon_ask(ptz_reply, MSG_CAMERA_PTZ_STATUS, ptz_channel_msg{channel}) == 0)
        cgi_error(1);
}

void on_ptz_capability(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    if (daemon_ask(ptz_reply, MSG_PTZ_CAPABILITY, ptz_channel_msg{json_int_or_zero(body.get(), "camId")}) == 0)
        cgi_error(0);
}

// Replies 6265 and 6268: only the first item is shown.
void print_preset_list(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        json_ptr answer(json_object_new_object());
        json_add_text(answer.get(), "status", "Error");
        print_json(1, answer.get());
    } else {
        print_lists(first_record<ptz_preset_list>(payload));
    }
    reply_received = 1;
}

// Reply 6262: -1 when the channel has no PTZ.  A reply too short for its
// word is no answer: the handler's timeout answer follows.
void print_ptz_capability(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return;
    cgi_output(0, first_record<int32_t>(payload) == -1 ? "-1" : "0");
    reply_received = 1;
}

// Reply 8361.
void print_camera_ptz_result(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        cgi_error(1);
    } else {
        json_ptr answer(json_object_new_object());
        json_add_int(answer.get(), "res", first_record<int32_t>(payload));
        print_json(1, answer.get());
    }
    reply_received = 1;
}

// Reply 8363.
void print_camera_ptz_status(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        cgi_error(1);
    } else {
        const camera_ptz_status status = first_record<camera_ptz_status>(payload);
        json_ptr answer(json_object_new_object());
        json_add_int(answer.get(), "chnid", status.chnid);
        json_add_int(answer.get(), "status", status.status);
        print_json(1, answer.get());
    }
    reply_received = 1;
}
