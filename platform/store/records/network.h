// The recorder's network settings: the one row of table "network".  The two
// Ethernet ports run as separately addressed interfaces or bonded into one;
// the record keeps the addressing of both ways side by side, so switching
// the mode back finds the other way's settings as they were.  The core
// daemon reads the record and applies it; the web side only stores it.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

// How the ports run (`mode`).
inline constexpr int32_t NETWORK_MODE_MULTI = 0;          // eth0 and eth1 each addressed
inline constexpr int32_t NETWORK_MODE_BOND = 1;           // bonded into bond0
inline constexpr int32_t NETWORK_MODE_BOND_PRIMARY = 2;   // bonded, one port preferred

// The IPv4 addressing of one interface.  Texts are dotted addresses.
struct ipv4_settings {
    int32_t enable;
    int32_t type; // addressing type, interpreted by the core daemon
    char ip[16];
    char netmask[16];
    char gateway[16];
    char dns1[16];
    char dns2[16];
    int32_t mtu;
};
static_assert(sizeof(ipv4_settings) == 92);
static_assert(offsetof(ipv4_settings, enable) == 0);
static_assert(offsetof(ipv4_settings, type) == 4);
static_assert(offsetof(ipv4_settings, ip) == 8);
static_assert(offsetof(ipv4_settings, netmask) == 24);
static_assert(offsetof(ipv4_settings, gateway) == 40);
static_assert(offsetof(ipv4_settings, dns1) == 56);
static_assert(offsetof(ipv4_settings, dns2) == 72);
static_assert(offsetof(ipv4_settings, mtu) == 88);

// The IPv6 addressing of one interface; prefix is the prefix length as text.
struct ipv6_settings {
    char addr[64];
    char prefix[16];
    char gateway[64];
};
static_assert(sizeof(ipv6_settings) == 144);
static_assert(offsetof(ipv6_settings, prefix) == 64);
static_assert(offsetof(ipv6_settings, gateway) == 80);

// IPv6 addressing types: 0 and 1 keep an address of their own, 2 takes
// what the network hands out and keeps no gateway.
inline constexpr int32_t IPV6_TYPE_NO_GATEWAY = 2;

struct network_record {
    int32_t mode; // NETWORK_MODE_*
    char hostName[128];
    int32_t primaryNet; // the preferred port in mode 2
    ipv4_settings bond;
    ipv4_settings eth0;
    ipv4_settings eth1;
    ipv6_settings eth0_ip6;
    ipv6_settings eth1_ip6;
    int32_t eth0_ip6_type;
    int32_t eth1_ip6_type;
    ipv6_settings bond_ip6;
    int32_t bond_ip6_type;
    char reserved[40];
};
static_assert(sizeof(network_record) == 896);
static_assert(offsetof(network_record, mode) == 0);
static_assert(offsetof(network_record, hostName) == 4);
static_assert(offsetof(network_record, primaryNet) == 132);
static_assert(offsetof(network_record, bond) == 136);
static_assert(offsetof(network_record, eth0) == 228);
static_assert(offsetof(network_record, eth1) == 320);
static_assert(offsetof(network_record, eth0_ip6) == 412);
static_assert(offsetof(network_record, eth1_ip6) == 556);
static_assert(offsetof(network_record, eth0_ip6_type) == 700);
static_assert(offsetof(network_record, eth1_ip6_type) == 704);
static_assert(offsetof(network_record, bond_ip6) == 708);
static_assert(offsetof(network_record, bond_ip6_type) == 852);
static_assert(offsetof(network_record, reserved) == 856);

inline constexpr Field ipv4_settings_fields[] = {
    STORE_FIELD(ipv4_settings, enable),  STORE_FIELD(ipv4_settings, type), STORE_FIELD(ipv4_settings, ip),
    STORE_FIELD(ipv4_settings, netmask), STORE_FIELD(ipv4_settings, gateway), STORE_FIELD(ipv4_settings, dns1),
    STORE_FIELD(ipv4_settings, dns2),    STORE_FIELD(ipv4_settings, mtu),
};
inline constexpr RecordLayout ipv4_settings_layout{sizeof(ipv4_settings), ipv4_settings_fields};

inline constexpr Field ipv6_settings_fields[] = {
    STORE_FIELD(ipv6_settings, addr),
    STORE_FIELD(ipv6_settings, prefix),
    STORE_FIELD(ipv6_settings, gateway),
};
inline constexpr RecordLayout ipv6_settings_layout{sizeof(ipv6_settings), ipv6_settings_fields};

inline constexpr Field network_fields[] = {
    STORE_FIELD(network_record, mode),
    STORE_FIELD(network_record, hostName),
    STORE_FIELD(network_record, primaryNet),
    STORE_FIELD(network_record, bond, 0, &ipv4_settings_layout),
    STORE_FIELD(network_record, eth0, 0, &ipv4_settings_layout),
    STORE_FIELD(network_record, eth1, 0, &ipv4_settings_layout),
    STORE_FIELD(network_record, eth0_ip6, 0, &ipv6_settings_layout),
    STORE_FIELD(network_record, eth1_ip6, 0, &ipv6_settings_layout),
    STORE_FIELD(network_record, eth0_ip6_type),
    STORE_FIELD(network_record, eth1_ip6_type),
    STORE_FIELD(network_record, bond_ip6, 0, &ipv6_settings_layout),
    STORE_FIELD(network_record, bond_ip6_type),
};
inline constexpr RecordLayout network_layout{sizeof(network_record), network_fields};
inline constexpr RecordKind network_kind{"network", &network_layout, "id", 1};
static_assert(store_kind_valid(network_kind) && store_key_index(network_kind) < 0);

inline int read_network(std::string_view path, network_record *out)
{
    return store_read(path, network_kind, 0, out);
}

inline int write_network(std::string_view path, const network_record *record)
{
    return store_write(path, network_kind, 0, record);
}

// The stored mode, or -1 when the store gives nothing.
inline int read_network_mode(std::string_view path)
{
    network_record record;
    return read_network(path, &record) == 0 ? record.mode : -1;
}

// The factory MAC address of the device as hexadecimal digits without
// separators: the one row of table "mac_conf", set when the device is made.
struct mac_conf_record {
    char mac0[32];
};
static_assert(sizeof(mac_conf_record) == 32);
static_assert(offsetof(mac_conf_record, mac0) == 0);

inline constexpr Field mac_conf_fields[] = {STORE_FIELD(mac_conf_record, mac0)};
inline constexpr RecordLayout mac_conf_layout{sizeof(mac_conf_record), mac_conf_fields};
inline constexpr RecordKind mac_conf_kind{"mac_conf", &mac_conf_layout, "id", 1};
static_assert(store_kind_valid(mac_conf_kind) && store_key_index(mac_conf_kind) < 0);

inline int read_mac_conf(std::string_view path, mac_conf_record *out)
{
    return store_read(path, mac_conf_kind, 0, out);
}

inline int write_mac_conf(std::string_view path, const mac_conf_record *record)
{
    return store_write(path, mac_conf_kind, 0, record);
}
