// Record schedules: one channel's schedule with every span of a day and the
// whole-day fields, and one schedule saved to a set of channels at once.
#include "recording.h"

#include <algorithm>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/record.h"
#include "records/record_schedule.h"
#include "schedule_json.h"
#include "store.h"
#include "wire/recording.h"

namespace {

enum { PARAM_RECORD_SCHEDULE = 907 };

// {"wholedayEnable", "wholedayActionType", "plans": [48 spans]}.
json_object *record_day_to_json(const schedule_day &day)
{
    json_object *obj = json_object_new_object();
    json_object_object_add(obj, "wholedayEnable", json_object_new_int(day.wholeday_enable));
    json_object_object_add(obj, "wholedayActionType", json_object_new_int(day.wholeday_action_type));
    json_object *plans = json_object_new_array();
    for (const schedule_span &span : day.spans)
        json_object_array_add(plans, schedule_span_to_json(span));
    json_object_object_add(obj, "plans", plans);
    return obj;
}

// The same day as the page sends it, plans as [start, end, action] arrays,
// into a cleared day.  A day that is not whole-day keeps 0 in both fields,
// whatever action type came with it.
void record_day_from_json(json_object *obj, schedule_day *day)
{
    int32_t wholeday = json_int_or_zero(obj, "wholedayEnable");
    if (wholeday != 0) {
        day->wholeday_enable = wholeday;
        day->wholeday_action_type = json_int_or_zero(obj, "wholedayActionType");
    }
    json_object *plans = json_member(obj, "plans");
    for (size_t p = 0; p < SCHEDULE_SPANS; ++p)
        if (json_object *plan = json_at(plans, p))
            schedule_span_from_json(plan, &day->spans[p]);
}

} // namespace

void on_record_schedule_read(const char *arg)
{
    int channel = query_channel(arg);
    if (channel < 0)
        return;
    record_settings settings;
    weekly_schedule schedule;
    read_record(PATH_CONFIG_DB, channel, &settings);
    read_record_schedule(PATH_CONFIG_DB, channel, &schedule);
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "id", json_object_new_int(settings.id));
    json_object *days = json_object_new_array();
    for (const schedule_day &day : schedule.days)
        json_object_array_add(days, record_day_to_json(day));
    json_object_object_add(answer.get(), "schedule", days);
    print_json(1, answer.get());
}

void on_record_schedule_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t cnt = 0;
    if (!json_member_int(body.get(), "cnt", &cnt))
        return;
    const int32_t mode = json_int_or_zero(body.get(), "recordplanmode");

    weekly_schedule schedule{};
    json_object *days = json_member(body.get(), "schedule");
    for (size_t d = 0; d < SCHEDULE_DAYS; ++d)
        record_day_from_json(json_at(days, d), &schedule.days[d]);

    json_object *chnid = json_member(body.get(), "chnid");
    // A count beyond the array counts only the entries that are there.
    size_t n = cnt > 0 ? std::min(static_cast<size_t>(cnt), json_count(chnid)) : 0;
    uint64_t schedule_mask = 0, mode_mask = 0;
    int32_t last = 0;
    store_change(PATH_CONFIG_DB, [&] {
        record_settings records[MAX_CHANNELS];
        read_records(PATH_CONFIG_DB, records, MAX_CHANNELS, nullptr);
        for (size_t i = 0; i < n; ++i) {
            last = json_object_get_int(json_at(chnid, i));
            if (last < 0 || last >= MAX_CHANNELS)
                continue;
            schedule_mask |= uint64_t{1} << last;
            if (records[last].mode != mode)
                mode_mask |= uint64_t{1} << last;
        }
        copy_record_schedules(PATH_CONFIG_DB, &schedule, schedule_mask);
        return copy_table_column_int(PATH_CONFIG_DB, "record", "mode", mode, "id", mode_mask);
    });
    channel_mask_msg modes_changed = mask_msg(mode_mask), scheduled = mask_msg(schedule_mask);
    daemon_notify(recording_reply, MSG_RECORD_MODES_CHANGED, modes_changed);
    daemon_notify(recording_reply, MSG_RECORD_SCHEDULE_CHANGED, scheduled);
    // The log names the last channel listed, counted from 1 (wrapping
    // rather than overflowing for an absurd entry).
    op_log_simple(recording_reply, OP_SETTINGS_CHANGED, PARAM_RECORD_SCHEDULE,
                  static_cast<int32_t>(int64_t{last} + 1));
    cgi_output(0, "OK");
}
