# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  admin_table.cpp login.cpp users.cpp account_json.cpp password.cpp
  log_text.cpp log_types.cpp log_search.cpp log_export.cpp log_entry.cpp
  maintenance.cpp device_info.cpp display.cpp languages.cpp factory.cpp oem.cpp upgrade.cpp upgrade_replies.cpp)
