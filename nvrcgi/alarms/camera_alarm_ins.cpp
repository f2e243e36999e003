// The alarm inputs of the cameras: their live state with their stored
// event action sets ("/6024", reply 8298), and saving an input's set, the
// camera's input settings and copies to other channels ("/6025").
//
// Each input index (0 and 1) is an event family of its own (its record,
// schedules, white-light tables and PTZ linkage kind, records/alarm_chnin.h),
// described once here for the shared action set code.
#include "alarms.h"

#include <array>

#include "events/action_set.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "paths.h"
#include "records/alarm_chnin.h"
#include "records/alarm_chnin_name.h"
#include "records/ptz_linkage.h"
#include "reply.h"
#include "wire/alarms.h"

namespace {

static_assert(CAMERA_ALARM_INS == CAMERA_ALARM_SLOTS);

// What the daemon reads from the interval mode once the page has set the
// interval.
constexpr int32_t SET_BY_ACTIONS = 2;

// The stored keys of an input's set, in the order the answer shows them
// after the camera's own state and the name.
constexpr std::array<action_item, 14> camera_alarm_in_items(int index)
{
    return {{
        action_schedule("effective", alarm_chnin_effective_schedule_kinds[index]),
        action_schedule("audible", alarm_chnin_audible_schedule_kinds[index]),
        ACTION_INT(alarm_chnin_event, interval, "interval", ITEM_SAVED),
        action_schedule("email", alarm_chnin_mail_schedule_kinds[index]),
        ACTION_INT(alarm_chnin_event, email_interval, "email_interval", ITEM_SAVED),
        action_schedule("ptz", alarm_chnin_ptz_schedule_kinds[index]),
        ACTION_INT(alarm_chnin_event, ptz_interval, "ptz_interval", ITEM_SAVED),
        ACTION_INT(alarm_chnin_event, alarmout_interval, "alarmout_interval", ITEM_SAVED),
        ACTION_INT(alarm_chnin_event, tri_alarms, "triAlarms", ITEM_SAVED),
        ACTION_TRI_CHANNELS(alarm_chnin_event, tri_channels, tri_channels_mask, "triChannels"),
        ACTION_TRI_CHN_ALARMS(alarm_chnin_event, tri_chn_alarms, "triChnAlarms"),
        action_white_schedule("white"),
        action_white_info("whiteInfo"),
        ACTION_INT(alarm_chnin_event, white_interval, "white_interval", ITEM_SAVED),
    }};
}

constexpr auto INPUT0_ITEMS = camera_alarm_in_items(0);
constexpr auto INPUT1_ITEMS = camera_alarm_in_items(1);

// By input index.
const action_family CAMERA_INPUT_ACTIONS[CAMERA_ALARM_INS] = {
    {&alarm_chnin_event_kinds[0], INPUT0_ITEMS, "alarm_chnIn0_whiteled_esche", "alarm_chnIn0_white_led_params",
     PTZ_LINKAGE_CAMERA_ALARM_IN0},
    {&alarm_chnin_event_kinds[1], INPUT1_ITEMS, "alarm_chnIn1_whiteled_esche", "alarm_chnIn1_white_led_params",
     PTZ_LINKAGE_CAMERA_ALARM_IN1},
};

// Stores what body carries of input index of channel: the schedules and
// white-light settings, then the record when body carries one of its keys.
void save_actions(int channel, int index, json_object *body)
{
    const action_family &family = CAMERA_INPUT_ACTIONS[index];
    action_set_save_schedules(family, channel, body);
    alarm_chnin_event r;
    read_alarm_chnIn_event(PATH_CONFIG_DB, channel, index, &r);
    if (!action_set_apply(family, channel, body, &r))
        return;
    if (json_object_object_get_ex(body, "interval", nullptr))
        r.interval_mode = SET_BY_ACTIONS;
    write_alarm_chnIn_event(PATH_CONFIG_DB, channel, index, &r);
}

// The stored part of the camera's settings of the first count inputs:
// their names; then the copies get the channel's action sets of those
// inputs.
void store_camera_inputs(const camera_alarm_request &req, uint64_t copies)
{
    for (int k = 0; k < req.count; ++k) {
        alarm_chnin_name name{req.channel, k, {}};
        copy_text(name.alarmName, json_text(json_member(json_at(req.alarms, static_cast<size_t>(k)), "alarmName")));
        write_alarm_chnIn_event_name(PATH_CONFIG_DB, &name);
    }
    for (int k = 0; copies && k < req.count; ++k) {
        alarm_chnin_event r;
        read_alarm_chnIn_event(PATH_CONFIG_DB, req.channel, k, &r);
        action_set_copy(CAMERA_INPUT_ACTIONS[k], req.channel, &r, copies);
    }
}

// The page's store changes: the input's action set, then with a count the
// names and copies.
void store_inputs(const camera_alarm_request &req, json_object *body, uint64_t copies)
{
    save_actions(req.channel, req.index, body);
    if (req.has_count)
        store_camera_inputs(req, copies);
}

// The camera hears of the first count inputs' settings on the channels.
void send_camera_inputs(const camera_alarm_request &req, uint64_t channels)
{
    camera_alarm_ins_update update{};
    for (int k = 0; k < CAMERA_ALARM_INS; ++k)
        update.alarms[k].index = k;
    for (int k = 0; k < req.count; ++k) {
        json_object *alarm = json_at(req.alarms, static_cast<size_t>(k));
        update.alarms[k].alarmEnable = json_int_or_zero(alarm, "alarmEnable");
        update.alarms[k].alarmType = json_int_or_zero(alarm, "alarmType");
    }
    update.alarmCnt = req.count;
    update.channels = mask_msg(channels);
    daemon_notify(alarms_reply, MSG_CAMERA_ALARM_INS_SET, update);
}

} // namespace

void on_camera_alarm_ins_read(const char *arg)
{
    ask_camera_alarms(arg, MSG_CAMERA_ALARM_INS_READ);
}

void on_camera_alarm_in_save(const char *arg)
{
    save_camera_alarms(arg, {store_inputs, send_camera_inputs, MSG_CAMERA_ALARM_INS_CHANGED});
}

// Reply 8298: the camera's state of both inputs with their names and
// stored sets.  Only the first item is read; a reply without one answers
// the JSON error.
void print_camera_alarm_ins(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const camera_alarm_ins_state state = reply_item<camera_alarm_ins_state>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "chnid", state.chnid);
    json_add_int(answer.get(), "alarmCnt", state.alarmCnt);
    json_object *alarms = json_object_new_array();
    for (int k = 0; k < CAMERA_ALARM_INS; ++k) {
        json_object *alarm = json_object_new_object();
        json_add_int(alarm, "alarmEnable", state.alarmEnable[k]);
        json_add_int(alarm, "alarmType", state.alarmType[k]);
        json_add_int(alarm, "alarmStatus", state.alarmStatus[k]);
        alarm_chnin_name name;
        read_alarm_chnIn_event_name(PATH_CONFIG_DB, state.chnid, k, &name);
        json_add_text(alarm, "alarmName", name.alarmName);
        action_set_add_json(CAMERA_INPUT_ACTIONS[k], state.chnid, alarm);
        json_object_array_add(alarms, alarm);
    }
    json_object_object_add(answer.get(), "alarm", alarms);
    print_json(1, answer.get());
    reply_received = 1;
}
