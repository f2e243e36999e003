#include "network.h"

#include "messaging.h"
#include "reply.h"

static const webreq table[] = {
    {"/7040", on_network_show, ACCESS_VIEW},
    {"/7041", on_network_change, ACCESS_ADMINISTER},
    {"/7043", on_network_restart, ACCESS_ADMINISTER},
    {"/7042", on_network_mode, ACCESS_VIEW},
    {"/7044", on_factory_mac, ACCESS_VIEW},
};
const std::span<const webreq> network_webreqs = table;

// Every message of this module is a notice: nothing is printed from a reply.
void network_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch({}, header, payload);
}

