// Two alarms that live in the camera, its input alarm and its audio alarm
// (sound level detection): pushed to the camera through the core daemon,
// read back from it, and what they trigger kept in the store.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/camera_event_alarm.h"
#include "reply.h"
#include "request_env.h"
#include "schedule_json.h"
#include "store.h"
#include "text.h"
#include "wire/events.h"

namespace {

// Operation-log parameter types of the two alarms.
constexpr int32_t PARAM_CAMERA_INPUT_ALARM = 923;
constexpr int32_t PARAM_AUDIO_ALARM = 924;

bool member_at_least(json_object *body, const char *key, int32_t min, int32_t *out)
{
    return json_member_int(body, key, out) && *out >= min;
}

// What both alarms share in a request: the channel, the switch and the
// trigger copy; false when one is missing or out of range.
bool read_alarm_record(json_object *body, camera_event_alarm_record *r)
{
    json_object *tri_channels = nullptr;
    *r = {};
    if (!json_member_int(body, "camId", &r->id) || r->id < 0 || r->id >= MAX_CHANNELS ||
        !json_member_int(body, "enable", &r->enable) || r->enable < 0 || r->enable > 1 ||
        !json_member_int(body, "triActions", &r->tri_actions) ||
        !json_object_object_get_ex(body, "triChannels", &tri_channels))
        return false;
    copy_text(r->tri_channels, json_text(tri_channels));
    r->tri_channels_mask = channel_mask_from_text(0, field_text(r->tri_channels));
    return true;
}

// The camera's alarm of the channel in the query, asked for and printed by
// the reply printer; no answer is the JSON error.
void ask_camera(const char *arg, int32_t msg_id)
{
    int32_t channel = 0;
    if (parse_whole_number(arg, 0, MAX_CHANNELS - 1, &channel))
        return;
    if (daemon_ask(events_reply, msg_id, channel_id_msg{channel}) == 0)
        cgi_error(1);
}

void add_triggers(json_object *answer, int32_t tri_actions, const char (&tri_channels)[TRIGGER_TEXT])
{
    json_add_int(answer, "triActions", tri_actions);
    json_add_text(answer, "triChannels", tri_channels);
}

} // namespace

void on_camera_input_alarm_read(const char *arg)
{
    ask_camera(arg, MSG_CAMERA_INPUT_ALARM_READ);
}

void on_camera_input_alarm_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    camera_event_alarm_record r;
    int32_t type = 0;
    if (!read_alarm_record(body.get(), &r) || !member_at_least(body.get(), "type", 0, &type))
        return;
    write_cameraio(PATH_CONFIG_DB, &r);
    daemon_notify(events_reply, MSG_CAMERA_INPUT_ALARM_SET, camera_input_alarm_settings{r.id, r.enable, type});
    op_log_simple(events_reply, OP_SETTINGS_CHANGED, PARAM_CAMERA_INPUT_ALARM, r.id + 1);
    cgi_output(0, "OK");
}

void on_audio_alarm_read(const char *arg)
{
    ask_camera(arg, MSG_AUDIO_ALARM_READ);
}

void on_audio_alarm_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    camera_event_alarm_record r;
    audio_alarm_settings s{};
    if (!read_alarm_record(body.get(), &r) || !member_at_least(body.get(), "type", 0, &s.type) ||
        !member_at_least(body.get(), "volume", 0, &s.volume) ||
        !member_at_least(body.get(), "duration", 0, &s.duration) ||
        !member_at_least(body.get(), "onEvent", 0, &s.on_event) ||
        !member_at_least(body.get(), "offEvent", 0, &s.off_event) ||
        !member_at_least(body.get(), "ongoingEvent", 0, &s.ongoing_event))
        return;
    s.channel = r.id;
    s.enable = r.enable;
    write_volumedetect(PATH_CONFIG_DB, &r);
    daemon_notify(events_reply, MSG_AUDIO_ALARM_SET, s);
    op_log_simple(events_reply, OP_SETTINGS_CHANGED, PARAM_AUDIO_ALARM, r.id + 1);
    cgi_output(0, "OK");
}

void print_camera_input_alarm(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto state = reply_item<camera_input_alarm_state>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "camId", state.channel);
    json_add_int(answer.get(), "enable", state.enable);
    json_add_int(answer.get(), "type", state.type);
    add_triggers(answer.get(), state.tri_actions, state.tri_channels);
    print_json(1, answer.get());
    reply_received = 1;
}

void print_audio_alarm(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto state = reply_item<audio_alarm_state>(payload, 0);
    const audio_alarm_settings &s = state.settings;
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "camId", s.channel);
    json_add_int(answer.get(), "enable", s.enable);
    json_add_int(answer.get(), "type", s.type);
    json_add_int(answer.get(), "volume", s.volume);
    json_add_int(answer.get(), "duration", s.duration);
    json_add_int(answer.get(), "onEvent", s.on_event);
    json_add_int(answer.get(), "offEvent", s.off_event);
    json_add_int(answer.get(), "ongoingEvent", s.ongoing_event);
    add_triggers(answer.get(), state.tri_actions, state.tri_channels);
    print_json(1, answer.get());
    reply_received = 1;
}
