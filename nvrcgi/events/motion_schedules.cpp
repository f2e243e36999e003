// Single motion schedules of one channel: read by channel number, saved
// from a page's "schedule".
#include "events.h"

#include "records/motion.h"
#include "schedule_pages.h"
#include "wire/events.h"

// Each reader hands the raw request to schedule_page_print with the schedule kind it serves. Only
// that kind differs among the four readers.
void on_motion_audible_schedule_read(const char *arg)
{
    schedule_page_print(arg, motion_audible_schedule_kind);
}

void on_motion_email_schedule_read(const char *arg)
{
    schedule_page_print(arg, motion_email_schedule_kind);
}

void on_motion_effective_schedule_read(const char *arg)
{
    schedule_page_print(arg, motion_effective_schedule_kind);
}

void on_motion_ptz_schedule_read(const char *arg)
{
    schedule_page_print(arg, motion_ptz_schedule_kind);
}

// This writer saves motion_schedule_kind, which no reader in this file prints. Every writer passes
// MSG_MOTION_CHANGED as the notice for schedule_page_save.
void on_motion_schedule_write(const char *arg)
{
    schedule_page_save(arg, motion_schedule_kind, MSG_MOTION_CHANGED);
}

void on_motion_effective_schedule_write(const char *arg)
{
    schedule_page_save(arg, motion_effective_schedule_kind, MSG_MOTION_CHANGED);
}

void on_motion_ptz_schedule_write(const char *arg)
{
    schedule_page_save(arg, motion_ptz_schedule_kind, MSG_MOTION_CHANGED);
}
