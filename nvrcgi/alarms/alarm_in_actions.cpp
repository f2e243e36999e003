// An alarm input's event action set: read whole ("/6026"), saved key by
// key and copied to other inputs ("/6027").
#include "alarms.h"

#include "alarm_in_family.h"
#include "paths.h"
#include "records/alarm_in.h"
#include "records/ptz_linkage.h"
#include "schedule_json.h"
#include "store.h"
#include "wire/alarms.h"

namespace {

// What the daemon reads from enable and the e-mail interval mode once the
// page has set the input's interval or e-mail interval.
constexpr int32_t SET_BY_ACTIONS = 2;

constexpr action_item ALARM_IN_ITEMS[] = {
    action_channel("alarmId"),
    ACTION_TEXT(alarm_in_record, name, "name", ITEM_SAVED),
    ACTION_INT(alarm_in_record, type, "alarmType", ITEM_SAVED),
    ACTION_INT(alarm_in_record, enable, "enable", ITEM_SHOWN),
    ACTION_INT(alarm_in_record, tri_alarms, "triAlarms", ITEM_SAVED),
    ACTION_INT(alarm_in_record, interval, "interval", ITEM_SAVED),
    ACTION_INT(alarm_in_record, email_interval, "email_interval", ITEM_SAVED),
    ACTION_INT(alarm_in_record, ptz_interval, "ptz_interval", ITEM_SAVED),
    ACTION_INT(alarm_in_record, alarmout_interval, "alarmout_interval", ITEM_SAVED),
    ACTION_TRI_CHANNELS(alarm_in_record, tri_channels, tri_channels_mask, "triChannels"),
    ACTION_TEXT(alarm_in_record, tri_snapshot, "triSnapshot", ITEM_SAVED),
    action_schedule("effective", alarmin_effective_schedule_kind),
    action_schedule("audible", alarmin_audible_schedule_kind),
    action_schedule("email", alarmin_email_schedule_kind),
    action_schedule("ptz", alarmin_ptz_schedule_kind),
    ACTION_TRI_CHN_ALARMS(alarm_in_record, tri_chn_alarms, "triChnAlarms"),
    action_white_schedule("white"),
    action_white_info("whiteInfo"),
    ACTION_INT(alarm_in_record, white_interval, "white_interval", ITEM_SAVED),
};

} // namespace

const action_family ALARM_IN_ACTIONS{&alarm_in_kind, ALARM_IN_ITEMS, "alarmin_whiteled_esche",
                                     "alarm_in_white_led_params", PTZ_LINKAGE_ALARM_IN};

namespace {

// Takes the record keys the body carries into the stored record; stores it
// when there was one.
void save_record(int input, json_object *body, void *record)
{
    auto *r = static_cast<alarm_in_record *>(record);
    read_alarm_in(PATH_CONFIG_DB, input, r);
    r->id = input;
    if (!action_set_apply(ALARM_IN_ACTIONS, input, body, r))
        return;
    if (json_object_object_get_ex(body, "interval", nullptr))
        r->enable = SET_BY_ACTIONS;
    if (json_object_object_get_ex(body, "email_interval", nullptr))
        r->email_interval_mode = SET_BY_ACTIONS;
    write_alarm_in(PATH_CONFIG_DB, r);
}

// The listed inputs other than the source get the source's actions; what
// names and wires an input (its name and trigger channels) stays.  Inputs
// the recorder does not have are skipped.
void save_and_copy(int input, json_object *body)
{
    uint64_t mask = copy_set_from_json(body, "copyChn", "copyCnt") & ALL_ALARM_INS & ~(uint64_t{1} << input);
    action_set_save_and_copy(ALARM_IN_ACTIONS, input, body, mask, save_record);
    mask |= uint64_t{1} << input;
    daemon_notify(alarms_reply, MSG_ALARM_INS_CHANGED, mask_msg(mask));
}

} // namespace

void on_alarm_in_actions_read(const char *arg)
{
    action_set_read_request(ALARM_IN_ACTIONS, arg);
}

void on_alarm_in_actions_save(const char *arg)
{
    action_set_save_request(ALARM_IN_ACTIONS, arg, save_and_copy);
}
