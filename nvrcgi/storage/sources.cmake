# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  storage_table.cpp storage_replies.cpp disk_list.cpp disk_commands.cpp raid.cpp
  network_disks.cpp)
