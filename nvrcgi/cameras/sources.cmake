# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  cameras_table.cpp camera_body.cpp camera_notice.cpp camera_list.cpp camera_read.cpp
  camera_edit.cpp camera_delete.cpp camera_test.cpp camera_poe.cpp
  camera_search.cpp camera_address.cpp camera_protocols.cpp camera_device.cpp camera_streams.cpp
  camera_results.cpp camera_image.cpp camera_exposure.cpp camera_profiles.cpp camera_schedules.cpp
  camera_detection.cpp camera_arming.cpp)
