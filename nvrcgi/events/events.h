// Events and video analytics (module 11, "OnVideo"): motion detection and
// the event action sets, the PTZ linkage of events, the trigger alarm list,
// the schedules and batch changes of the recorder's alarm inputs, video
// loss and the camera's input and audio alarms, the on-screen display and
// privacy masks, and snapshots.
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

// Video loss of one channel and its action set (video_loss.cpp), and
// changes applied to many channels (video_loss_batches.cpp).
void on_video_loss_read(const char *arg);
void on_video_loss_save(const char *arg);
void on_video_loss_schedule_save(const char *arg);
void on_video_loss_audible_schedule_read(const char *arg);
void on_video_loss_email_schedule_read(const char *arg);
void on_video_loss_ptz_schedule_read(const char *arg);
void on_video_loss_actions_read(const char *arg);
void on_video_loss_actions_save(const char *arg);
void on_video_loss_audible_batch(const char *arg);
void on_video_loss_email_batch(const char *arg);
void on_video_loss_trigger_batch(const char *arg);
void on_video_loss_ptz_schedule_batch(const char *arg);

// The camera's input alarm and audio alarm (camera_alarm_events.cpp).
void on_camera_input_alarm_read(const char *arg);
void on_camera_input_alarm_save(const char *arg);
void on_audio_alarm_read(const char *arg);
void on_audio_alarm_save(const char *arg);
void print_camera_input_alarm(int count, const void *payload, uint32_t length);
void print_audio_alarm(int count, const void *payload, uint32_t length);

// The recorder's on-screen display (osd.cpp).
void on_osd_read(const char *arg);
void on_osd_save(const char *arg);
void on_osd_rename(const char *arg);

// The camera's own overlay and fisheye settings (camera_osd.cpp).
void on_camera_osd_read(const char *arg);
void on_camera_osd_save(const char *arg);
void on_fisheye_read(const char *arg);
void print_camera_osd(int count, const void *payload, uint32_t length);
void print_camera_osd_result(int count, const void *payload, uint32_t length);
void print_fisheye(int count, const void *payload, uint32_t length);

// Privacy masks (privacy_masks.cpp).
void on_privacy_masks_read(const char *arg);
void on_privacy_masks_save(const char *arg);
void on_camera_privacy_masks_read(const char *arg);
void on_camera_mask_result_read(const char *arg);
void on_privacy_area_select(const char *arg);
void print_camera_privacy_masks(int count, const void *payload, uint32_t length);
void print_camera_mask_result(int count, const void *payload, uint32_t length);

// Snapshots (snapshots.cpp).
void on_snapshot_schedule_read(const char *arg);
void on_snapshot_schedules_save(const char *arg);
void on_snapshot_read(const char *arg);
void on_snapshots_save(const char *arg);
void on_snapshots_switch(const char *arg);
