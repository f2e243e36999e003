// Quick setup: the first-run wizard's one-step settings (SSH, automatic
// login, record mode of every channel, the wizard itself, one camera).
#pragma once

#include <span>

#include "kxsocket.h"
#include "registry.h"

extern const std::span<const webreq> quicksetup_webreqs;

// The module's reply callback: its messages are all notices, so it ignores
// every reply.
void quicksetup_reply(void *unused, const kx_msg_header *header, const void *payload);

void on_ssh_enable(const char *arg);
void on_auto_login(const char *arg);
void on_record_mode_all(const char *arg);
void on_wizard_enable(const char *arg);
void on_camera_quick(const char *arg);
