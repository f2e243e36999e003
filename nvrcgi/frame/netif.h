// Queries of the device's network interfaces for the status and network pages.
#pragma once

#include <cstdint>

struct interface_info {
    char address[24];    // dotted IPv4
    char hwaddr[24];     // "xx:xx:xx:xx:xx:xx", lower case
    char gateway[24];    // dotted; "0.0.0.0" when there is no default route
    char netmask[24];
    char broadcast[24];
    int32_t up;          // 1 when the interface is up
    int32_t mtu;
};

// 0 with the six bytes of the hardware address, or -1.
int get_interface_mac(const char *ifname, unsigned char mac[6]);
// The IPv4 address of ifname as dotted text; 0, or -1 when the interface
// is missing or has no address (address then untouched).
int net_get_ifaddr(const char *ifname, char address[16]);
// "eth0" and "eth1" hardware addresses as "%02X:..." texts; 0 always.
int get_lan_macs(char eth0[18], char eth1[18]);
// The default gateway of ifname from the route table, in network byte
// order; left as it was when none.  -1 when the table cannot be read.
int get_default_gateway(const char *ifname, uint32_t *gateway);
// Fills info; a failed query leaves its field empty (or 0) and the others
// are still filled.  -1 for a missing argument or no socket.
int get_interface_info(const char *ifname, interface_info *info);
