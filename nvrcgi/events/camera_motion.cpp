// The camera's own motion detection: what the recorder pushes to it, and
// its motion map read back through the core daemon.
#include "events.h"

#include <cstring>

#include "json_write.h"
#include "json_read.h"
#include "json_util.h"
#include "messaging.h"
#include "motion.h"
#include "output.h"
#include "text.h"

camera_motion_schedule all_day_week(int32_t channel, uint64_t targets)
{
    camera_motion_schedule week{};
    week.channel = channel;
    for (int d = 0; d < CAMERA_SCHEDULE_DAYS; ++d) {
        camera_motion_day &day = week.days[d];
        day.weekday = d;
        day.enable = 1;
        for (camera_motion_span &span : day.spans)
            span = {0, 0, 24, 0};
    }
    week.targets = channel_list_of(targets);
    return week;
}

void push_camera_map(int32_t channel, int32_t sensitivity, std::string_view map)
{
    camera_motion_map block{};
    copy_text(block.map, map);
    block.sensitivity = sensitivity;
    block.channel = channel;
    daemon_notify(events_reply, MSG_CAMERA_MOTION_MAP, block);
}

void push_camera_switch(int32_t channel, int32_t enable_kx)
{
    const camera_motion_switch on_off{channel, enable_kx == 1 ? 1 : 0, {}};
    daemon_notify(events_reply, MSG_CAMERA_MOTION_SWITCH, on_off);
    if (enable_kx != 1)
        return;
    const camera_motion_schedule week = all_day_week(channel, 0);
    daemon_notify(events_reply, MSG_CAMERA_MOTION_SCHEDULE, week);
}

// The channel goes to the camera's daemon side as an index: only the
// recorder's channels are asked for.
void on_camera_motion_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0;
    if (!json_member_int(body.get(), "id", &channel) || !channel_valid(channel))
        return;
    const channel_id_msg request{channel};
    cgi_send_msg(events_reply, MSG_CAMERA_MOTION_READ, sizeof request, &request, 0);
    cgi_msg_done();
    if (reply_received == 0)
        cgi_error(0);
}

// A reply without a whole record prints nothing: the request then ends
// with the handler's "CGI ERROR".
void print_camera_motion_map(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return;
    camera_motion_map map;
    std::memcpy(&map, payload, sizeof map);
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "map", field_text(map.map));
    json_add_int(answer.get(), "sensitivity", map.sensitivity);
    json_add_int(answer.get(), "result", map.result);
    json_add_int(answer.get(), "enable", map.enable);
    json_add_int(answer.get(), "modelType", map.model_type);
    json_add_int(answer.get(), "fishdisplay", map.fisheye_display);
    print_json(1, answer.get());
    reply_received = 1;
}
