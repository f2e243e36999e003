// The status questions to the core daemon and their replies, byte for
// byte: 32-bit little-endian words, 64-bit channel masks as two words (low
// word first, bit n = channel n), texts NUL-terminated in their fields (a
// reply may fill a field without one).  Every question has no payload; each
// reply is a run of records of one size.
#pragma once

#include <cstddef>
#include <cstdint>

enum status_message : int32_t {
    MSG_SMART_SUPPORT = 3263,  // smart_support_item x 64
    MSG_CAMERA_STATES = 3300,  // camera_state_item each
    MSG_NETIF_LIST = 3301,     // netif_item each
    MSG_NETIF_TRAFFIC = 3302,  // netif_traffic_item each
    MSG_ALARM_STATES = 3305,   // alarm_state_item
    MSG_STORAGE_TOTALS = 3306, // storage_totals_item
};

enum status_reply_type : uint32_t {
    REPLY_SMART_SUPPORT = 8263,
    REPLY_CAMERA_STATES = 8300,
    REPLY_NETIF_LIST = 8301,
    REPLY_NETIF_TRAFFIC = 8302,
    REPLY_ALARM_STATES = 8305,
    REPLY_STORAGE_TOTALS = 8306,
};

// Reply 8306; units are the daemon's.
struct storage_totals_item {
    int32_t total;
    int32_t free;
    int32_t used;
};
static_assert(sizeof(storage_totals_item) == 12);
static_assert(offsetof(storage_totals_item, free) == 4);
static_assert(offsetof(storage_totals_item, used) == 8);

// Reply 8301: one network interface; codes are the daemon's.
struct netif_item {
    char ifname[12];
    int32_t id;
    int32_t state;
    int32_t speedMode;
    int32_t duplex;
    int32_t enable;
    int32_t dhcpEnable;
    char ipAddr[24];
    char MAC[24];
    char primaryDNS[24];
    char secondDNS[24];
    char gateway[24];
    char netmask[24];
    int32_t mtu;
    uint8_t ip6mode;
    char ip6address[67];
    int32_t ip6prefix;
    char ip6gateway[64];
};
static_assert(sizeof(netif_item) == 320);
static_assert(offsetof(netif_item, id) == 12);
static_assert(offsetof(netif_item, state) == 16);
static_assert(offsetof(netif_item, speedMode) == 20);
static_assert(offsetof(netif_item, duplex) == 24);
static_assert(offsetof(netif_item, enable) == 28);
static_assert(offsetof(netif_item, dhcpEnable) == 32);
static_assert(offsetof(netif_item, ipAddr) == 36);
static_assert(offsetof(netif_item, MAC) == 60);
static_assert(offsetof(netif_item, primaryDNS) == 84);
static_assert(offsetof(netif_item, secondDNS) == 108);
static_assert(offsetof(netif_item, gateway) == 132);
static_assert(offsetof(netif_item, netmask) == 156);
static_assert(offsetof(netif_item, mtu) == 180);
static_assert(offsetof(netif_item, ip6mode) == 184);
static_assert(offsetof(netif_item, ip6address) == 185);
static_assert(offsetof(netif_item, ip6prefix) == 252);
static_assert(offsetof(netif_item, ip6gateway) == 256);

// Reply 8302: one interface's traffic; speeds in the daemon's units.
struct netif_traffic_item {
    char ifname[12];
    int32_t rx_speed;
    int32_t tx_speed;
    int32_t id;
};
static_assert(sizeof(netif_traffic_item) == 24);
static_assert(offsetof(netif_traffic_item, rx_speed) == 12);
static_assert(offsetof(netif_traffic_item, tx_speed) == 16);
static_assert(offsetof(netif_traffic_item, id) == 20);

// One stream of a camera_state_item.
struct stream_state {
    int32_t width;
    int32_t height;
    int32_t framerate;
    int32_t bitrate;
    int32_t connection;
};
static_assert(sizeof(stream_state) == 20);
static_assert(offsetof(stream_state, height) == 4);
static_assert(offsetof(stream_state, framerate) == 8);
static_assert(offsetof(stream_state, bitrate) == 12);
static_assert(offsetof(stream_state, connection) == 16);

// Reply 8300: one camera's streams.  Items come for some channels only, in
// ascending channel order.
struct camera_state_item {
    stream_state main;
    stream_state sub;
    int32_t record_on;
    int32_t alarm_on;
    int32_t channel;
    char unused[4];
};
static_assert(sizeof(camera_state_item) == 56);
static_assert(offsetof(camera_state_item, sub) == 20);
static_assert(offsetof(camera_state_item, record_on) == 40);
static_assert(offsetof(camera_state_item, alarm_on) == 44);
static_assert(offsetof(camera_state_item, channel) == 48);
static_assert(offsetof(camera_state_item, unused) == 52);

inline constexpr int CAMERA_ALARM_TERMINALS = 2;
inline constexpr int COUNTED_CHANNELS = 64;

// People counted on one channel.
struct people_count {
    int32_t in;
    int32_t out;
};
static_assert(sizeof(people_count) == 8);

// Reply 8305: the alarm state of every channel and terminal.
struct alarm_state_item {
    uint64_t video_loss;   // channel masks
    uint64_t motion;
    uint32_t alarm_outs;   // bit n = the recorder's alarm output n
    uint32_t alarm_ins;    // bit n = the recorder's alarm input n
    uint64_t entrance;     // channel masks of the smart events
    uint64_t exiting;
    uint64_t advanced_motion;
    uint64_t tampering;
    uint64_t line_crossing;
    uint64_t loitering;
    uint64_t human;
    uint64_t object_left_removed;
    people_count counted[COUNTED_CHANNELS];
    uint64_t camera_in_active[CAMERA_ALARM_TERMINALS]; // channel masks per camera terminal
    uint64_t camera_out_active[CAMERA_ALARM_TERMINALS];
    uint64_t camera_in_type[CAMERA_ALARM_TERMINALS];
    uint64_t camera_out_type[CAMERA_ALARM_TERMINALS];
};
static_assert(sizeof(alarm_state_item) == 664);
static_assert(offsetof(alarm_state_item, motion) == 8);
static_assert(offsetof(alarm_state_item, alarm_outs) == 16);
static_assert(offsetof(alarm_state_item, alarm_ins) == 20);
static_assert(offsetof(alarm_state_item, entrance) == 24);
static_assert(offsetof(alarm_state_item, exiting) == 32);
static_assert(offsetof(alarm_state_item, advanced_motion) == 40);
static_assert(offsetof(alarm_state_item, tampering) == 48);
static_assert(offsetof(alarm_state_item, line_crossing) == 56);
static_assert(offsetof(alarm_state_item, loitering) == 64);
static_assert(offsetof(alarm_state_item, human) == 72);
static_assert(offsetof(alarm_state_item, object_left_removed) == 80);
static_assert(offsetof(alarm_state_item, counted) == 88);
static_assert(offsetof(alarm_state_item, camera_in_active) == 600);
static_assert(offsetof(alarm_state_item, camera_out_active) == 616);
static_assert(offsetof(alarm_state_item, camera_in_type) == 632);
static_assert(offsetof(alarm_state_item, camera_out_type) == 648);

// Reply 8263: one record per channel 0 to 63.
inline constexpr int SMART_SUPPORT_CHANNELS = 64;
struct smart_support_item {
    char unread0[4];
    int32_t support; // 1 = supported
    int32_t type;    // 1 or 2; other values count as 0
    char unread1[32];
};
static_assert(sizeof(smart_support_item) == 44);
static_assert(offsetof(smart_support_item, support) == 4);
static_assert(offsetof(smart_support_item, type) == 8);
static_assert(offsetof(smart_support_item, unread1) == 12);
