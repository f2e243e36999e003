/*
 * Answers the recorder's status questions by filling sim_reply payloads with the raw bytes of wire
 * items. Each answer reads the store (cameras, network settings), the host (interfaces, the route
 * table, /proc/net/dev) or the storage area's disk usage, and appends one item per thing it finds.
 * The camera and alarm answers both use motion_now, a pattern driven by the clock, so two
 * questions in the same ten-second slot agree. The traffic answer keeps the previous counters of
 * each interface in a process-wide map under a mutex, so speeds are measured between consecutive
 * questions from any connection. The table at the end maps each message id to its answer.
 */
#include "status_answers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <map>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <netpacket/packet.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "params.h"
#include "paths.h"
#include "records/camera.h"
#include "records/network.h"
#include "storage_answers.h"
#include "text.h"
#include "unique_fd.h"
#include "wire/status.h"

namespace {

constexpr uint64_t GIB = uint64_t{1} << 30;

// The channels in use, from the store.
uint64_t enabled_cameras()
{
    // Bit c of the mask is set when record c of the store has enable set.
    auto cameras = std::make_unique<camera_record[]>(MAX_CHANNELS);
    read_cameras(PATH_CONFIG_DB, cameras.get(), MAX_CHANNELS, nullptr);
    uint64_t mask = 0;
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        if (cameras[c].enable)
            mask |= uint64_t{1} << c;
    }
    return mask;
}

// Each camera's motion comes for ten seconds out of thirty; the channels
// take turns.
uint64_t motion_now(uint64_t cameras)
{
    // The channel-dependent offset spreads the motion out. For example, at slot 100 channels 2, 5,
    // 8 and so on have motion, because 102 % 3 == 0; ten seconds later channels 1, 4, 7 have it.
    const long slot = static_cast<long>(std::time(nullptr) / 10);
    uint64_t motion = 0;
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        if ((cameras >> c & 1) && (slot + c) % 3 == 0)
            motion |= uint64_t{1} << c;
    }
    return motion;
}

template <typename Item>
void append(sim_reply &reply, const Item &item)
{
    // Copies the item's bytes as they lie in memory, padding included, onto the end of the
    // payload.
    const auto *bytes = reinterpret_cast<const uint8_t *>(&item);
    reply.payload.insert(reply.payload.end(), bytes, bytes + sizeof item);
}

void fill_address(char *out, size_t width, const sockaddr *sa)
{
    // An AF_INET address is read as sockaddr_in, and any other family as sockaddr_in6. If
    // inet_ntop fails, the field is left as an empty string.
    const void *addr = sa->sa_family == AF_INET ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(sa)->sin_addr)
                                                : &reinterpret_cast<const sockaddr_in6 *>(sa)->sin6_addr;
    if (!inet_ntop(sa->sa_family, addr, out, static_cast<socklen_t>(width)))
        out[0] = '\0';
}

int prefix_length(const sockaddr *mask)
{
    // Counts the set bits across all 16 bytes of an IPv6 netmask; ffff:ffff:ffff:ffff:: gives 64.
    // Called only for AF_INET6 entries.
    const auto &bytes = reinterpret_cast<const sockaddr_in6 *>(mask)->sin6_addr.s6_addr;
    int bits = 0;
    for (unsigned char b : bytes)
        bits += __builtin_popcount(b);
    return bits;
}

int interface_mtu(const char *name)
{
    unique_fd sock(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq ifr{};
    copy_text(ifr.ifr_name, IFNAMSIZ, name);
    // Returns 0 when the socket cannot be opened or the ioctl fails.
    return sock && ioctl(sock.get(), SIOCGIFMTU, &ifr) == 0 ? ifr.ifr_mtu : 0;
}

// The default gateway of an interface from the kernel's route table.
std::string default_gateway(const char *name)
{
    // "e" opens the file close-on-exec. If the file cannot be opened, the loop does not run and
    // the result is an empty string.
    FILE *routes = std::fopen("/proc/net/route", "re");
    std::string gateway;
    char line[256];
    while (routes && std::fgets(line, sizeof line, routes)) {
        char ifname[64];
        unsigned long dest, gw;
        // The header row fails the hex conversions and is skipped. The first row with destination
        // 0 (the default route) for this interface gives the gateway.
        if (std::sscanf(line, "%63s %lx %lx", ifname, &dest, &gw) == 3 && dest == 0 && std::strcmp(ifname, name) == 0) {
            // The kernel prints the address's raw 32-bit value in hex, so the value read back
            // already has network byte order in memory. For example, "0101A8C0" on a little-endian
            // host gives 192.168.1.1.
            in_addr a{static_cast<in_addr_t>(gw)};
            gateway = inet_ntoa(a);
            break;
        }
    }
    if (routes)
        std::fclose(routes);
    return gateway;
}

} // namespace

void answer_camera_states(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    // The motion mask is taken from the same enabled mask, so only enabled channels can show an
    // alarm.
    const uint64_t cameras = enabled_cameras();
    const uint64_t motion = motion_now(cameras);
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        if (!(cameras >> c & 1))
            continue;
        camera_state_item item{};
        // The values follow the header: width, height, frame rate, a bit rate figure and one
        // connection for each stream.
        item.main = {1920, 1080, 25, 4096, 1};
        item.sub = {704, 576, 15, 512, 1};
        item.record_on = 1;
        // alarm_on is 1 exactly while the channel's motion bit is set.
        item.alarm_on = static_cast<int32_t>(motion >> c & 1);
        item.channel = c;
        append(reply, item);
    }
    // A recorder without cameras still answers, with one item no channel has.
    if (reply.payload.empty()) {
        camera_state_item none{};
        none.channel = -1;
        append(reply, none);
    }
    replies->push_back(std::move(reply));
}

void answer_netif_list(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    network_record stored;
    read_network(PATH_CONFIG_DB, &stored);
    ifaddrs *all = nullptr;
    std::map<std::string, netif_item> items;
    // getifaddrs lists one entry per address of each interface. The std::map gathers them into one
    // item per name and sends the items sorted by name. If getifaddrs fails, the reply has an
    // empty payload.
    if (getifaddrs(&all) == 0) {
        for (const ifaddrs *a = all; a; a = a->ifa_next) {
            if (!a->ifa_addr)
                continue;
            // operator[] creates a zeroed item the first time a name appears; the empty ifname
            // then marks it as not yet filled.
            netif_item &n = items[a->ifa_name];
            if (!n.ifname[0]) {
                copy_text(n.ifname, a->ifa_name);
                n.id = static_cast<int32_t>(if_nametoindex(a->ifa_name));
                n.state = a->ifa_flags & IFF_RUNNING ? 1 : 0;
                n.speedMode = 2;
                n.duplex = 1;
                n.enable = a->ifa_flags & IFF_UP ? 1 : 0;
                n.mtu = interface_mtu(a->ifa_name);
                copy_text(n.gateway, default_gateway(a->ifa_name));
                // The store's eth0 DNS servers are reported for every interface.
                copy_text(n.primaryDNS, field_text(stored.eth0.dns1));
                copy_text(n.secondDNS, field_text(stored.eth0.dns2));
            }
            const int family = a->ifa_addr->sa_family;
            // Only the first IPv4 and the first IPv6 address of an interface are kept; later ones
            // are skipped because their field is already filled.
            if (family == AF_INET && !n.ipAddr[0]) {
                fill_address(n.ipAddr, sizeof n.ipAddr, a->ifa_addr);
                fill_address(n.netmask, sizeof n.netmask, a->ifa_netmask);
            } else if (family == AF_INET6 && !n.ip6address[0]) {
                fill_address(n.ip6address, sizeof n.ip6address, a->ifa_addr);
                n.ip6prefix = prefix_length(a->ifa_netmask);
                n.ip6mode = 2;
            } else if (family == AF_PACKET) {
                const auto *ll = reinterpret_cast<const sockaddr_ll *>(a->ifa_addr);
                if (ll->sll_halen == 6)
                    std::snprintf(n.MAC, sizeof n.MAC, "%02x:%02x:%02x:%02x:%02x:%02x", ll->sll_addr[0],
                                  ll->sll_addr[1], ll->sll_addr[2], ll->sll_addr[3], ll->sll_addr[4], ll->sll_addr[5]);
            }
        }
        freeifaddrs(all);
    }
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    // Items are appended in the map's name order.
    for (const auto &[name, item] : items)
        append(reply, item);
    replies->push_back(std::move(reply));
}

namespace {

struct traffic_sample {
    uint64_t rx_bytes;
    uint64_t tx_bytes;
    std::chrono::steady_clock::time_point when;
};

// The previous question's counters, shared by all connections.
struct traffic_memory {
    // The lock is held for a whole answer, so two connections never mix their reads and updates of
    // the map.
    std::mutex lock;
    std::map<std::string, traffic_sample> last;
};

traffic_memory &traffic()
{
    // A function-local static is created on first use, and that creation is thread-safe.
    static traffic_memory m;
    return m;
}

int32_t kbit_per_second(uint64_t bytes, std::chrono::steady_clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // Bytes become kilobits per second, capped at 2e9 so the cast to int32_t stays in range; zero
    // elapsed time gives 0. For example, 1250000 bytes over 2 s gives 8*1250000/1000/2 = 5000.
    return seconds > 0 ? static_cast<int32_t>(std::min(8.0 * static_cast<double>(bytes) / 1000.0 / seconds, 2e9)) : 0;
}

} // namespace

void answer_netif_traffic(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    FILE *dev = std::fopen("/proc/net/dev", "re");
    char line[512];
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> hold(traffic().lock);
    // Header rows, which have no colon or not nine numbers after it, are skipped.
    while (dev && std::fgets(line, sizeof line, dev)) {
        char *colon = std::strchr(line, ':');
        traffic_sample s{0, 0, now};
        unsigned long long rx, tx, skip;
        // After the colon come the eight receive fields, then the transmit bytes; the first and
        // ninth numbers are the byte counters.
        if (!colon || std::sscanf(colon + 1, "%llu %llu %llu %llu %llu %llu %llu %llu %llu", &rx, &skip, &skip, &skip,
                                  &skip, &skip, &skip, &skip, &tx) != 9)
            continue;
        *colon = '\0';
        // The interface name is the text before the colon, without its leading spaces.
        const std::string name = std::string(line).substr(std::string(line).find_first_not_of(' '));
        s.rx_bytes = rx;
        s.tx_bytes = tx;
        netif_traffic_item item{};
        copy_text(item.ifname, name);
        item.id = static_cast<int32_t>(if_nametoindex(name.c_str()));
        // An interface seen for the first time has no previous sample, so both speeds stay 0 from
        // the zeroed item.
        auto last = traffic().last.find(name);
        if (last != traffic().last.end()) {
            item.rx_speed = kbit_per_second(s.rx_bytes - last->second.rx_bytes, now - last->second.when);
            item.tx_speed = kbit_per_second(s.tx_bytes - last->second.tx_bytes, now - last->second.when);
        }
        // The new sample replaces the old one, so the next question measures from this moment.
        traffic().last[name] = s;
        append(reply, item);
    }
    if (dev)
        std::fclose(dev);
    replies->push_back(std::move(reply));
}

void answer_alarm_states(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    // Only the motion mask is filled; every other field of the state stays zero.
    alarm_state_item state{};
    state.motion = motion_now(enabled_cameras());
    replies->push_back(record_reply(id, state));
}

void answer_storage_totals(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    uint64_t total, used;
    local_disk_usage(&total, &used);
    // Each figure is divided down to whole GiB on its own. With both local disks present, total is
    // 6001185964032 bytes and used is 1510 GiB, which gives 5589 total, 4079 free and 1510 used.
    const storage_totals_item totals{static_cast<int32_t>(total / GIB), static_cast<int32_t>((total - used) / GIB),
                                     static_cast<int32_t>(used / GIB)};
    replies->push_back(record_reply(id, totals));
}

void answer_smart_support(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    const uint64_t cameras = enabled_cameras();
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    // Exactly SMART_SUPPORT_CHANNELS items are sent, enabled or not. Support and type are both 1
    // for an enabled channel and both 0 otherwise.
    for (int c = 0; c < SMART_SUPPORT_CHANNELS; ++c) {
        smart_support_item item{};
        item.support = static_cast<int32_t>(cameras >> c & 1);
        item.type = item.support;
        append(reply, item);
    }
    replies->push_back(std::move(reply));
}

// Message id to answer for this area; the plan looks the id up here.
static const recorder_answer answers[] = {
    {3300, answer_camera_states},   {3301, answer_netif_list},     {3302, answer_netif_traffic},
    {3305, answer_alarm_states},    {3306, answer_storage_totals}, {3263, answer_smart_support},
};
const std::span<const recorder_answer> status_recorder_answers = answers;
