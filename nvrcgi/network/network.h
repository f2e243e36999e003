// Network and services (module 4): the addressing of the Ethernet ports,
// the clock, PPPoE, DDNS, e-mail, the service ports, push messages, the
// network tools, P2P registration, the HTTPS certificate and SNMP.
#pragma once

#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "messaging.h"
#include "registry.h"

extern const std::span<const webreq> network_webreqs;

// The module's reply callback: every message of this module names it.
void network_reply(void *unused, const kx_msg_header *header, const void *payload);

// Its printers (service_replies.cpp, certificates.cpp, p2p.cpp), one per
// reply type.
void print_clock_taken(int count, const void *payload, uint32_t length);
void print_reached(int count, const void *payload, uint32_t length);
void print_network_status(int count, const void *payload, uint32_t length);
void print_test_mail(int count, const void *payload, uint32_t length);
void print_cert_made(int count, const void *payload, uint32_t length);
void print_cert_installed(int count, const void *payload, uint32_t length);
void print_p2p_result(int count, const void *payload, uint32_t length);
void print_p2p_state(int count, const void *payload, uint32_t length);

// Showing the settings (network_show.cpp).
void on_network_show(const char *arg);
void on_network_mode(const char *arg);
void on_factory_mac(const char *arg);

// Changing them (network_change.cpp).
void on_network_change(const char *arg);
void on_network_restart(const char *arg);

// The clock (time_settings.cpp).
void on_time_show(const char *arg);
void on_time_change(const char *arg);

// PPPoE and DDNS (dialup_ddns.cpp), e-mail (email.cpp).
void on_pppoe_show(const char *arg);
void on_pppoe_change(const char *arg);
void on_ddns_show(const char *arg);
void on_ddns_change(const char *arg);
void on_email_show(const char *arg);
void on_email_change(const char *arg);
void on_test_mail(const char *arg);

// Service ports, channel access and push messages (service_ports.cpp).
void on_ports_show(const char *arg);
void on_ports_change(const char *arg);
void on_channel_access(const char *arg);
void on_poe_count(const char *arg);

// The network tools (network_tools.cpp).
void on_ping(const char *arg);
void on_trace(const char *arg);
void on_network_status(const char *arg);

// P2P registration (p2p.cpp).
void on_p2p_show(const char *arg);
void on_p2p_change(const char *arg);
void on_p2p_register(const char *arg);

// The HTTPS certificate (certificates.cpp).
void on_cert_create(const char *arg);
void on_cert_show(const char *arg);
void on_cert_request_download(const char *arg);
void on_cert_refresh(const char *arg);
void on_cert_install(const char *arg);
void on_cert_delete(const char *arg);
void on_https_switch(const char *arg);
void on_https_show(const char *arg);
void on_cert_request_show(const char *arg);

// The SNMP agent (snmp.cpp).
void on_snmp_show(const char *arg);
void on_snmp_change(const char *arg);
