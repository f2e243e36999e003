// One schedule or one setting applied to the video loss of many channels
// at once.  The records of all channels are read, and only those of the
// changed channels written back, in one change of the store.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/video_loss.h"
#include "schedule_json.h"
#include "schedule_pages.h"
#include "store.h"
#include "video_loss.h"
#include "wire/events.h"

namespace {

using video_loss_field = int32_t video_loss_record::*;

// One change of the store: the records of all channels are read, change()
// sets them (and stores what else the batch changes) and returns the mask
// of the records to write back.
template <class Change>
void change_channels(Change &&change)
{
    store_change(PATH_CONFIG_DB, [&] {
        video_loss_record records[MAX_CHANNELS];
        read_video_losts(PATH_CONFIG_DB, records, MAX_CHANNELS, nullptr);
        const uint64_t written = change(records);
        return written ? write_video_losts(PATH_CONFIG_DB, records, MAX_CHANNELS, written) : 0;
    });
}

// A schedule with the switch and interval that go with it: the schedule is
// stored for every listed channel, the two values only where they differ.
void save_schedule_batch(const char *arg, const RecordKind &schedule, video_loss_field enable_field,
                         video_loss_field interval_field)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const uint64_t listed = copy_set_from_json(body.get(), "chnid", "cnt");
    const int32_t enable = json_int_or_zero(body.get(), "enable");
    const int32_t interval = json_int_or_zero(body.get(), "interval");
    change_channels([&](video_loss_record *records) {
        uint64_t changed = 0;
        for (int c = 0; c < MAX_CHANNELS; ++c) {
            video_loss_record &r = records[c];
            if (!((listed >> c) & 1u) || (r.*enable_field == enable && r.*interval_field == interval))
                continue;
            r.*enable_field = enable;
            r.*interval_field = interval;
            changed |= uint64_t{1} << c;
        }
        schedule_copy_from_body(body.get(), schedule, listed);
        return changed;
    });
    daemon_notify(events_reply, MSG_VIDEO_LOSSES_CHANGED, mask_msg(listed));
    cgi_output(0, "OK");
}

} // namespace

void on_video_loss_audible_batch(const char *arg)
{
    save_schedule_batch(arg, videoloss_audible_schedule_kind, &video_loss_record::enable,
                        &video_loss_record::interval);
}

void on_video_loss_email_batch(const char *arg)
{
    save_schedule_batch(arg, videoloss_email_schedule_kind, &video_loss_record::email_enable,
                        &video_loss_record::email_interval);
}

// The alarm outputs of the listed channels: the daemon hears of the
// channels whose value changed, the log names every listed one.
void on_video_loss_trigger_batch(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const uint64_t listed = copy_set_from_json(body.get(), "chnid", "cnt");
    const int32_t tri_alarms = json_int_or_zero(body.get(), "triAlarms");
    uint64_t changed = 0;
    store_change(PATH_CONFIG_DB, [&] {
        video_loss_record records[MAX_CHANNELS];
        read_video_losts(PATH_CONFIG_DB, records, MAX_CHANNELS, nullptr);
        for (int c = 0; c < MAX_CHANNELS; ++c)
            if (((listed >> c) & 1u) && records[c].tri_alarms != tri_alarms)
                changed |= uint64_t{1} << c;
        return changed ? copy_table_column_int(PATH_CONFIG_DB, video_loss_kind.table, "tri_alarms", tri_alarms,
                                               video_loss_kind.key, changed)
                       : 0;
    });
    daemon_notify(events_reply, MSG_VIDEO_LOSSES_CHANGED, mask_msg(changed));
    op_log_batch_send(events_reply, OP_SETTINGS_CHANGED, PARAM_EVENT_SETTINGS, 0, listed);
    cgi_output(0, "OK");
}

void on_video_loss_ptz_schedule_batch(const char *arg)
{
    ptz_schedule_page_save_many(arg, VIDEO_LOSS_ACTIONS, MSG_VIDEO_LOSSES_CHANGED);
}
