// The recorder's alarm inputs in the events module: their single action
// schedules, read by input number and the effective one saved, and the PTZ
// schedule with its linkage for many inputs.
#include "events.h"

#include "alarms/alarm_in_family.h"
#include "records/alarm_in.h"
#include "schedule_pages.h"
#include "wire/alarms.h"

namespace {

// The pages' input numbers go up to 63; the one reader that checks them
// checks that range (inputs 16 to 63 read as empty schedules).
constexpr int32_t LAST_LISTED_INPUT = 63;

} // namespace

void on_alarm_in_audible_schedule_read(const char *arg)
{
    schedule_page_print(arg, alarmin_audible_schedule_kind, LAST_LISTED_INPUT);
}

void on_alarm_in_email_schedule_read(const char *arg)
{
    schedule_page_print(arg, alarmin_email_schedule_kind);
}

void on_alarm_in_ptz_schedule_read(const char *arg)
{
    schedule_page_print(arg, alarmin_ptz_schedule_kind);
}

void on_alarm_in_effective_schedule_read(const char *arg)
{
    schedule_page_print(arg, alarmin_effective_schedule_kind);
}

void on_alarm_in_effective_schedule_write(const char *arg)
{
    schedule_page_save(arg, alarmin_effective_schedule_kind, MSG_ALARM_IN_CHANGED);
}

void on_alarm_in_ptz_schedule_batch(const char *arg)
{
    ptz_schedule_page_save_many(arg, ALARM_IN_ACTIONS, MSG_ALARM_INS_CHANGED);
}
