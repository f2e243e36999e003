# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  playback_table.cpp playback_time.cpp record_search.cpp play_start.cpp session_commands.cpp
  play_time.cpp channels.cpp clip_download.cpp clip_writer.cpp playback_image.cpp playback_streams.cpp
  player_actions.cpp)
