// Accounts and administration: login, sessions, users, logs, maintenance,
// device information, factory and OEM endpoints, firmware upgrade.
#pragma once

#include <cstdint>
#include <span>

#include "kxsocket.h"
#include "registry.h"

extern const std::span<const webreq> admin_webreqs;

// The module's reply callback: every waited message of this module names it.
void admin_reply(void *unused, const kx_msg_header *header, const void *payload);

// Login and session (login.cpp).
void on_login(const char *arg);
void on_logout(const char *arg);
void on_start_page(const char *arg);
void print_start_page(int count, const void *payload, uint32_t length);

// User management (users.cpp).
void on_user_list(const char *arg);
void on_user_add(const char *arg);
void on_user_edit(const char *arg);
void on_user_delete(const char *arg);
void on_users_reload(const char *arg);

// The log (log_types.cpp, log_search.cpp, log_export.cpp, log_entry.cpp).
void on_log_types(const char *arg);
void on_log_search(const char *arg);
void print_log_page(int count, const void *payload, uint32_t length);
void on_log_export(const char *arg);
void print_log_export(int count, const void *payload, uint32_t length);
void on_log_export_running(const char *arg);
void on_log_entry(const char *arg);
void print_log_entry_answer(int count, const void *payload, uint32_t length);
void on_retention_show(const char *arg);
void on_retention_change(const char *arg);
