// One schedule or one setting applied to many of the recorder's alarm
// inputs at once.  The pages list input numbers up to 63, but the recorder
// has 16 inputs: an entry 16 to 63 names none and is skipped like one
// outside 0 to 63, so it is neither written, copied to, announced nor
// logged (docs/alarms.md).  The records of all 16 inputs are read, and
// only those of the listed (or changed) inputs written back, in one change
// of the store.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/alarm_in.h"
#include "schedule_json.h"
#include "schedule_pages.h"
#include "store.h"
#include "text.h"
#include "wire/alarms.h"

namespace {

// The e-mail page stores the snapshot channels with at most 64 characters.
constexpr size_t SNAPSHOT_TEXT_WIDTH = 65;

struct input_batch {
    json_ptr body;
    uint64_t listed; // bit n: input n is listed
};

bool listed(const input_batch &b, int input)
{
    return (b.listed >> input) & 1u;
}

// False for a body that is not JSON (nothing is printed then).
bool read_batch(const char *arg, input_batch *b)
{
    b->body.reset(json_parse_or_null(arg));
    b->listed = copy_set_from_json(b->body.get(), "chnid", "cnt") & ALL_ALARM_INS;
    return b->body != nullptr;
}

// One change of the store: the records of all inputs are read, change()
// sets them (and stores what else the batch changes) and returns the mask
// of the records to write back.
template <class Change>
void change_inputs(Change &&change)
{
    store_change(PATH_CONFIG_DB, [&] {
        alarm_in_record inputs[MAX_ALARM_INS];
        read_alarm_ins(PATH_CONFIG_DB, inputs, MAX_ALARM_INS, nullptr);
        const uint64_t written = change(inputs);
        return written ? write_alarm_ins(PATH_CONFIG_DB, inputs, MAX_ALARM_INS, written) : 0;
    });
}

} // namespace

// The audible schedule, and the switch and interval of the inputs whose
// values differ.
void on_alarm_in_audible_batch(const char *arg)
{
    input_batch b;
    if (!read_batch(arg, &b))
        return;
    const int32_t enable = json_int_or_zero(b.body.get(), "enable");
    const int32_t interval = json_int_or_zero(b.body.get(), "interval");
    change_inputs([&](alarm_in_record *inputs) {
        uint64_t changed = 0;
        for (int i = 0; i < MAX_ALARM_INS; ++i) {
            alarm_in_record &r = inputs[i];
            if (!listed(b, i) || (r.enable == enable && r.interval == interval))
                continue;
            r.enable = enable;
            r.interval = interval;
            changed |= uint64_t{1} << i;
        }
        schedule_copy_from_body(b.body.get(), alarmin_audible_schedule_kind, b.listed);
        return changed;
    });
    daemon_notify(events_reply, MSG_ALARM_INS_CHANGED, mask_msg(b.listed));
    cgi_output(0, "OK");
}

// The e-mail schedule, e-mail switch ("enable" is the e-mail interval
// mode), e-mail interval and snapshot channels.
void on_alarm_in_email_batch(const char *arg)
{
    input_batch b;
    if (!read_batch(arg, &b))
        return;
    const int32_t enable = json_int_or_zero(b.body.get(), "enable");
    const int32_t interval = json_int_or_zero(b.body.get(), "interval");
    const char *snapshot = json_text(json_member(b.body.get(), "triSnapshot"));
    change_inputs([&](alarm_in_record *inputs) {
        for (int i = 0; i < MAX_ALARM_INS; ++i) {
            if (!listed(b, i))
                continue;
            alarm_in_record &r = inputs[i];
            r.email_interval_mode = enable;
            r.email_interval = interval;
            copy_text(r.tri_snapshot, SNAPSHOT_TEXT_WIDTH, snapshot);
        }
        schedule_copy_from_body(b.body.get(), alarmin_email_schedule_kind, b.listed);
        return b.listed;
    });
    daemon_notify(events_reply, MSG_ALARM_INS_CHANGED, mask_msg(b.listed));
    cgi_output(0, "OK");
}

// The trigger channels ("type" 0) or the alarm outputs (any other type),
// with the effective schedule of the source input "camId".  A source the
// recorder lacks answers "CGI ERROR": its empty schedule would overwrite
// the listed inputs'.
void on_alarm_in_trigger_batch(const char *arg)
{
    input_batch b;
    if (!read_batch(arg, &b))
        return;
    const int32_t source = json_int_or_zero(b.body.get(), "camId");
    if (source < 0 || source >= MAX_ALARM_INS) {
        cgi_error(0);
        return;
    }
    const bool channels = json_int_or_zero(b.body.get(), "type") == 0;
    const char *tri_channels = json_text(json_member(b.body.get(), "triChannels"));
    const int32_t tri_alarms = json_int_or_zero(b.body.get(), "triAlarms");
    change_inputs([&](alarm_in_record *inputs) {
        for (int i = 0; i < MAX_ALARM_INS; ++i) {
            if (!listed(b, i))
                continue;
            alarm_in_record &r = inputs[i];
            if (channels) {
                copy_text(r.tri_channels, tri_channels);
                r.tri_channels_mask = channel_mask_from_text(0, field_text(r.tri_channels));
            } else {
                r.tri_alarms = tri_alarms;
            }
        }
        if (b.listed) {
            weekly_schedule schedule;
            read_alarmin_effective_schedule(PATH_CONFIG_DB, source, &schedule);
            copy_alarmin_effective_schedules(PATH_CONFIG_DB, &schedule, b.listed);
        }
        return b.listed;
    });
    daemon_notify(events_reply, MSG_ALARM_INS_CHANGED, mask_msg(b.listed));
    op_log_batch_send(events_reply, OP_SETTINGS_CHANGED, PARAM_EVENT_SETTINGS, 0, b.listed);
    cgi_output(0, "OK");
}
