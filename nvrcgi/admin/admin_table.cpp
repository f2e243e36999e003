#include "admin.h"

#include "reply.h"

static const webreq table[] = {
    {"/1000", on_login},
    {"/6070", on_user_list},
    {"/6071", on_user_add},
    {"/6072", on_user_edit},
    {"/6073", on_user_delete},
    {"/1014", on_logout},
    {"/1018", on_start_page},
    {"/6077", on_users_reload},
};
const std::span<const webreq> admin_webreqs = table;

static const reply_binding replies[] = {
    {8504, 4, print_start_page},
};

void admin_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
