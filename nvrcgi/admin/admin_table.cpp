/*
 * Maps request paths to their handlers with the access level each path needs, and maps the
 * daemon's reply types to the functions that print or take them. Other code reaches the path table
 * only through admin_webreqs. admin_reply is the callback that this module's waited messages name:
 * it passes every reply header and payload, with the binding list, to reply_dispatch. Each binding
 * pairs a reply type with a byte count and a function that receives the count, the payload and its
 * length.
 */
#include "admin.h"

#include "reply.h"
#include "wire/accounts.h"
#include "wire/admin.h"

// Both /1009 and /1020 lead to on_device_info. Only /1000, /1005, /1018 and /json are
// ACCESS_PUBLIC. Entries are not in numeric order, so a new path must be checked against every
// existing one, not only its neighbours, to keep each path unique.
static const webreq table[] = {
    {"/1000", on_login, ACCESS_PUBLIC},
    {"/1001", on_language_list, ACCESS_ADMINISTER},
    {"/1002", on_log_search, ACCESS_VIEW},
    {"/1003", on_log_export, ACCESS_VIEW},
    {"/1004", on_reboot, ACCESS_ADMINISTER},
    {"/1005", on_ready_check, ACCESS_PUBLIC},
    {"/1006", on_factory_reset, ACCESS_ADMINISTER},
    {"/1007", on_config_export, ACCESS_ADMINISTER},
    {"/1008", on_config_import, ACCESS_ADMINISTER},
    {"/1009", on_device_info, ACCESS_VIEW},
    {"/1010", on_upgrade, ACCESS_ADMINISTER},
    {"/1011", on_upgrade_file_check, ACCESS_ADMINISTER},
    {"/1012", on_host_name, ACCESS_ADMINISTER},
    {"/1013", on_config_download, ACCESS_ADMINISTER},
    {"/6070", on_user_list, ACCESS_ADMINISTER},
    {"/6071", on_user_add, ACCESS_ADMINISTER},
    {"/6072", on_user_edit, ACCESS_ADMINISTER},
    {"/6073", on_user_delete, ACCESS_ADMINISTER},
    {"/6080", on_display_read, ACCESS_VIEW},
    {"/6081", on_display_write, ACCESS_CONFIGURE},
    {"/1014", on_logout, ACCESS_VIEW},
    {"/1015", on_log_types, ACCESS_VIEW},
    {"/1016", on_retention_show, ACCESS_VIEW},
    {"/1017", on_retention_change, ACCESS_ADMINISTER},
    {"/1018", on_start_page, ACCESS_PUBLIC},
    {"/json", on_language_texts, ACCESS_PUBLIC},
    {"/1019", on_upload_discard, ACCESS_ADMINISTER},
    {"/vb.htm", on_factory_command, ACCESS_ADMINISTER},
    {"/oem", on_oem_install, ACCESS_ADMINISTER},
    {"/dw.cgi", on_refused_download, ACCESS_VIEW},
    {"/ipc", on_camera_addresses, ACCESS_ADMINISTER},
    {"/6074", on_oem_users, ACCESS_ADMINISTER},
    {"/1030", on_upnp_read, ACCESS_VIEW},
    {"/1031", on_upnp_write, ACCESS_ADMINISTER},
    {"/1021", on_log_entry, ACCESS_OPERATE},
    {"/1023", on_dbup_clear, ACCESS_ADMINISTER},
    {"/1020", on_device_info, ACCESS_VIEW},
    {"/1022", on_log_export_running, ACCESS_VIEW},
    {"/6075", on_db_state, ACCESS_VIEW},
    {"/6076", on_db_state_clear, ACCESS_ADMINISTER},
    {"/6077", on_users_reload, ACCESS_ADMINISTER},
    {"/1032", on_autoreboot_read, ACCESS_VIEW},
    {"/1033", on_autoreboot_write, ACCESS_ADMINISTER},
    {"/6082", on_camera_image_check, ACCESS_ADMINISTER},
    {"/6084", on_camera_image_drop, ACCESS_ADMINISTER},
    {"/6083", on_camera_upgrade, ACCESS_ADMINISTER},
    {"/6085", on_download, ACCESS_ADMINISTER},
    {"/6086", on_download_cancel, ACCESS_ADMINISTER},
    {"/6087", on_online_check, ACCESS_ADMINISTER},
    {"/6088", on_downloaded_upgrade, ACCESS_ADMINISTER},
    {"/6089", on_camera_online_check, ACCESS_ADMINISTER},
    {"/1034", on_upgrade_progress, ACCESS_VIEW},
};
// The span carries the array's length, so the table needs no end marker.
const std::span<const webreq> admin_webreqs = table;

// REPLY_DOWNLOAD and REPLY_DOWNLOAD_CANCEL share one printer. Most counts are the sizeof of the
// record that the printer reads with reply_item, so a record type and its count must change
// together.
static const reply_binding replies[] = {
    {REPLY_LOG_ENTRY, 1, print_log_entry_answer},
    {REPLY_LOG_EXPORT, sizeof(log_export_reply), print_log_export},
    {REPLY_LOG_SEARCH, sizeof(log_page), print_log_page},
    {8504, 4, print_start_page},
    {REPLY_DEVICE_INFO, sizeof(device_info_record), print_device_info},
    {REPLY_DB_STATE, 4, print_db_state},
    {REPLY_UPGRADE, sizeof(int32_t), take_upgrade_result},
    {REPLY_ONLINE_CHECK, sizeof(online_version), print_online_version},
    {REPLY_DOWNLOAD, sizeof(int32_t), print_download_result},
    {REPLY_DOWNLOAD_CANCEL, sizeof(int32_t), print_download_result},
    {REPLY_CAMERA_UPGRADE, sizeof(camera_upgrade_status), print_camera_upgrade},
    {REPLY_CAMERA_ONLINE_CHECK, sizeof(camera_versions), print_camera_versions},
};

// The first argument is unused; the reply is chosen by the header alone.
void admin_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
