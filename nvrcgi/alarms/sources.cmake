# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  alarms_table.cpp alarm_inputs.cpp alarm_in_actions.cpp alarm_outputs.cpp
  camera_alarms.cpp camera_alarm_ins.cpp camera_alarm_outs.cpp)
