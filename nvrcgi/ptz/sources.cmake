# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  ptz_table.cpp ptz_control.cpp ptz_queries.cpp ptz_settings.cpp ptz_tours.cpp)
