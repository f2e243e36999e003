# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  events_table.cpp action_set.cpp schedule_pages.cpp motion_actions.cpp motion_basic.cpp
  motion_copy.cpp motion_schedules.cpp camera_motion.cpp ptz_linkage.cpp trigger_alarms.cpp
  alarm_in_schedules.cpp alarm_in_batches.cpp
  web_coords.cpp smart_camera.cpp smart_actions.cpp people_counting.cpp anpr_settings.cpp anpr_lists.cpp
  video_loss.cpp video_loss_batches.cpp camera_alarm_events.cpp osd.cpp camera_osd.cpp privacy_masks.cpp
  snapshots.cpp)
