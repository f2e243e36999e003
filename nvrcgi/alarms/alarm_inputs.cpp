// The recorder's alarm inputs: the list, one input with its basic
// schedule, and the three saves of the input settings page (everything with
// the schedule, name and switch, trigger settings).
#include "alarms.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/alarm_in.h"
#include "request_env.h"
#include "schedule_json.h"
#include "store.h"
#include "text.h"
#include "wire/alarms.h"

namespace {

enum { MAX_ALARM_IN_ENABLE = 2, MAX_ALARM_IN_TYPE = 1 };

// What the core daemon does in the spans of an input's basic schedule.
constexpr int32_t BASIC_SCHEDULE_ACTION = 6;

struct alarm_body {
    int32_t id, enable, type, tri_alarms, interval;
    json_object *tri_channels;
};

bool member_in(json_object *obj, const char *key, int32_t min, int32_t max, int32_t *out)
{
    return json_member_int(obj, key, out) && *out >= min && *out <= max;
}

// The `alarm` member of a save, every checked key present and in range;
// nullptr when the body fails.
json_object *checked_alarm(json_object *body, alarm_body *b)
{
    json_object *alarm = json_member(body, "alarm");
    const bool ok = alarm && member_in(alarm, "id", 0, MAX_ALARM_INS - 1, &b->id) &&
                    member_in(alarm, "enable", 0, MAX_ALARM_IN_ENABLE, &b->enable) &&
                    member_in(alarm, "type", 0, MAX_ALARM_IN_TYPE, &b->type) &&
                    json_object_object_get_ex(alarm, "triChannels", &b->tri_channels) &&
                    member_in(alarm, "triAlarms", 0, INT32_MAX, &b->tri_alarms) &&
                    member_in(alarm, "interval", 0, INT32_MAX, &b->interval);
    return ok ? alarm : nullptr;
}

// The trigger-channel text and its mask, rebuilt from nothing.
void set_tri_channels(alarm_in_record *r, json_object *text)
{
    copy_text(r->tri_channels, json_text(text));
    r->tri_channels_mask = channel_mask_from_text(0, field_text(r->tri_channels));
}

// What the list shows of an input.
json_object *alarm_in_summary(const alarm_in_record &r)
{
    json_object *obj = json_object_new_object();
    json_add_int(obj, "id", r.id);
    json_add_int(obj, "enable", r.enable);
    json_add_text(obj, "name", r.name);
    json_add_int(obj, "type", r.type);
    json_add_text(obj, "triChannels", r.tri_channels);
    json_add_int(obj, "triAlarms", r.tri_alarms);
    return obj;
}

void report(int32_t id)
{
    daemon_notify(alarms_reply, MSG_ALARM_IN_CHANGED, channel_id_msg{id});
    op_log_simple(alarms_reply, OP_SETTINGS_CHANGED, PARAM_ALARM_IN, id + 1);
    cgi_output(0, "OK");
}

// Reads the input's record, lets change(record) set what the request
// carries and stores it back, as one change of the store; then the notice,
// the log record and the answer.
template <class Change>
void change_and_report(int32_t id, Change &&change)
{
    store_change(PATH_CONFIG_DB, [&] {
        alarm_in_record r;
        read_alarm_in(PATH_CONFIG_DB, id, &r);
        r.id = id;
        change(r);
        return write_alarm_in(PATH_CONFIG_DB, &r);
    });
    report(id);
}

} // namespace

void on_alarm_in_list(const char *)
{
    alarm_in_record inputs[MAX_ALARM_INS];
    int count = 0;
    read_alarm_ins(PATH_CONFIG_DB, inputs, MAX_ALARM_INS, &count);
    json_ptr list(json_object_new_array());
    for (int i = 0; i < count; ++i)
        json_object_array_add(list.get(), alarm_in_summary(inputs[i]));
    print_json(1, list.get());
}

// The id is not checked: one the store lacks shows as zeros.
void on_alarm_in_read(const char *arg)
{
    int32_t id = -1;
    if (parse_whole_number(arg, 0, INT32_MAX, &id) != 0)
        id = -1;
    alarm_in_record r;
    read_alarm_in(PATH_CONFIG_DB, id, &r);
    weekly_schedule schedule;
    read_alarm_in_schedule(PATH_CONFIG_DB, id, &schedule);

    json_object *alarm = alarm_in_summary(r);
    json_add_int(alarm, "interval", r.interval);
    json_add_text(alarm, "triSnapshot", r.tri_snapshot);
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "alarm", alarm);
    json_object_object_add(answer.get(), "schedule", schedule_to_json(schedule));
    print_json(1, answer.get());
}

// The record is built from the body alone: the action set's fields that the
// page does not send become 0.  Every span of the basic schedule gets the
// daemon's action, whether the page gave it times or not.
void on_alarm_in_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    alarm_body b;
    json_object *alarm = checked_alarm(body.get(), &b);
    if (!alarm)
        return;
    alarm_in_record r{};
    r.id = b.id;
    r.enable = b.enable;
    copy_text(r.name, json_text(json_member(alarm, "name")));
    r.type = b.type;
    set_tri_channels(&r, b.tri_channels);
    r.tri_alarms = b.tri_alarms;
    r.interval = b.interval;

    weekly_schedule schedule{};
    schedule_from_json(body.get(), "schedule", &schedule);
    for (schedule_day &day : schedule.days)
        for (int s = 0; s < SCHEDULE_JSON_SPANS; ++s)
            day.spans[s].action_type = BASIC_SCHEDULE_ACTION;
    write_alarm_in_schedule(PATH_CONFIG_DB, r.id, &schedule);
    write_alarm_in(PATH_CONFIG_DB, &r);
    report(r.id);
}

// An input the recorder does not have is refused like a failed check: its
// read would give a zeroed record whose write lands on another input.
void on_alarm_in_name_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *alarm = json_member(body.get(), "alarm");
    int32_t id = 0;
    if (!alarm || !member_in(alarm, "camId", 0, MAX_ALARM_INS - 1, &id))
        return;
    change_and_report(id, [&](alarm_in_record &r) {
        copy_text(r.name, json_text(json_member(alarm, "name")));
        r.type = json_int_or_zero(alarm, "type");
        r.enable = json_int_or_zero(alarm, "enable");
    });
}

// The body must carry `enable` like the other saves, but the stored switch
// stays as it is.
void on_alarm_in_trigger_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    alarm_body b;
    json_object *alarm = checked_alarm(body.get(), &b);
    if (!alarm)
        return;
    change_and_report(b.id, [&](alarm_in_record &r) {
        copy_text(r.name, json_text(json_member(alarm, "name")));
        r.type = b.type;
        set_tri_channels(&r, b.tri_channels);
        r.tri_alarms = b.tri_alarms;
        r.interval = b.interval;
    });
}
