# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  status_table.cpp status_replies.cpp camera_states.cpp alarm_states.cpp disk_groups.cpp
  capture_endpoints.cpp capture_folder.cpp capture_run.cpp tar_writer.cpp)
