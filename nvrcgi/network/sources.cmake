# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  network_table.cpp network_show.cpp network_change.cpp ipv6_query.cpp)
