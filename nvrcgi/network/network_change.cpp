// Changing the network settings, and asking the daemon to bring the
// network up again.
#include "network.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "json_read.h"
#include "json_util.h"
#include "network_ports.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "request_env.h"
#include "store.h"
#include "text.h"
#include "wire/network.h"

namespace {

// The daemon hands these texts to the system's network set-up, so only
// well-formed addresses are stored; an empty text clears the setting.
bool ipv4_text(const char *text)
{
    in_addr a;
    return text[0] == '\0' || inet_pton(AF_INET, text, &a) == 1;
}

bool ipv6_text(const char *text)
{
    in6_addr a;
    return text[0] == '\0' || inet_pton(AF_INET6, text, &a) == 1;
}

bool prefix_text(const char *text)
{
    int32_t length;
    return text[0] == '\0' || parse_whole_number(text, 0, 128, &length) == 0;
}

using text_check = bool (*)(const char *);

// A text member the body names replaces the field when it is well formed;
// one the body leaves out keeps the stored text.  false for a malformed one.
template <size_t N>
bool take_text(json_object *body, const char *key, char (&field)[N], text_check check)
{
    json_object *value = json_member(body, key);
    if (!value)
        return true;
    const char *text = json_text(value);
    if (!check(text))
        return false;
    copy_text(field, text);
    return true;
}

// Fills one interface's blocks from the body; false (the record half
// changed, to be dropped) when an address is malformed.
bool take_port(json_object *body, const port_view &p)
{
    const port_keys &k = *p.keys;
    p.v4->enable = json_int_or_zero(body, k.enable);
    p.v4->type = json_int_or_zero(body, k.type);
    p.v4->mtu = json_int_or_zero(body, k.mtu);
    *p.v6_type = json_int_or_zero(body, k.ip6_type);
    bool ok = take_text(body, k.ip, p.v4->ip, ipv4_text) && take_text(body, k.netmask, p.v4->netmask, ipv4_text) &&
              take_text(body, k.gateway, p.v4->gateway, ipv4_text) &&
              take_text(body, k.dns1, p.v4->dns1, ipv4_text) && take_text(body, k.dns2, p.v4->dns2, ipv4_text) &&
              take_text(body, k.ip6_addr, p.v6->addr, ipv6_text) &&
              take_text(body, k.ip6_prefix, p.v6->prefix, prefix_text);
    // Addressing handed out by the network keeps no gateway of its own.
    if (ok && *p.v6_type != IPV6_TYPE_NO_GATEWAY)
        ok = take_text(body, k.ip6_gateway, p.v6->gateway, ipv6_text);
    return ok;
}

void log_change(int32_t main_type, int64_t sub_type)
{
    op_log_record rec;
    op_log_init(&rec);
    rec.main_type = main_type;
    rec.sub_type = sub_type;
    rec.param_type = PARAM_NETWORK;
    op_log_send(network_reply, &rec);
}

} // namespace

void on_network_change(const char *arg)
{
    // Anything but an object would read as all zeros and wipe the settings.
    json_ptr body(json_parse_or_null(arg));
    if (!json_object_is_type(body.get(), json_type_object))
        return;
    // A mode the daemon does not know would leave the ports unconfigured.
    const int32_t mode = json_int_or_zero(body.get(), "mode");
    if (mode < NETWORK_MODE_MULTI || mode > NETWORK_MODE_BOND_PRIMARY)
        return;
    const int32_t conflict = json_int_or_zero(body.get(), "Conflict");
    const slave_clear_msg slave{json_int_or_zero(body.get(), "slaveClear")};
    bool well_formed = false;
    store_change(PATH_CONFIG_DB, [&] {
        network_record rec;
        read_network(PATH_CONFIG_DB, &rec);
        rec.mode = mode;
        if (mode == NETWORK_MODE_BOND_PRIMARY)
            rec.primaryNet = json_int_or_zero(body.get(), "primaryNet");
        const mode_ports ports = ports_of(rec, mode);
        for (int i = 0; i < ports.count; ++i)
            if (!take_port(body.get(), ports.ports[i]))
                return -1;
        well_formed = true;
        return write_network(PATH_CONFIG_DB, &rec);
    });
    if (!well_formed)
        return;

    daemon_notify(network_reply, MSG_SLAVE_CLEAR, slave);
    config_section_msg section{};
    copy_text(section.section, "network");
    daemon_notify(network_reply, MSG_CONFIG_CHANGED, section);
    log_change(OP_LOG_MAIN_OPERATION, OP_SETTINGS_CHANGED);
    if (conflict == 1)
        log_change(OP_LOG_MAIN_EXCEPTION, OP_ADDRESS_CONFLICT);
    cgi_output(0, "OK");
}

void on_network_restart(const char *)
{
    const network_restart_msg notice{};
    daemon_notify(network_reply, MSG_NETWORK_RESTART, notice);
    cgi_output(0, "OK");
}
