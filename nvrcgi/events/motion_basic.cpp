// The basic motion settings of one channel, as the camera settings pages
// save them: all of them (with the camera's map), with the basic schedule,
// without the map, the e-mail part, and one trigger set.
#include "events.h"

#include "json_write.h"
#include "json_read.h"
#include "json_util.h"
#include "motion.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/motion.h"
#include "schedule_json.h"
#include "store.h"
#include "text.h"

namespace {

enum { TRIGGER_CHANNELS = 1, TRIGGER_ALARMS = 2, MAX_MOTION_ENABLE = 2 };

struct basic_body {
    int32_t channel, enable, sensitivity, tri_alarms, interval, enable_kx;
    json_object *tri_channels, *motion_table;
};

bool member_at_least(json_object *body, const char *key, int32_t min, int32_t *out)
{
    return json_member_int(body, key, out) && *out >= min;
}

// Every key present and in range.
bool read_basic_body(json_object *body, basic_body *b)
{
    return json_member_int(body, "camId", &b->channel) && channel_valid(b->channel) &&
           json_member_int(body, "enable", &b->enable) && b->enable >= 0 && b->enable <= MAX_MOTION_ENABLE &&
           member_at_least(body, "sensitivity", 0, &b->sensitivity) &&
           json_object_object_get_ex(body, "triChannels", &b->tri_channels) &&
           member_at_least(body, "triAlarms", 0, &b->tri_alarms) && member_at_least(body, "interval", 0, &b->interval) &&
           json_object_object_get_ex(body, "motionTable", &b->motion_table) &&
           json_member_int(body, "enableKX", &b->enable_kx);
}

// The trigger-channel text and its mask, rebuilt from nothing.
void set_tri_channels(motion_record *r, const char *text)
{
    copy_text(r->tri_channels, text);
    r->tri_channels_mask = channel_mask_from_text(0, field_text(r->tri_channels));
}

// The channel of the pages that read every motion record first: one the
// store holds, else -1.
int stored_channel(json_object *body)
{
    motion_record records[MAX_CHANNELS];
    int count = 0;
    read_motions(PATH_CONFIG_DB, records, MAX_CHANNELS, &count);
    const int32_t channel = json_int_or_zero(body, "camId");
    return channel >= 0 && channel < count ? channel : -1;
}

// Reads the channel's record, lets change(record) set what the request
// carries and stores it back, as one change of the store.
template <class Change>
motion_record change_motion(int channel, Change &&change)
{
    motion_record r;
    store_change(PATH_CONFIG_DB, [&] {
        read_motion(PATH_CONFIG_DB, channel, &r);
        r.id = channel;
        change(r);
        return write_motion(PATH_CONFIG_DB, &r);
    });
    return r;
}

// The channel of the pages that answer "CGI ERROR" for a bad one: a
// channel of the recorder, else -1 (answered).
int checked_channel(json_object *body)
{
    const int32_t channel = json_int_or_zero(body, "camId");
    if (channel_valid(channel))
        return channel;
    cgi_error(0);
    return -1;
}


} // namespace

// The record is built from nothing: fields the page does not send become 0.
void on_motion_basic_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    basic_body b;
    if (!read_basic_body(body.get(), &b))
        return;
    motion_record r{};
    r.id = b.channel;
    r.enable = b.enable;
    r.sensitivity = b.sensitivity;
    r.tri_alarms = b.tri_alarms;
    r.interval = b.interval;
    r.enable_kx = b.enable_kx;
    copy_text(r.motion_table, json_text(b.motion_table));
    set_tri_channels(&r, json_text(b.tri_channels));
    write_motion(PATH_CONFIG_DB, &r);
    daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{r.id});
    push_camera_map(r.id, r.sensitivity, field_text(r.motion_table));
    push_camera_switch(r.id, r.enable_kx);
    op_log_simple(events_reply, OP_SETTINGS_CHANGED, PARAM_EVENT_SETTINGS, r.id + 1);
    cgi_output(0, "OK");
}

void on_motion_basic_schedule_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int channel = body ? stored_channel(body.get()) : -1;
    if (channel < 0)
        return;
    const motion_record r = change_motion(channel, [&](motion_record &m) {
        m.sensitivity = json_int_or_zero(body.get(), "sensitivity");
        m.enable_kx = json_int_or_zero(body.get(), "enableKX");
        m.enable = json_int_or_zero(body.get(), "enable");
        m.tri_alarms = json_int_or_zero(body.get(), "triAlarms");
        m.interval = json_int_or_zero(body.get(), "interval");
    });
    daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{channel});
    weekly_schedule schedule;
    if (schedule_from_json(body.get(), "schedule", &schedule) == 0)
        write_motion_schedule(PATH_CONFIG_DB, channel, &schedule);
    daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{channel});
    push_camera_switch(channel, r.enable_kx);
    cgi_output(0, "OK");
}

void on_motion_settings_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int channel = body ? stored_channel(body.get()) : -1;
    if (channel < 0)
        return;
    change_motion(channel, [&](motion_record &m) {
        m.sensitivity = json_int_or_zero(body.get(), "sensitivity");
        set_tri_channels(&m, json_text(json_member(body.get(), "triChannels")));
        m.tri_alarms = json_int_or_zero(body.get(), "triAlarms");
        m.interval = json_int_or_zero(body.get(), "interval");
        m.enable_kx = json_int_or_zero(body.get(), "enableKX");
    });
    daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{channel});
    op_log_simple(events_reply, OP_SETTINGS_CHANGED, PARAM_EVENT_SETTINGS, channel + 1);
    cgi_output(0, "OK");
}

void on_motion_email_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int channel = body ? checked_channel(body.get()) : -1;
    if (channel < 0)
        return;
    change_motion(channel, [&](motion_record &m) {
        m.email_enable = json_int_or_zero(body.get(), "enable");
        m.email_interval = json_int_or_zero(body.get(), "interval");
    });
    weekly_schedule schedule;
    if (schedule_from_json(body.get(), "schedule", &schedule) == 0)
        write_motion_email_schedule(PATH_CONFIG_DB, channel, &schedule);
    daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{channel});
    cgi_output(0, "OK");
}

// type 1 sets the trigger channels, type 2 the alarm outputs; any other
// type only rewrites the record as it was.
void on_motion_trigger_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int channel = body ? checked_channel(body.get()) : -1;
    if (channel < 0)
        return;
    change_motion(channel, [&](motion_record &m) {
        switch (json_int_or_zero(body.get(), "type")) {
        case TRIGGER_CHANNELS:
            set_tri_channels(&m, json_text(json_member(body.get(), "triChannels")));
            break;
        case TRIGGER_ALARMS:
            m.tri_alarms = json_int_or_zero(body.get(), "triAlarms");
            break;
        default:
            break;
        }
    });
    daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{channel});
    op_log_simple(events_reply, OP_SETTINGS_CHANGED, PARAM_EVENT_SETTINGS, channel + 1);
    cgi_output(0, "OK");
}
