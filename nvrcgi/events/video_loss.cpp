// Video loss of one channel: its basic settings and schedules, and its
// event action set, saved key by key and copied to other channels.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/ptz_linkage.h"
#include "records/video_loss.h"
#include "request_env.h"
#include "schedule_json.h"
#include "schedule_pages.h"
#include "store.h"
#include "video_loss.h"
#include "wire/events.h"

namespace {

// The operation-log parameter type of the basic video loss settings.
constexpr int32_t PARAM_VIDEO_LOSS = 908;
// What the daemon reads from enable and the e-mail switch once the action
// set page has saved the record.
constexpr int32_t SET_BY_ACTIONS = 2;
constexpr int32_t MAX_VIDEO_LOSS_ENABLE = 2;

constexpr action_item VIDEO_LOSS_ITEMS[] = {
    action_channel("chnid"),
    ACTION_INT(video_loss_record, enable, "enable", ITEM_SAVED),
    ACTION_INT(video_loss_record, tri_alarms, "triAlarms", ITEM_SAVED),
    ACTION_INT(video_loss_record, interval, "interval", ITEM_SAVED),
    ACTION_INT(video_loss_record, email_interval, "email_interval", ITEM_SAVED),
    ACTION_INT(video_loss_record, ptz_interval, "ptz_interval", ITEM_SAVED),
    ACTION_INT(video_loss_record, alarmout_interval, "alarmout_interval", ITEM_SAVED),
    ACTION_INT(video_loss_record, white_interval, "white_interval", ITEM_SAVED),
    action_schedule("audible", videoloss_audible_schedule_kind),
    action_schedule("email", videoloss_email_schedule_kind),
    action_schedule("ptz", videoloss_ptz_schedule_kind),
    ACTION_TRI_CHN_ALARMS(video_loss_record, tri_chn_alarms, "triChnAlarms"),
    action_white_schedule("white"),
    action_white_info("whiteInfo"),
};

bool channel_valid(int32_t channel)
{
    return channel >= 0 && channel < MAX_CHANNELS;
}

// Takes the record keys the body carries into the stored record; stores it,
// switched to "set by the action set", when there was one.
void save_record(int channel, json_object *body, void *record)
{
    auto *r = static_cast<video_loss_record *>(record);
    read_video_lost(PATH_CONFIG_DB, channel, r);
    r->id = channel;
    if (!action_set_apply(VIDEO_LOSS_ACTIONS, channel, body, r))
        return;
    r->enable = SET_BY_ACTIONS;
    r->email_enable = SET_BY_ACTIONS;
    write_video_lost(PATH_CONFIG_DB, r);
}

// The listed channels other than the source get its whole action set.
void save_and_copy(int channel, json_object *body)
{
    uint64_t mask = copy_set_from_json(body, "copyChn", "copyCnt") & ~(uint64_t{1} << channel);
    action_set_save_and_copy(VIDEO_LOSS_ACTIONS, channel, body, mask, save_record);
    mask |= uint64_t{1} << channel;
    daemon_notify(events_reply, MSG_VIDEO_LOSSES_CHANGED, mask_msg(mask));
}

} // namespace

const action_family VIDEO_LOSS_ACTIONS{&video_loss_kind, VIDEO_LOSS_ITEMS, "videoloss_whiteled_esche",
                                       "video_loss_white_led_params", PTZ_LINKAGE_VIDEO_LOSS};

void on_video_loss_read(const char *arg)
{
    int32_t channel = 0;
    if (parse_whole_number(arg, 0, MAX_CHANNELS - 1, &channel))
        return;
    video_loss_record r;
    read_video_lost(PATH_CONFIG_DB, channel, &r);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "camId", channel);
    json_add_int(answer.get(), "enable", r.enable);
    json_add_int(answer.get(), "triAlarms", r.tri_alarms);
    json_add_int(answer.get(), "interval", r.interval);
    print_json(1, answer.get());
}

// The switch must be in range but is not stored: the action set page owns it.
void on_video_loss_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0, enable = 0, tri_alarms = 0, interval = 0;
    if (!json_member_int(body.get(), "camId", &channel) || !channel_valid(channel) ||
        !json_member_int(body.get(), "enable", &enable) || enable < 0 || enable > MAX_VIDEO_LOSS_ENABLE ||
        !json_member_int(body.get(), "triAlarms", &tri_alarms) || tri_alarms < 0 ||
        !json_member_int(body.get(), "interval", &interval) || interval < 0)
        return;
    store_change(PATH_CONFIG_DB, [&] {
        video_loss_record r;
        read_video_lost(PATH_CONFIG_DB, channel, &r);
        r.id = channel;
        r.tri_alarms = tri_alarms;
        r.interval = interval;
        return write_video_lost(PATH_CONFIG_DB, &r);
    });
    daemon_notify(events_reply, MSG_VIDEO_LOSS_CHANGED, channel_id_msg{channel});
    op_log_simple(events_reply, OP_SETTINGS_CHANGED, PARAM_VIDEO_LOSS, channel + 1);
    cgi_output(0, "OK");
}

void on_video_loss_schedule_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0;
    if (!json_member_int(body.get(), "camId", &channel) || !channel_valid(channel))
        return;
    const int32_t enable = json_int_or_zero(body.get(), "enable");
    store_change(PATH_CONFIG_DB, [&] {
        weekly_schedule schedule;
        if (schedule_from_json(body.get(), "schedule", &schedule) == 0)
            write_video_loss_schedule(PATH_CONFIG_DB, channel, &schedule);
        video_loss_record r;
        read_video_lost(PATH_CONFIG_DB, channel, &r);
        r.id = channel;
        r.enable = enable;
        return write_video_lost(PATH_CONFIG_DB, &r);
    });
    daemon_notify(events_reply, MSG_VIDEO_LOSS_CHANGED, channel_id_msg{channel});
    cgi_output(0, "OK");
}

void on_video_loss_audible_schedule_read(const char *arg)
{
    schedule_page_print(arg, videoloss_audible_schedule_kind, MAX_CHANNELS - 1);
}

void on_video_loss_email_schedule_read(const char *arg)
{
    schedule_page_print(arg, videoloss_email_schedule_kind);
}

void on_video_loss_ptz_schedule_read(const char *arg)
{
    schedule_page_print(arg, videoloss_ptz_schedule_kind);
}

void on_video_loss_actions_read(const char *arg)
{
    action_set_read_request(VIDEO_LOSS_ACTIONS, arg);
}

void on_video_loss_actions_save(const char *arg)
{
    action_set_save_request(VIDEO_LOSS_ACTIONS, arg, save_and_copy);
}
