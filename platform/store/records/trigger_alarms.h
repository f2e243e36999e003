// The trigger alarm list: six values of the recorder, kept as the one row
// of table "trigger_alarm" and passed to the core daemon unchanged.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int TRIGGER_ALARM_COUNT = 6;

struct trigger_alarm_list {
    int32_t alarms[TRIGGER_ALARM_COUNT];
};
static_assert(sizeof(trigger_alarm_list) == 24);
static_assert(offsetof(trigger_alarm_list, alarms) == 0);

inline constexpr Field trigger_alarm_fields[] = {
    STORE_FIELD(trigger_alarm_list, alarms),
};
inline constexpr RecordLayout trigger_alarm_layout{sizeof(trigger_alarm_list), trigger_alarm_fields};
inline constexpr RecordKind trigger_alarm_kind{"trigger_alarm", &trigger_alarm_layout, "id", 1};
static_assert(store_kind_valid(trigger_alarm_kind) && store_key_index(trigger_alarm_kind) < 0);

inline int read_trigger_alarms(std::string_view path, trigger_alarm_list *out)
{
    return store_read(path, trigger_alarm_kind, 0, out);
}

inline int write_trigger_alarms(std::string_view path, const trigger_alarm_list *list)
{
    return store_write(path, trigger_alarm_kind, 0, list);
}
