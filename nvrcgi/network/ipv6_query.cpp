/*
 * Answers IPv6 questions by scanning the kernel's address and route tables line by line on each
 * call, keeping nothing between calls. Lines are split with sscanf, and their 32-digit hex
 * addresses are turned into in6_addr and then back into compressed text with inet_ntop. Each
 * lookup stops at its first match, so the order of the table decides which address or route is
 * reported.
 */
#include "ipv6_query.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>

#include "paths.h"

namespace {

// Address scopes of the kernel's address table.
constexpr unsigned SCOPE_GLOBAL = 0x00;
constexpr unsigned SCOPE_LINK = 0x20;

// The kernel's tables spell addresses as 32 hex digits without separators.
bool parse_hex_address(const char *hex, in6_addr *out)
{
    if (std::strlen(hex) != 32)
        return false;
    // Digits 2i and 2i+1 make byte i, so a line starting "fe80" gives bytes 0xfe and 0x80.
    for (int i = 0; i < 16; ++i) {
        unsigned byte;
        if (std::sscanf(hex + 2 * i, "%2x", &byte) != 1)
            return false;
        out->s6_addr[i] = static_cast<unsigned char>(byte);
    }
    return true;
}

bool address_text(const in6_addr &addr, char out[IPV6_ADDR_TEXT])
{
    // Compressed text needs at most 46 bytes, so the 64-byte buffer fits any address.
    return inet_ntop(AF_INET6, &addr, out, IPV6_ADDR_TEXT) != nullptr;
}

struct file_close {
    void operator()(FILE *f) const { std::fclose(f); }
};
using table_file = std::unique_ptr<FILE, file_close>;

table_file open_table(const char *fixed)
{
    // The 'e' in the mode is a glibc extension that opens the file close-on-exec; the file is
    // closed when the table_file leaves scope, on every return path.
    return table_file(std::fopen(device_path(fixed).c_str(), "re"));
}

// One line of the address table: address, interface index, prefix length,
// scope, flags, interface name.
struct address_line {
    in6_addr addr;
    unsigned plen;
    unsigned scope;
    char name[32];
};

bool parse_address_line(const char *line, address_line *out)
{
    char hex[40];
    unsigned index, flags;
    // All six fields must parse, with the widths keeping within hex and name; the index and flags
    // are read and then dropped.
    return std::sscanf(line, "%39s %x %x %x %x %31s", hex, &index, &out->plen, &out->scope, &flags, out->name) == 6 &&
           parse_hex_address(hex, &out->addr);
}

} // namespace

int net_get_ipv6_ifaddr(int global_only, const char *ifname, char addr[IPV6_ADDR_TEXT],
                        char prefix[IPV6_PREFIX_TEXT])
{
    table_file table = open_table("/proc/net/if_inet6");
    if (!ifname || !table)
        return -1;
    bool have_link_local = false;
    in6_addr link_local{};
    unsigned link_local_prefix = 0;
    char line[256];
    while (std::fgets(line, sizeof line, table.get())) {
        address_line a;
        if (!parse_address_line(line, &a) || std::strcmp(a.name, ifname) != 0)
            continue;
        // The first global line ends the scan at once; link-local lines before it are only
        // remembered, and only the first of them.
        if (a.scope == SCOPE_GLOBAL) {
            std::snprintf(prefix, IPV6_PREFIX_TEXT, "%u", a.plen);
            return address_text(a.addr, addr) ? 0 : -1;
        }
        if (a.scope == SCOPE_LINK && !have_link_local) {
            have_link_local = true;
            link_local = a.addr;
            link_local_prefix = a.plen;
        }
    }
    // For an interface listing only fe80::/64, global_only 1 gives -1, while 0 gives that address
    // with the prefix "64".
    if (global_only || !have_link_local)
        return -1;
    std::snprintf(prefix, IPV6_PREFIX_TEXT, "%u", link_local_prefix);
    return address_text(link_local, addr) ? 0 : -1;
}

int net_get_ipv6_gateway2(int selector, const char *ifname, char gateway[IPV6_ADDR_TEXT])
{
    table_file table = open_table("/proc/net/ipv6_route");
    if (!ifname || !table)
        return -1;
    char line[512];
    while (std::fgets(line, sizeof line, table.get())) {
        char dest[40], src[40], hop[40], name[32];
        unsigned dest_len, src_len, metric, refs, use, flags;
        in6_addr next_hop;
        if (std::sscanf(line, "%39s %x %39s %x %39s %x %x %x %x %31s", dest, &dest_len, src, &src_len, hop, &metric,
                        &refs, &use, &flags, name) != 10 ||
            std::strcmp(name, ifname) != 0 || !parse_hex_address(hop, &next_hop) ||
            IN6_IS_ADDR_UNSPECIFIED(&next_hop))
            continue;
        // Default means a destination length of 0 and 32 leading '0' digits, that is ::/0; any
        // selector other than 0 takes the first route with a nonzero next hop.
        const bool is_default = dest_len == 0 && std::strspn(dest, "0") == 32;
        if (selector == 0 && !is_default)
            continue;
        return address_text(next_hop, gateway) ? 0 : -1;
    }
    return -1;
}

int net_is_haveipv6()
{
    table_file table = open_table("/proc/net/if_inet6");
    if (!table)
        return 0;
    char line[256];
    address_line a;
    // Scope is not checked, so a link-local address on its own already counts as having IPv6.
    while (std::fgets(line, sizeof line, table.get()))
        if (parse_address_line(line, &a) && std::strcmp(a.name, "lo") != 0)
            return 1;
    return 0;
}
