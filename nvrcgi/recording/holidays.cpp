// Holidays: the list of the 32 slots, and changing one slot.
#include "recording.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/holiday.h"
#include "text.h"
#include "wire/recording.h"

namespace {

// The parameter number for the operation log, logged together with the slot counted from 1.
enum { PARAM_HOLIDAY = 920 };

// The rule fields, in the order the list shows them.
struct holiday_date_key {
    const char *key;
    // A pointer to member, so one table drives both building the list and reading a change.
    int32_t holiday_record::*field;
};
constexpr holiday_date_key DATE_KEYS[] = {
    {"startYear", &holiday_record::start_year}, {"startMon", &holiday_record::start_mon},
    {"startMDay", &holiday_record::start_mday}, {"startMWeek", &holiday_record::start_mweek},
    {"startWDay", &holiday_record::start_wday}, {"endYear", &holiday_record::end_year},
    {"endMon", &holiday_record::end_mon},       {"endMDay", &holiday_record::end_mday},
    {"endMWeek", &holiday_record::end_mweek},   {"endWDay", &holiday_record::end_wday},
};

// The name is added with the length of field_text's view, not by searching for a terminator.
json_object *holiday_to_json(const holiday_record &h)
{
    json_object *obj = json_object_new_object();
    std::string_view name = field_text(h.name);
    json_object_object_add(obj, "id", json_object_new_int(h.id));
    json_object_object_add(obj, "enable", json_object_new_int(h.enable));
    json_object_object_add(obj, "name", json_object_new_string_len(name.data(), static_cast<int>(name.size())));
    json_object_object_add(obj, "type", json_object_new_int(h.type));
    for (const holiday_date_key &k : DATE_KEYS)
        json_object_object_add(obj, k.key, json_object_new_int(h.*k.field));
    return obj;
}

} // namespace

void on_holiday_list(const char *)
{
    holiday_record holidays[MAX_HOLIDAYS];
    int count = 0;
    // read_holidays sets count, and only the first count slots are listed.
    read_holidays(PATH_CONFIG_DB, holidays, MAX_HOLIDAYS, &count);
    json_ptr answer(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i)
        json_object_array_add(list, holiday_to_json(holidays[i]));
    json_object_object_add(answer.get(), "holidays", list);
    print_json(1, answer.get());
}

void on_holiday_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    // The record starts zeroed, so anything the body does not set is written as zero.
    holiday_record h{};
    // The id must be 0 to MAX_HOLIDAYS-1, enable 0 or 1 and type not negative; otherwise nothing
    // is written or answered.
    if (!json_member_int(body.get(), "id", &h.id) || h.id < 0 || h.id >= MAX_HOLIDAYS ||
        !json_member_int(body.get(), "enable", &h.enable) || (h.enable != 0 && h.enable != 1) ||
        !json_member_int(body.get(), "type", &h.type) || h.type < 0)
        return;
    copy_text(h.name, json_text(json_member(body.get(), "name")));
    // Each date field is read under its key with json_int_or_zero, and none of them is
    // range-checked.
    for (const holiday_date_key &k : DATE_KEYS)
        h.*k.field = json_int_or_zero(body.get(), k.key);
    write_holiday(PATH_CONFIG_DB, &h);
    daemon_notify(recording_reply, MSG_HOLIDAY_CHANGED, nullptr, 0);
    // The log counts slots from 1, so slot 0 is logged as 1.
    op_log_simple(recording_reply, OP_SETTINGS_CHANGED, PARAM_HOLIDAY, h.id + 1);
    cgi_output(0, "OK");
}
