#include "network.h"

#include "messaging.h"
#include "reply.h"
#include "wire/network.h"

static const webreq table[] = {
    {"/7000", on_time_show, ACCESS_VIEW},
    {"/7001", on_time_change, ACCESS_ADMINISTER},
    {"/7010", on_pppoe_show, ACCESS_VIEW},
    {"/7011", on_pppoe_change, ACCESS_ADMINISTER},
    {"/7020", on_ddns_show, ACCESS_VIEW},
    {"/7021", on_ddns_change, ACCESS_ADMINISTER},
    {"/7030", on_email_show, ACCESS_VIEW},
    {"/7031", on_email_change, ACCESS_CONFIGURE},
    {"/7040", on_network_show, ACCESS_VIEW},
    {"/7041", on_network_change, ACCESS_ADMINISTER},
    {"/7043", on_network_restart, ACCESS_ADMINISTER},
    {"/7042", on_network_mode, ACCESS_VIEW},
    {"/7050", on_ports_show, ACCESS_VIEW},
    {"/7093", on_poe_count, ACCESS_VIEW},
    {"/7051", on_ports_change, ACCESS_ADMINISTER},
    {"/7070", on_ping, ACCESS_OPERATE},
    {"/7032", on_test_mail, ACCESS_OPERATE},
    {"/7071", on_trace, ACCESS_OPERATE},
    {"/7044", on_factory_mac, ACCESS_VIEW},
    {"/7092", on_channel_access, ACCESS_VIEW},
    {"/7094", on_network_status, ACCESS_VIEW},
};
const std::span<const webreq> network_webreqs = table;

static const reply_binding replies[] = {
    {REPLY_CLOCK_SET, 0, print_clock_taken},
    {REPLY_PING, sizeof(int32_t), print_reached},
    {REPLY_TRACE, sizeof(int32_t), print_reached},
    {REPLY_NETWORK_STATUS, sizeof(int32_t), print_network_status},
    {REPLY_TEST_MAIL, sizeof(int32_t), print_test_mail},
};

void network_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
