// Network and services (module 4): the addressing of the Ethernet ports.
#pragma once

#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "messaging.h"
#include "registry.h"

extern const std::span<const webreq> network_webreqs;

// The module's reply callback: every message of this module names it.
void network_reply(void *unused, const kx_msg_header *header, const void *payload);

// Showing the settings (network_show.cpp).
void on_network_show(const char *arg);
void on_network_mode(const char *arg);
void on_factory_mac(const char *arg);

// Changing them (network_change.cpp).
void on_network_change(const char *arg);
void on_network_restart(const char *arg);
