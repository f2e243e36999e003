// The alarm outputs of the cameras: their live state with their names,
// delays and schedules ("/6028", reply 8296), saving an output's schedule,
// the camera's output settings and copies to other channels ("/6029"), and
// switching one by hand ("/6033").
#include "alarms.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/alarm_chnout.h"
#include "records/alarm_chnout_name.h"
#include "reply.h"
#include "schedule_json.h"
#include "wire/alarms.h"

namespace {

static_assert(CAMERA_ALARM_OUTS == CAMERA_ALARM_SLOTS);

// The listed channels get the schedule and the delay of output index of
// channel; their names stay.
void copy_output(int channel, int index, uint64_t copies)
{
    weekly_schedule schedule;
    read_alarm_chnOut_effective_schedule(PATH_CONFIG_DB, channel, index, &schedule);
    copy_alarm_chnOut_effective_schedules(PATH_CONFIG_DB, index, &schedule, copies);
    alarm_chnout_name names[MAX_CHANNELS];
    read_alarm_chnOut_event_names(PATH_CONFIG_DB, index, names, nullptr);
    for (int c = 0; c < MAX_CHANNELS; ++c)
        if ((copies >> c) & 1u)
            names[c].delayTime = names[channel].delayTime;
    write_alarm_chnOut_event_names(PATH_CONFIG_DB, index, names, copies);
}

// The stored part of the camera's settings of the first count outputs:
// their delays and names; then the copies get the channel's schedules and
// delays of those outputs.
void store_camera_outputs(const camera_alarm_request &req, uint64_t copies)
{
    for (int k = 0; k < req.count; ++k) {
        json_object *alarm = json_at(req.alarms, static_cast<size_t>(k));
        alarm_chnout_name name{req.channel, k, json_int_or_zero(alarm, "delayTime"), {}};
        copy_text(name.alarmName, json_text(json_member(alarm, "alarmName")));
        write_alarm_chnOut_event_name(PATH_CONFIG_DB, &name);
    }
    for (int k = 0; copies && k < req.count; ++k)
        copy_output(req.channel, k, copies);
}

// The page's store changes: the output's schedule, then with a count the
// names, delays and copies.
void store_outputs(const camera_alarm_request &req, json_object *body, uint64_t copies)
{
    weekly_schedule schedule;
    if (schedule_from_json(body, "effective", &schedule) == 0)
        write_alarm_chnOut_effective_schedule(PATH_CONFIG_DB, req.channel, req.index, &schedule);
    if (req.has_count)
        store_camera_outputs(req, copies);
}

// The camera hears of the first count outputs' settings on the channels.
void send_camera_outputs(const camera_alarm_request &req, uint64_t channels)
{
    camera_alarm_outs_update update{};
    for (int k = 0; k < CAMERA_ALARM_OUTS; ++k)
        update.alarms[k].index = k;
    for (int k = 0; k < req.count; ++k)
        update.alarms[k].alarmType = json_int_or_zero(json_at(req.alarms, static_cast<size_t>(k)), "alarmType");
    update.alarmCnt = req.count;
    update.channels = mask_msg(channels);
    daemon_notify(alarms_reply, MSG_CAMERA_ALARM_OUTS_SET, update);
}

} // namespace

void on_camera_alarm_outs_read(const char *arg)
{
    ask_camera_alarms(arg, MSG_CAMERA_ALARM_OUTS_READ);
}

void on_camera_alarm_out_save(const char *arg)
{
    save_camera_alarms(arg, {store_outputs, send_camera_outputs, MSG_CAMERA_ALARM_OUTS_CHANGED});
}

// The camera knows its outputs: nothing is checked but the JSON.
void on_camera_alarm_out_switch(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(0);
        return;
    }
    const camera_alarm_out_switch command{json_int_or_zero(body.get(), "chnid"),
                                          json_int_or_zero(body.get(), "alarmId"),
                                          json_int_or_zero(body.get(), "state")};
    daemon_notify(alarms_reply, MSG_CAMERA_ALARM_OUT_SWITCH, command);
    cgi_output(0, "OK");
}

// Reply 8296: the camera's state of both outputs with their names, delays
// and schedules.  Only the first item is read; a reply without one answers
// the JSON error.
void print_camera_alarm_outs(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const camera_alarm_outs_state state = reply_item<camera_alarm_outs_state>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "chnid", state.chnid);
    json_add_int(answer.get(), "alarmCnt", state.alarmCnt);
    json_object *alarms = json_object_new_array();
    for (int k = 0; k < CAMERA_ALARM_OUTS; ++k) {
        json_object *alarm = json_object_new_object();
        json_add_int(alarm, "alarmType", state.alarmType[k]);
        json_add_int(alarm, "alarmStatus", state.alarmStatus[k]);
        alarm_chnout_name name;
        read_alarm_chnOut_event_name(PATH_CONFIG_DB, state.chnid, k, &name);
        json_add_text(alarm, "alarmName", name.alarmName);
        json_add_int(alarm, "delayTime", name.delayTime);
        weekly_schedule schedule;
        read_alarm_chnOut_effective_schedule(PATH_CONFIG_DB, state.chnid, k, &schedule);
        json_object_object_add(alarm, "effective", schedule_to_json(schedule));
        json_object_array_add(alarms, alarm);
    }
    json_object_object_add(answer.get(), "alarm", alarms);
    print_json(1, answer.get());
    reply_received = 1;
}
