// Single motion schedules of one channel: read by channel number, saved
// from a page's "schedule".
#include "events.h"

#include "json_write.h"
#include "json_read.h"
#include "json_util.h"
#include "motion.h"
#include "output.h"
#include "paths.h"
#include "records/motion.h"
#include "request_env.h"
#include "schedule_json.h"
#include "store.h"

namespace {

// The argument is the bare channel number.  A number the store has no
// channel for reads as an empty schedule.
void print_schedule(const char *arg, const RecordKind &kind)
{
    int32_t channel = 0;
    if (parse_whole_number(arg, 0, INT32_MAX, &channel))
        return;
    weekly_schedule schedule;
    store_read(PATH_CONFIG_DB, kind, channel, &schedule);
    json_ptr days(schedule_to_json(schedule));
    print_json(1, days.get());
}

// The channel becomes the daemon's index in the notice: one outside the
// recorder's channels is answered "CGI ERROR" and changes nothing.
void save_schedule(const char *arg, const RecordKind &kind)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const int32_t channel = json_int_or_zero(body.get(), "camId");
    if (!channel_valid(channel)) {
        cgi_error(0);
        return;
    }
    weekly_schedule schedule;
    if (schedule_from_json(body.get(), "schedule", &schedule) == 0)
        store_write(PATH_CONFIG_DB, kind, channel, &schedule);
    daemon_notify(events_reply, MSG_MOTION_CHANGED, channel_id_msg{channel});
    cgi_output(0, "OK");
}

} // namespace

void on_motion_audible_schedule_read(const char *arg)
{
    print_schedule(arg, motion_audible_schedule_kind);
}

void on_motion_email_schedule_read(const char *arg)
{
    print_schedule(arg, motion_email_schedule_kind);
}

void on_motion_effective_schedule_read(const char *arg)
{
    print_schedule(arg, motion_effective_schedule_kind);
}

void on_motion_ptz_schedule_read(const char *arg)
{
    print_schedule(arg, motion_ptz_schedule_kind);
}

void on_motion_schedule_write(const char *arg)
{
    save_schedule(arg, motion_schedule_kind);
}

void on_motion_effective_schedule_write(const char *arg)
{
    save_schedule(arg, motion_effective_schedule_kind);
}

void on_motion_ptz_schedule_write(const char *arg)
{
    save_schedule(arg, motion_ptz_schedule_kind);
}
