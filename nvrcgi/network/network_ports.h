// The browser's view of the network record: one set of JSON keys per port
// position and, per mode, which blocks of the record those keys address.
// The bonded interface and eth0 share the first set of keys; eth1 has its
// own.
#pragma once

#include <cstdint>

#include "records/network.h"

struct port_keys {
    const char *enable;
    const char *type;
    const char *ip;
    const char *netmask;
    const char *gateway;
    const char *dns1;
    const char *dns2;
    const char *mtu;
    const char *ip6_type;
    const char *ip6_addr;
    const char *ip6_prefix;
    const char *ip6_gateway;
    const char *mac;
};

inline constexpr port_keys FIRST_PORT_KEYS{
    "enableNetwork1", "networkType", "ipAddr", "netmask",   "gateway",    "DNS1",   "DNS2",
    "mtu",            "ip6networkType", "ip6Addr", "ip6netmask", "ip6gateway", "macAddr",
};
inline constexpr port_keys SECOND_PORT_KEYS{
    "enableNetwork2",  "networkType2", "ipAddr2",     "netmask2",    "gateway2", "DNS12", "DNS22",
    "mtu2",            "ip6networkType2", "ip6Addr2", "ip6netmask2", "ip6gateway2", "macAddr2",
};

// One interface's blocks of a record, with its keys.
struct port_view {
    const char *ifname;
    const port_keys *keys;
    ipv4_settings *v4;
    ipv6_settings *v6;
    int32_t *v6_type;
};

// The interfaces a mode addresses: bond0 for the bonded modes (count 1),
// eth0 and eth1 for multi-address mode (count 2).
struct mode_ports {
    port_view ports[2];
    int count;
};

inline mode_ports ports_of(network_record &rec, int32_t mode)
{
    if (mode != NETWORK_MODE_MULTI)
        return {{{"bond0", &FIRST_PORT_KEYS, &rec.bond, &rec.bond_ip6, &rec.bond_ip6_type}}, 1};
    return {{{"eth0", &FIRST_PORT_KEYS, &rec.eth0, &rec.eth0_ip6, &rec.eth0_ip6_type},
             {"eth1", &SECOND_PORT_KEYS, &rec.eth1, &rec.eth1_ip6, &rec.eth1_ip6_type}},
            2};
}
