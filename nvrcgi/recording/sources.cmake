# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  recording_table.cpp holidays.cpp record_schedule.cpp record_modes.cpp record_settings.cpp
  record_streams.cpp record_calendar.cpp)
