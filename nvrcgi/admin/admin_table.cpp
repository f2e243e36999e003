#include "admin.h"

#include "reply.h"

static const webreq table[] = {
    {"/1000", on_login, ACCESS_PUBLIC},
    {"/6070", on_user_list, ACCESS_ADMINISTER},
    {"/6071", on_user_add, ACCESS_ADMINISTER},
    {"/6072", on_user_edit, ACCESS_ADMINISTER},
    {"/6073", on_user_delete, ACCESS_ADMINISTER},
    {"/1014", on_logout, ACCESS_VIEW},
    {"/1018", on_start_page, ACCESS_PUBLIC},
    {"/6077", on_users_reload, ACCESS_ADMINISTER},
};
const std::span<const webreq> admin_webreqs = table;

static const reply_binding replies[] = {
    {8504, 4, print_start_page},
};

void admin_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
