// What the kernel has configured for IPv6 on an interface: its address with
// the prefix length, and its gateway.  Read from the kernel's address and
// route tables ("/proc/net/if_inet6", "/proc/net/ipv6_route").
#pragma once

#include <cstddef>

inline constexpr size_t IPV6_ADDR_TEXT = 64;
inline constexpr size_t IPV6_PREFIX_TEXT = 16;

// The first address of ifname in compressed text form, and its prefix
// length as decimal text.  global_only 1 takes routable (global scope)
// addresses only; 0 also takes the link-local address when there is no
// routable one.  0, or -1 when there is none or the table cannot be read.
int net_get_ipv6_ifaddr(int global_only, const char *ifname, char addr[IPV6_ADDR_TEXT],
                        char prefix[IPV6_PREFIX_TEXT]);

// The IPv6 gateway of ifname.  selector 0: the next hop of its default route;
// 1: the next hop of any of its routes.  0, or -1 when there is none or the
// table cannot be read.
int net_get_ipv6_gateway2(int selector, const char *ifname, char gateway[IPV6_ADDR_TEXT]);

// Whether the recorder has IPv6: 1 when the kernel's address table lists an
// address of any interface but the loopback "lo", else 0 (also when the
// table cannot be read).
int net_is_haveipv6();
