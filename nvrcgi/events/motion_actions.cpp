// The motion event's action set: read as a whole, and saved key by key.
#include "events.h"

#include "motion.h"
#include "records/motion.h"
#include "records/ptz_linkage.h"

namespace {

// Keys are bound in this order: the channel key "chnid", then the plain record fields, then the
// four schedule kinds, the trigger channel alarms and the white-light schedule and information.
// Among the plain fields, sensitivity, enableKX, motionTable and email_enable are marked
// ITEM_SHOWN, and the rest are marked ITEM_SAVED.
constexpr action_item MOTION_ITEMS[] = {
    action_channel("chnid"),
    ACTION_INT(motion_record, enable, "enable", ITEM_SAVED),
    ACTION_INT(motion_record, sensitivity, "sensitivity", ITEM_SHOWN),
    ACTION_TRI_CHANNELS(motion_record, tri_channels, tri_channels_mask, "triChannels"),
    ACTION_INT(motion_record, tri_alarms, "triAlarms", ITEM_SAVED),
    ACTION_INT(motion_record, interval, "interval", ITEM_SAVED),
    ACTION_INT(motion_record, enable_kx, "enableKX", ITEM_SHOWN),
    ACTION_TEXT(motion_record, motion_table, "motionTable", ITEM_SHOWN),
    ACTION_INT(motion_record, email_enable, "email_enable", ITEM_SHOWN),
    ACTION_INT(motion_record, email_interval, "email_interval", ITEM_SAVED),
    ACTION_INT(motion_record, ptz_interval, "ptz_interval", ITEM_SAVED),
    ACTION_INT(motion_record, alarmout_interval, "alarmout_interval", ITEM_SAVED),
    action_schedule("effective", motion_effective_schedule_kind),
    action_schedule("audible", motion_audible_schedule_kind),
    action_schedule("email", motion_email_schedule_kind),
    action_schedule("ptz", motion_ptz_schedule_kind),
    ACTION_TRI_CHN_ALARMS(motion_record, tri_chn_alarms, "triChnAlarms"),
    action_white_schedule("white"),
    action_white_info("whiteInfo"),
    ACTION_INT(motion_record, white_interval, "white_interval", ITEM_SAVED),
};

} // namespace

// The family ties the item list to motion_kind, to the two white-light keys given as text, and to
// PTZ_LINKAGE_MOTION. Both endpoints below and on_motion_copy use this one family.
const action_family MOTION_ACTIONS{&motion_kind, MOTION_ITEMS, "motion_whiteled_esche", "motion_white_led_params",
                                   PTZ_LINKAGE_MOTION};

void on_motion_actions_read(const char *arg)
{
    action_set_read_request(MOTION_ACTIONS, arg);
}

void on_motion_actions_save(const char *arg)
{
    // The callback runs with the channel and body that action_set_save_request hands it. It saves
    // the action set first and sends MSG_MOTION_CHANGED for that channel only afterwards, so the
    // notice follows the stored change.
    action_set_save_request(MOTION_ACTIONS, arg, [](int channel, json_object *body) {
        action_set_save(MOTION_ACTIONS, channel, body);
        daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{channel});
    });
}
