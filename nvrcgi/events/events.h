// Events and video analytics (module 11, "OnVideo"): motion detection and
// the event action sets, the PTZ linkage of events, the trigger alarm list,
// and the schedules and batch changes of the recorder's alarm inputs.
#pragma once

#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "messaging.h"
#include "registry.h"

extern const std::span<const webreq> events_webreqs;

// Operation-log parameter type of event settings.
inline constexpr int32_t PARAM_EVENT_SETTINGS = 909;

// The module's reply callback: every message of this module names it.
void events_reply(void *unused, const kx_msg_header *header, const void *payload);

// Motion event action set (motion_actions.cpp).
void on_motion_actions_read(const char *arg);
void on_motion_actions_save(const char *arg);

// Motion basic settings (motion_basic.cpp).
void on_motion_basic_save(const char *arg);
void on_motion_basic_schedule_save(const char *arg);
void on_motion_settings_save(const char *arg);
void on_motion_email_save(const char *arg);
void on_motion_trigger_save(const char *arg);

// Copying one channel's motion settings to others (motion_copy.cpp).
void on_motion_copy(const char *arg);

// Single motion schedules (motion_schedules.cpp).
void on_motion_audible_schedule_read(const char *arg);
void on_motion_email_schedule_read(const char *arg);
void on_motion_effective_schedule_read(const char *arg);
void on_motion_ptz_schedule_read(const char *arg);
void on_motion_schedule_write(const char *arg);
void on_motion_effective_schedule_write(const char *arg);
void on_motion_ptz_schedule_write(const char *arg);

// The camera's motion map read back (camera_motion.cpp).
void on_camera_motion_read(const char *arg);
void print_camera_motion_map(int count, const void *payload, uint32_t length);

// PTZ linkage (ptz_linkage.cpp).
void on_ptz_linkage_write(const char *arg);
void on_ptz_linkage_list(const char *arg);
void on_ptz_linkage_delete(const char *arg);
void on_ptz_linkage_update(const char *arg);
void on_ptz_linkage_delete_list(const char *arg);

// The trigger alarm list (trigger_alarms.cpp).
void on_trigger_alarms_read(const char *arg);
void on_trigger_alarms_write(const char *arg);

// The recorder's alarm inputs: single schedules and the PTZ schedule for
// many (alarm_in_schedules.cpp), settings for many (alarm_in_batches.cpp).
void on_alarm_in_audible_schedule_read(const char *arg);
void on_alarm_in_email_schedule_read(const char *arg);
void on_alarm_in_ptz_schedule_read(const char *arg);
void on_alarm_in_effective_schedule_read(const char *arg);
void on_alarm_in_effective_schedule_write(const char *arg);
void on_alarm_in_ptz_schedule_batch(const char *arg);
void on_alarm_in_audible_batch(const char *arg);
void on_alarm_in_email_batch(const char *arg);
void on_alarm_in_trigger_batch(const char *arg);
