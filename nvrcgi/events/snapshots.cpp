// Snapshots: the settings and weekly schedule of the pictures the recorder
// takes of each channel, applied to a list of channels at once, and the
// channels to start and stop taking them on demand.  The core daemon takes
// the pictures; it hears which channels changed.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/snapshot.h"
#include "request_env.h"
#include "schedule_json.h"
#include "store.h"
#include "wire/events.h"

namespace {

enum { SNAPSHOTS_STOP = 0, SNAPSHOTS_START = 1 };

// The channel of a reader page; the store decides what a number past the
// last channel reads as.  No argument answers "CGI ERROR".
bool page_channel(const char *arg, int32_t *channel)
{
    if (parse_whole_number(arg, 0, INT32_MAX, channel) == 0)
        return true;
    cgi_error(0);
    return false;
}

// The listed channels in request order, as often as listed (at most the
// 64 the block holds), and the mask of them.
struct channel_entries {
    channel_list_msg list{};
    uint64_t mask = 0;
};

channel_entries entries_from(json_object *body)
{
    channel_entries e;
    e.list.count = static_cast<int32_t>(channel_entries_from_json(body, "chnid", "cnt", e.list.channels));
    for (int i = 0; i < e.list.count; ++i)
        e.mask |= uint64_t{1} << e.list.channels[i];
    return e;
}

snapshot_switch switch_from(json_object *body, const char *list_key, const char *count_key, int32_t action)
{
    snapshot_switch block{};
    block.action = action;
    int32_t channels[MAX_CHANNELS];
    for (size_t i = 0, n = channel_list_from_json(body, list_key, count_key, channels); i < n; ++i)
        block.flags[channels[i]] = 1;
    return block;
}

} // namespace

void on_snapshot_schedule_read(const char *arg)
{
    int32_t channel = 0;
    if (!page_channel(arg, &channel))
        return;
    snapshot_schedule s;
    read_snapshot_schedule(PATH_CONFIG_DB, channel, &s);
    json_ptr days(schedule_to_json(s.schedule));
    print_json(1, days.get());
}

void on_snapshot_schedules_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(0);
        return;
    }
    // Every listed channel gets the same schedule: it is copied to them,
    // with no working copy per channel.
    snapshot_schedule asked{};
    schedule_from_json(body.get(), "schedule", &asked.schedule);
    const channel_entries e = entries_from(body.get());
    if (e.mask)
        copy_snapshot_schedules(PATH_CONFIG_DB, &asked, e.mask);
    daemon_notify(events_reply, MSG_SNAPSHOT_SCHEDULES_CHANGED, e.list);
    cgi_output(0, "OK");
}

void on_snapshot_read(const char *arg)
{
    int32_t channel = 0;
    if (!page_channel(arg, &channel))
        return;
    snapshot_record r;
    read_snapshot(PATH_CONFIG_DB, channel, &r);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "resolution", r.resolution);
    json_add_int(answer.get(), "quality", r.quality);
    json_add_int(answer.get(), "interval", r.interval);
    json_add_int(answer.get(), "interval_unit", r.interval_unit);
    json_add_int(answer.get(), "expiration_date", r.expiration_date);
    print_json(1, answer.get());
}

void on_snapshots_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(0);
        return;
    }
    snapshot_record r{};
    r.resolution = json_int_or_zero(body.get(), "resolution");
    r.quality = json_int_or_zero(body.get(), "quality");
    r.interval = json_int_or_zero(body.get(), "interval");
    r.interval_unit = json_int_or_zero(body.get(), "interval_unit");
    r.expiration_date = json_int_or_zero(body.get(), "expiration_date");
    const channel_entries e = entries_from(body.get());
    if (e.mask)
        copy_snapshots(PATH_CONFIG_DB, &r, e.mask);
    daemon_notify(events_reply, MSG_SNAPSHOTS_CHANGED, e.list);
    cgi_output(0, "OK");
}

void on_snapshots_switch(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(0);
        return;
    }
    if (json_int_or_zero(body.get(), "snapshotCnt") > 0)
        daemon_notify(events_reply, MSG_SNAPSHOT_SWITCH,
                      switch_from(body.get(), "snapshotChnId", "snapshotCnt", SNAPSHOTS_START));
    if (json_int_or_zero(body.get(), "stopCnt") > 0)
        daemon_notify(events_reply, MSG_SNAPSHOT_SWITCH, switch_from(body.get(), "stopChnId", "stopCnt", SNAPSHOTS_STOP));
    cgi_output(0, "OK");
}
