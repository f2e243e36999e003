/*
 * Maps the module's request paths to their handlers and the access level each one needs, and
 * routes the daemon's replies to the printers that answer the browser. network_reply is the
 * callback the module's handlers hand to daemon_ask and daemon_notify; it passes each reply
 * through reply_dispatch with the replies table. A handler that asks the daemon therefore relies
 * on a matching entry in that table for its answer to be printed.
 */
#include "network.h"

#include "messaging.h"
#include "reply.h"
#include "wire/network.h"

// The entries are not in numeric order. Pages that only show data need view access, changes mostly
// need administer, and the network tools need operate, while the e-mail change at "/7031" needs
// only configure.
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
    {"/7060", on_p2p_show, ACCESS_VIEW},
    {"/7061", on_p2p_change, ACCESS_ADMINISTER},
    {"/7062", on_p2p_register, ACCESS_ADMINISTER},
    {"/7070", on_ping, ACCESS_OPERATE},
    {"/7032", on_test_mail, ACCESS_OPERATE},
    {"/7071", on_trace, ACCESS_OPERATE},
    {"/7044", on_factory_mac, ACCESS_VIEW},
    {"/7080", on_cert_create, ACCESS_ADMINISTER},
    {"/7081", on_cert_show, ACCESS_ADMINISTER}, // without a certificate it switches HTTPS off
    {"/7082", on_cert_request_download, ACCESS_VIEW},
    {"/7083", on_cert_refresh, ACCESS_ADMINISTER},
    {"/7084", on_cert_install, ACCESS_ADMINISTER},
    {"/7085", on_cert_delete, ACCESS_ADMINISTER},
    {"/7086", on_https_switch, ACCESS_ADMINISTER},
    {"/7087", on_https_show, ACCESS_VIEW},
    {"/7089", on_cert_request_show, ACCESS_VIEW},
    {"/7090", on_snmp_show, ACCESS_VIEW},
    {"/7091", on_snmp_change, ACCESS_ADMINISTER},
    {"/7092", on_channel_access, ACCESS_VIEW},
    {"/7094", on_network_status, ACCESS_VIEW},
};
// The span covers the whole static array, so adding an entry needs no separate count.
const std::span<const webreq> network_webreqs = table;

// The second column matches the item type each printer reads with reply_item: int32_t for
// single-result replies and p2p_state_reply for the state. The clock reply has 0 because its
// payload is never read.
static const reply_binding replies[] = {
    {REPLY_CLOCK_SET, 0, print_clock_taken},
    {REPLY_PING, sizeof(int32_t), print_reached},
    {REPLY_TRACE, sizeof(int32_t), print_reached},
    {REPLY_NETWORK_STATUS, sizeof(int32_t), print_network_status},
    {REPLY_TEST_MAIL, sizeof(int32_t), print_test_mail},
    {REPLY_SSL_CREATE, sizeof(int32_t), print_cert_made},
    {REPLY_SSL_INSTALL, sizeof(int32_t), print_cert_installed},
    {REPLY_P2P_SET, sizeof(int32_t), print_p2p_result},
    {REPLY_P2P_STATE, sizeof(p2p_state_reply), print_p2p_state},
};

// The first argument is ignored; only the header and the payload reach the dispatcher.
void network_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}
