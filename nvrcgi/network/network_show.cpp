// Showing the network settings: the addressing of one mode, the stored mode,
// and the factory MAC address.
#include "network.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "ipv6_query.h"
#include "json_util.h"
#include "json_write.h"
#include "netif.h"
#include "network_ports.h"
#include "output.h"
#include "paths.h"
#include "request_env.h"

namespace {

// A stored IPv6 setting is shown as stored when its type says so; otherwise
// the browser sees what the kernel has on the interface.
bool stored_ipv6_valid(int32_t type, const ipv6_settings &v6)
{
    // Type 0 always shows the stored values, and type 1 does so only when both the address and the
    // prefix are non-empty. Any other type falls back to the kernel. For example, type 1 with an
    // empty prefix returns false, so add_ipv6 asks the interface instead.
    return type == 0 || (type == 1 && v6.addr[0] != '\0' && v6.prefix[0] != '\0');
}

// Each member name comes from p.keys, so the same code writes every port under that port's own
// names.
void add_ipv4_head(json_object *obj, const port_view &p)
{
    json_add_int(obj, p.keys->enable, p.v4->enable);
    json_add_int(obj, p.keys->type, p.v4->type);
    json_add_text(obj, p.keys->ip, p.v4->ip);
    json_add_text(obj, p.keys->netmask, p.v4->netmask);
    json_add_text(obj, p.keys->gateway, p.v4->gateway);
}

void add_ipv4_tail(json_object *obj, const port_view &p)
{
    json_add_text(obj, p.keys->dns1, p.v4->dns1);
    json_add_text(obj, p.keys->dns2, p.v4->dns2);
    json_add_int(obj, p.keys->mtu, p.v4->mtu);
}

// The kernel's values stand in for an invalid stored setting; whatever the
// kernel cannot tell is left out of the answer.
void add_ipv6(json_object *obj, const port_view &p)
{
    // The type is always written, even when the addresses below come from the kernel rather than
    // the store.
    json_add_int(obj, p.keys->ip6_type, *p.v6_type);
    if (stored_ipv6_valid(*p.v6_type, *p.v6)) {
        json_add_text(obj, p.keys->ip6_addr, p.v6->addr);
        json_add_text(obj, p.keys->ip6_prefix, p.v6->prefix);
        json_add_text(obj, p.keys->ip6_gateway, p.v6->gateway);
        return;
    }
    char addr[IPV6_ADDR_TEXT] = "", prefix[IPV6_PREFIX_TEXT] = "", gateway[IPV6_ADDR_TEXT] = "";
    // The kernel is queried with 1 only for type 1 and with 0 for every other type. If the query
    // fails, the address and prefix keys are left out rather than sent empty.
    if (net_get_ipv6_ifaddr(*p.v6_type == 1 ? 1 : 0, p.ifname, addr, prefix) == 0) {
        json_add_text(obj, p.keys->ip6_addr, addr);
        json_add_text(obj, p.keys->ip6_prefix, prefix);
    }
    // The gateway is asked with 0 first and with 1 only when that fails. If both fail, the gateway
    // key is omitted.
    if (net_get_ipv6_gateway2(0, p.ifname, gateway) == 0 || net_get_ipv6_gateway2(1, p.ifname, gateway) == 0)
        json_add_text(obj, p.keys->ip6_gateway, gateway);
}

} // namespace

void on_network_show(const char *arg)
{
    // A negative argument never reads the store. When the digits after '-' parse, the answer is
    // "null"; when they do not, nothing is printed.
    if (arg && arg[0] == '-') {
        int32_t magnitude;
        if (parse_whole_number(arg + 1, 0, INT32_MAX, &magnitude) == 0)
            cgi_output(1, "null");
        return;
    }
    int32_t mode;
    // A mode outside NETWORK_MODE_MULTI to NETWORK_MODE_BOND_PRIMARY gets no answer. The requested
    // mode only picks the ports; the "mode" written below is the stored one, and the two may
    // differ.
    if (parse_whole_number(arg, NETWORK_MODE_MULTI, NETWORK_MODE_BOND_PRIMARY, &mode) != 0)
        return;
    network_record rec;
    read_network(PATH_CONFIG_DB, &rec);
    // Each row has room for a colon-separated MAC text and its NUL. In multi mode, port i takes
    // row i, so only two ports have a row.
    char macs[2][18];
    get_lan_macs(macs[0], macs[1]);

    json_ptr answer(json_object_new_object());
    json_object *obj = answer.get();
    json_add_int(obj, "mode", rec.mode);
    json_add_text(obj, "hostName", rec.hostName);
    const mode_ports ports = ports_of(rec, mode);
    // The bond modes show a single port view with the first MAC, and "primaryNet" appears only
    // here. In this branch the MAC comes before the IPv6 keys, whereas the multi branch writes it
    // after them.
    if (mode != NETWORK_MODE_MULTI) {
        const port_view &bond = ports.ports[0];
        json_add_int(obj, "primaryNet", rec.primaryNet);
        add_ipv4_head(obj, bond);
        json_add_text(obj, bond.keys->mac, macs[0]);
        add_ipv4_tail(obj, bond);
        add_ipv6(obj, bond);
    } else {
        for (int i = 0; i < ports.count; ++i) {
            const port_view &p = ports.ports[i];
            add_ipv4_head(obj, p);
            add_ipv6(obj, p);
            json_add_text(obj, p.keys->mac, macs[i]);
            add_ipv4_tail(obj, p);
        }
    }
    print_json(1, obj);
}

void on_network_mode(const char *)
{
    char text[16];
    // Sixteen bytes hold any int32_t in decimal with its sign and NUL.
    std::snprintf(text, sizeof text, "%d", read_network_mode(PATH_CONFIG_DB));
    cgi_output(0, text);
}

void on_factory_mac(const char *)
{
    mac_conf_record conf;
    read_mac_conf(PATH_CONFIG_DB, &conf);
    // Pairs of digits joined by ':'; nothing trails a last lone digit.
    const std::string_view stored = field_text(conf.mac0);
    std::string mac;
    // A colon follows every second character, but only when an alphanumeric character comes next.
    // For example, "001122334455" becomes "00:11:22:33:44:55", and "00112" becomes "00:11:2".
    for (size_t i = 0; i < stored.size(); ++i) {
        mac += stored[i];
        if (i % 2 == 1 && i + 1 < stored.size() && std::isalnum(static_cast<unsigned char>(stored[i + 1])))
            mac += ':';
    }
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "mac0", mac);
    print_json(1, answer.get());
}
