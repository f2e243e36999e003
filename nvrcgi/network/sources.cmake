# The module's source files, relative to this folder.
set(NVR_MODULE_SOURCES
  network_table.cpp network_show.cpp network_change.cpp ipv6_query.cpp
  service_body.cpp service_replies.cpp port_check.cpp time_settings.cpp dialup_ddns.cpp email.cpp
  service_ports.cpp network_tools.cpp p2p.cpp certificates.cpp cert_check.cpp snmp.cpp)
