// Accounts and administration: login, sessions, users, logs, maintenance,
// device information, factory and OEM endpoints, firmware upgrade.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

// Maintenance (maintenance.cpp).
void on_reboot(const char *arg);
// Logs the reboot (sub type 200) and asks the daemon for it (1703).
void request_reboot();
void on_factory_reset(const char *arg);
void on_config_export(const char *arg);
void on_config_download(const char *arg);
void on_config_import(const char *arg);
void on_ready_check(const char *arg);
void on_autoreboot_read(const char *arg);
void on_autoreboot_write(const char *arg);
// The file name of an upload's path "/tmp/<name>", or "" when arg names no
// file directly in "/tmp" that an upload may be (a hidden or system name).
std::string admin_upload_name(const char *arg);

// Device information and flags (device_info.cpp).
void on_device_info(const char *arg);
void print_device_info(int count, const void *payload, uint32_t length);
void on_db_state(const char *arg);
void print_db_state(int count, const void *payload, uint32_t length);
void on_db_state_clear(const char *arg);
void on_dbup_clear(const char *arg);
void on_host_name(const char *arg);
// Sends the device number (1705) and the "hostname" change (1702).
void notify_host_name(int32_t device_number);

// Display and UPnP (display.cpp).
void on_display_read(const char *arg);
void on_display_write(const char *arg);
void on_upnp_read(const char *arg);
void on_upnp_write(const char *arg);

// Language texts (languages.cpp).
void on_language_list(const char *arg);
void on_language_texts(const char *arg);

// Factory and OEM endpoints (factory.cpp, oem.cpp).
void on_factory_command(const char *arg);
void on_oem_install(const char *arg);
void on_oem_users(const char *arg);
void on_camera_addresses(const char *arg);
void on_refused_download(const char *arg);
// Restores the OEM defaults: the factory logo and interface, the web pages,
// and the markers that erase addresses, users and settings at the next start.
void oem_restore_defaults();

// Firmware upgrades (upgrade.cpp, upgrade_replies.cpp).
void on_upgrade(const char *arg);
void on_upgrade_file_check(const char *arg);
void on_upload_discard(const char *arg);
void on_upgrade_progress(const char *arg);
void on_camera_image_check(const char *arg);
void on_camera_upgrade(const char *arg);
void on_camera_image_drop(const char *arg);
void on_download(const char *arg);
void on_download_cancel(const char *arg);
void on_online_check(const char *arg);
void on_downloaded_upgrade(const char *arg);
void on_camera_online_check(const char *arg);
// Prints {"res": result}.
void print_result(int32_t result);
void take_upgrade_result(int count, const void *payload, uint32_t length);
void print_download_result(int count, const void *payload, uint32_t length);
void print_online_version(int count, const void *payload, uint32_t length);
void print_camera_upgrade(int count, const void *payload, uint32_t length);
void print_camera_versions(int count, const void *payload, uint32_t length);
