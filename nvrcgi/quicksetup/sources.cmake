# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES quicksetup_table.cpp quicksetup.cpp)
