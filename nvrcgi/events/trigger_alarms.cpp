// The trigger alarm list: six values the page reads and saves whole.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "paths.h"
#include "records/trigger_alarms.h"
#include "wire/events.h"

namespace {

// The JSON keys of the values, in list order.
constexpr const char *TRIGGER_ALARM_KEYS[TRIGGER_ALARM_COUNT] = {"0", "1", "2", "3", "4", "5"};

} // namespace

void on_trigger_alarms_read(const char *)
{
    trigger_alarm_list list;
    read_trigger_alarms(PATH_CONFIG_DB, &list);
    json_ptr values(json_object_new_array());
    for (int32_t v : list.alarms)
        json_object_array_add(values.get(), json_object_new_int(v));
    print_json(1, values.get());
}

// All six values or none: a list with a key missing prints nothing.
void on_trigger_alarms_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    trigger_alarm_list list{};
    for (int i = 0; i < TRIGGER_ALARM_COUNT; ++i)
        if (!json_member_int(body.get(), TRIGGER_ALARM_KEYS[i], &list.alarms[i]))
            return;
    write_trigger_alarms(PATH_CONFIG_DB, &list);
    daemon_notify(events_reply, MSG_TRIGGER_ALARMS_CHANGED, nullptr, 0);
    json_ptr answer(json_object_new_object());
    print_json(1, answer.get());
}
