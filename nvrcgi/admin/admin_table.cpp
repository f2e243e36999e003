#include "admin.h"

#include "reply.h"
#include "wire/accounts.h"

static const webreq table[] = {
    {"/1000", on_login, ACCESS_PUBLIC},
    {"/1002", on_log_search, ACCESS_VIEW},
    {"/1003", on_log_export, ACCESS_VIEW},
    {"/6070", on_user_list, ACCESS_ADMINISTER},
    {"/6071", on_user_add, ACCESS_ADMINISTER},
    {"/6072", on_user_edit, ACCESS_ADMINISTER},
    {"/6073", on_user_delete, ACCESS_ADMINISTER},
    {"/1014", on_logout, ACCESS_VIEW},
    {"/1015", on_log_types, ACCESS_VIEW},
    {"/1016", on_retention_show, ACCESS_VIEW},
    {"/1017", on_retention_change, ACCESS_ADMINISTER},
    {"/1018", on_start_page, ACCESS_PUBLIC},
    {"/1021", on_log_entry, ACCESS_OPERATE},
    {"/1022", on_log_export_running, ACCESS_VIEW},
    {"/6077", on_users_reload, ACCESS_ADMINISTER},
};
const std::span<const webreq> admin_webreqs = table;

static const reply_binding replies[] = {
    {REPLY_LOG_ENTRY, 1, print_log_entry_answer},
    {REPLY_LOG_EXPORT, sizeof(log_export_reply), print_log_export},
    {REPLY_LOG_SEARCH, sizeof(log_page), print_log_page},
    {8504, 4, print_start_page},
};

void admin_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
