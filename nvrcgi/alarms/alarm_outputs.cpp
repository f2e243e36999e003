// The recorder's alarm outputs: the list, one output with its schedule,
// saving and copying one, switching one by hand, and the names of every
// output the recorder can drive (its own and the cameras').
#include "alarms.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/alarm_chnout_name.h"
#include "records/alarm_out.h"
#include "schedule_json.h"
#include "store.h"
#include "text.h"
#include "wire/alarms.h"

namespace {

constexpr uint64_t ALL_OUTPUTS = (uint64_t{1} << MAX_ALARM_OUTS) - 1;

// The settings a save takes when the body carries them.
struct output_int_key {
    const char *key;
    int32_t alarm_out_record::*field;
};
constexpr output_int_key OUTPUT_INT_KEYS[] = {
    {"enable", &alarm_out_record::enable},
    {"type", &alarm_out_record::type},
    {"durationTime", &alarm_out_record::durationTime},
};

json_object *text_json(std::string_view text)
{
    return json_object_new_string_len(text.data(), static_cast<int>(text.size()));
}

json_object *alarm_out_to_json(const alarm_out_record &r)
{
    json_object *obj = json_object_new_object();
    json_add_int(obj, "id", r.id);
    json_add_text(obj, "name", r.name);
    json_add_int(obj, "type", r.type);
    json_add_int(obj, "enable", r.enable);
    json_add_int(obj, "durationTime", r.durationTime);
    return obj;
}

// The body's output when it parses and names one, else -1; an absent id
// reads as output 0 unless the id is required.
int body_output(json_object *body, bool required)
{
    int32_t output = 0;
    if (!body || (!json_member_int(body, "alarmId", &output) && required))
        return -1;
    return output >= 0 && output < MAX_ALARM_OUTS ? output : -1;
}

// Takes the settings the body carries into the stored record; stores it
// when there was one.
void save_record(int output, json_object *body, alarm_out_record *r)
{
    read_alarm_out(PATH_CONFIG_DB, output, r);
    r->id = output;
    bool carried = false;
    json_object *name = nullptr;
    if (json_object_object_get_ex(body, "name", &name)) {
        copy_text(r->name, json_text(name));
        carried = true;
    }
    for (const output_int_key &k : OUTPUT_INT_KEYS) {
        if (json_object_object_get_ex(body, k.key, nullptr)) {
            r->*k.field = json_int_or_zero(body, k.key);
            carried = true;
        }
    }
    if (carried)
        write_alarm_out(PATH_CONFIG_DB, r);
}

// The listed outputs other than the source get its settings (not its name)
// and its schedule.
void copy_output(int output, const alarm_out_record &r, uint64_t mask)
{
    copy_alarm_outs(PATH_CONFIG_DB, &r, mask);
    weekly_schedule schedule;
    read_alarm_out_schedule(PATH_CONFIG_DB, output, &schedule);
    copy_alarm_out_schedules(PATH_CONFIG_DB, &schedule, mask);
}

} // namespace

void on_alarm_out_list(const char *)
{
    alarm_out_record outputs[MAX_ALARM_OUTS];
    int count = 0;
    read_alarm_outs(PATH_CONFIG_DB, outputs, MAX_ALARM_OUTS, &count);
    json_ptr list(json_object_new_array());
    for (int i = 0; i < count; ++i)
        json_object_array_add(list.get(), alarm_out_to_json(outputs[i]));
    print_json(1, list.get());
}

void on_alarm_out_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int output = body_output(body.get(), false);
    if (output < 0) {
        cgi_error(1);
        return;
    }
    alarm_out_record r;
    read_alarm_out(PATH_CONFIG_DB, output, &r);
    weekly_schedule schedule;
    read_alarm_out_schedule(PATH_CONFIG_DB, output, &schedule);
    json_ptr answer(alarm_out_to_json(r));
    json_object_object_add(answer.get(), "effective", schedule_to_json(schedule));
    print_json(1, answer.get());
}

void on_alarm_out_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const int output = body_output(body.get(), true);
    if (output < 0) {
        cgi_error(0);
        return;
    }
    const uint64_t mask =
        copy_set_from_json(body.get(), "copyChn", "copyCnt") & ALL_OUTPUTS & ~(uint64_t{1} << output);
    store_change(PATH_CONFIG_DB, [&] {
        weekly_schedule schedule;
        if (schedule_from_json(body.get(), "effective", &schedule) == 0)
            write_alarm_out_schedule(PATH_CONFIG_DB, output, &schedule);
        alarm_out_record r;
        save_record(output, body.get(), &r);
        if (mask)
            copy_output(output, r, mask);
        return 0;
    });
    // The daemon hears of the output, then of each target.
    daemon_notify(alarms_reply, MSG_ALARM_OUT_CHANGED, channel_id_msg{output});
    for (int target = 0; target < MAX_ALARM_OUTS; ++target)
        if ((mask >> target) & 1u)
            daemon_notify(alarms_reply, MSG_ALARM_OUT_CHANGED, channel_id_msg{target});
    op_log_batch_send(alarms_reply, OP_SETTINGS_CHANGED, PARAM_ALARM_OUT, output + 1, mask | uint64_t{1} << output);
    cgi_output(0, "OK");
}

// Neither the output nor the state is checked: the daemon knows its
// outputs.  A body that is not JSON switches nothing.
void on_alarm_out_switch(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const alarm_out_switch command{json_int_or_zero(body.get(), "id"), json_int_or_zero(body.get(), "enable")};
    daemon_notify(alarms_reply, MSG_ALARM_OUT_SWITCH, command);
    op_log_simple(alarms_reply, OP_SETTINGS_CHANGED, PARAM_ALARM_OUT, command.output + 1);
    cgi_output(0, "OK");
}

void on_alarm_out_names(const char *)
{
    alarm_out_record outputs[MAX_ALARM_OUTS];
    int count = 0;
    read_alarm_outs(PATH_CONFIG_DB, outputs, MAX_ALARM_OUTS, &count);
    json_object *nvr = json_object_new_array();
    for (int i = 0; i < count; ++i)
        json_object_array_add(nvr, text_json(field_text(outputs[i].name)));

    alarm_chnout_name names[CAMERA_ALARM_OUTS][MAX_CHANNELS];
    for (int index = 0; index < CAMERA_ALARM_OUTS; ++index)
        read_alarm_chnOut_event_names(PATH_CONFIG_DB, index, names[index], nullptr);
    json_object *camera = json_object_new_array();
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        json_object *pair = json_object_new_array();
        for (int index = 0; index < CAMERA_ALARM_OUTS; ++index)
            json_object_array_add(pair, text_json(field_text(names[index][channel].alarmName)));
        json_object_array_add(camera, pair);
    }
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "nvr", nvr);
    json_object_object_add(answer.get(), "camera", camera);
    print_json(1, answer.get());
}
