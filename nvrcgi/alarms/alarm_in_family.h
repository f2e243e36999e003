// The recorder's alarm inputs as an event family (alarm_in_actions.cpp):
// their record, action schedules, white-light tables and PTZ linkage kind,
// described once for the alarm module's pages ("/6026", "/6027") and the
// events module's alarm input pages.
#pragma once

#include "events/action_set.h"

extern const action_family ALARM_IN_ACTIONS;
