/*
 * Reads interface facts through ioctl on a short-lived IPv4 socket, and the default route from the
 * kernel route table, opening and closing each within one call. Every ioctl query first clears an
 * ifreq and names the interface in it. get_interface_info runs six such queries in turn on one
 * socket and then adds the gateway. get_lan_macs uses a fixed text for any LAN port it cannot
 * read.
 */
#include "netif.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "paths.h"
#include "text.h"
#include "unique_fd.h"

static void request_for(ifreq &ifr, const char *ifname)
{
    // Zeroed first so that no earlier query's result remains in the union.
    std::memset(&ifr, 0, sizeof ifr);
    copy_text(ifr.ifr_name, IFNAMSIZ, ifname);
}

int get_interface_mac(const char *ifname, unsigned char mac[6])
{
    unique_fd sock(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock) {
        std::perror("create socket fail\n");
        return -1;
    }
    ifreq ifr;
    request_for(ifr, ifname);
    if (ioctl(sock.get(), SIOCGIFHWADDR, &ifr) < 0)
        return -1;
    // Only the six bytes of an Ethernet address are taken from sa_data.
    std::memcpy(mac, ifr.ifr_hwaddr.sa_data, 6);
    return 0;
}

int net_get_ifaddr(const char *ifname, char address[16])
{
    unique_fd sock(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!sock)
        return -1;
    ifreq ifr;
    request_for(ifr, ifname);
    if (ioctl(sock.get(), SIOCGIFADDR, &ifr) < 0)
        return -1;
    const auto &in = reinterpret_cast<const sockaddr_in &>(ifr.ifr_addr);
    return inet_ntop(AF_INET, &in.sin_addr, address, 16) ? 0 : -1;
}

int get_lan_macs(char eth0[18], char eth1[18])
{
    struct { const char *name; char *text; const char *fallback; } lans[] = {
        {"eth0", eth0, "0A:3F:72:0A:19:C8"},
        {"eth1", eth1, "0A:3F:72:0A:19:C9"},
    };
    for (auto &lan : lans) {
        unsigned char m[6];
        // A port that cannot be read gets its fixed fallback text, so both outputs are always
        // filled and the result is 0.
        if (get_interface_mac(lan.name, m) == 0)
            std::snprintf(lan.text, 18, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
        else
            copy_text(lan.text, 18, lan.fallback);
    }
    return 0;
}

int get_default_gateway(const char *ifname, uint32_t *gateway)
{
    FILE *f = std::fopen(device_path("/proc/net/route").c_str(), "re");
    if (!f) {
        std::perror("fopen");
        return -1;
    }
    char line[256];
    // The first line is the column heading; each later line starts with Iface, Destination and
    // Gateway, the last two in hexadecimal.
    if (std::fgets(line, sizeof line, f)) {  // the heading
        while (std::fgets(line, sizeof line, f)) {
            char name[64];
            unsigned long dest, gw;
            // A Destination of 0 is the default route, and the first such line for ifname wins.
            // Example: a Gateway field 0101A8C0 parses to 0x0101A8C0, whose bytes on a
            // little-endian host are C0 A8 01 01, printed later as 192.168.1.1.
            if (std::sscanf(line, "%63s %lX %lX", name, &dest, &gw) == 3 && dest == 0 &&
                std::strcmp(name, ifname) == 0) {
                *gateway = static_cast<uint32_t>(gw);
                break;
            }
        }
    }
    std::fclose(f);
    // Also 0 when no default route is found; *gateway is then left as it was.
    return 0;
}

static void dotted(char out[24], const sockaddr &sa)
{
    const auto &in = reinterpret_cast<const sockaddr_in &>(sa);
    if (!inet_ntop(AF_INET, &in.sin_addr, out, 24))
        out[0] = '\0';
}

int get_interface_info(const char *ifname, interface_info *info)
{
    if (!ifname || !info)
        return -1;
    unique_fd sock(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!sock)
        return -1;
    std::memset(info, 0, sizeof *info);
    ifreq ifr;
    // Each query refills the shared ifr, so a result must be read before the next query overwrites
    // it.
    auto query = [&](unsigned long request, const char *name) {
        request_for(ifr, ifname);
        if (ioctl(sock.get(), request, &ifr) == 0)
            return true;
        std::perror(name);
        return false;
    };
    if (query(SIOCGIFMTU, "[SIOCGIFMTU] ioctl"))
        info->mtu = ifr.ifr_mtu;
    // The lowest flag bit is IFF_UP.
    if (query(SIOCGIFFLAGS, "[SIOCGIFFLAGS] ioctl"))
        info->up = ifr.ifr_flags & 1;
    if (query(SIOCGIFADDR, "[SIOCGIFADDR] ioctl"))
        dotted(info->address, ifr.ifr_addr);
    if (query(SIOCGIFHWADDR, "[SIOCGIFHWADDR] ioctl")) {
        auto *m = reinterpret_cast<const unsigned char *>(ifr.ifr_hwaddr.sa_data);
        std::snprintf(info->hwaddr, sizeof info->hwaddr, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3],
                      m[4], m[5]);
    }
    if (query(SIOCGIFNETMASK, "[SIOCGIFNETMASK] ioctl"))
        dotted(info->netmask, ifr.ifr_netmask);
    if (query(SIOCGIFBRDADDR, "[SIOCGIFBRDADDR] ioctl"))
        dotted(info->broadcast, ifr.ifr_broadaddr);
    uint32_t gw = 0;
    get_default_gateway(ifname, &gw);
    // The bytes are printed in memory order, which is network order as taken from the table.
    auto *b = reinterpret_cast<const unsigned char *>(&gw);
    std::snprintf(info->gateway, sizeof info->gateway, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    // Returns 0 even when every query failed; those fields stay empty or 0.
    return 0;
}
