// The storage messages to the core daemon and their replies, byte for
// byte: 32-bit little-endian words, texts NUL-terminated in their fields (a
// reply may fill a field without one).  Requests are zeroed before they are
// filled.
#pragma once

#include <cstddef>
#include <cstdint>

enum storage_message : int32_t {
    MSG_RAID_CREATE = 3420,       // raid_request, waited: status word
    MSG_RAID_DELETE = 3421,       // raid_request, waited: status word
    MSG_HOT_SPARE_SET = 3423,     // disk_port_msg, waited: status word
    MSG_HOT_SPARE_CLEAR = 3424,   // disk_port_msg, waited: status word
    MSG_RAID_REBUILD = 3425,      // raid_rebuild_msg, waited: status word
    MSG_ESATA_MODE = 3431,        // one zero word, waited: esata_mode
    MSG_DISK_LIST = 3433,         // no payload, waited: disk_item each
    MSG_DISK_FORMAT = 3434,       // disk_port_msg, waited: format result word
    MSG_DISK_PROPERTY = 3435,     // disk_property_msg
    MSG_DISK_SELF_CHECK = 3403,   // disk_port_msg, waited: self_check_item
    MSG_NETWORK_DISK_EDIT = 3439, // disk_port_msg, waited: status word
    MSG_SHARE_SEARCH = 3440,      // share_search_request, waited: share_path_item each
    MSG_ESATA_MODE_SET = 3475,    // esata_mode, waited: a word, not read
    MSG_DISK_REMOVE = 3496,       // disk_port_msg, waited: status word
    MSG_NETWORK_DISK_ADD = 3507,  // network_disk_list, waited: status word
    MSG_NETWORK_DISK_DELETE = 3508, // network_disk_list, waited: status word
};

// The reply types of storage questions.
enum storage_reply_type : uint32_t {
    REPLY_FORMAT_RESULT_3402 = 8402, // int32 format result, printed as 8434
    REPLY_SELF_CHECK = 8403,        // self_check_item
    REPLY_RAID_CREATE = 8420,       // int32 status, 0 done
    REPLY_RAID_DELETE = 8421,       // int32 status
    REPLY_HOT_SPARE_SET = 8423,     // int32 status
    REPLY_HOT_SPARE_CLEAR = 8424,   // int32 status
    REPLY_RAID_REBUILD = 8425,      // int32 status
    REPLY_ESATA_MODE = 8431,        // esata_mode
    REPLY_DISK_LIST = 8433,         // disk_item each
    REPLY_FORMAT_RESULT = 8434,     // int32 format result
    REPLY_NETWORK_DISK_EDIT = 8439, // int32 status
    REPLY_SHARE_LIST = 8440,        // share_path_item each
    REPLY_ESATA_MODE_SET = 8475,    // int32, not read
    REPLY_DISK_REMOVE = 8496,       // int32 status
    REPLY_NETWORK_DISK_ADD = 8507,  // int32 status
    REPLY_NETWORK_DISK_DELETE = 8508, // int32 status
};

// Disk ports as the daemon numbers them: 1 to 33 in the disk list.
inline constexpr int32_t FIRST_DISK_PORT = 1;
inline constexpr int32_t LAST_DISK_PORT = 33;
inline constexpr int RAID_MEMBERS = 16;

struct disk_port_msg {
    int32_t port;
};
static_assert(sizeof(disk_port_msg) == 4);

struct disk_property_msg {
    int32_t port;
    int32_t property;
    int32_t zero[2];
};
static_assert(sizeof(disk_property_msg) == 16);
static_assert(offsetof(disk_property_msg, property) == 4);
static_assert(offsetof(disk_property_msg, zero) == 8);

// A RAID volume to build or, with only the id set, to delete.
struct raid_request {
    int32_t id;
    int32_t enable;
    int32_t level;
    int32_t zero0[2];
    int32_t sata_cnt;
    int32_t members[RAID_MEMBERS]; // SATA port numbers, ascending
    int32_t zero1[4];
};
static_assert(sizeof(raid_request) == 104);
static_assert(offsetof(raid_request, enable) == 4);
static_assert(offsetof(raid_request, level) == 8);
static_assert(offsetof(raid_request, zero0) == 12);
static_assert(offsetof(raid_request, sata_cnt) == 20);
static_assert(offsetof(raid_request, members) == 24);
static_assert(offsetof(raid_request, zero1) == 88);

// RAID volumes are numbered 10 to 15 when built (16 is accepted on delete);
// their members are SATA ports 1 to 15.
inline constexpr int32_t FIRST_RAID_ID = 10;
inline constexpr int32_t LAST_RAID_ID = 15;
inline constexpr int32_t LAST_RAID_DELETE_ID = 16;

// A member disk to take into a RAID volume.
struct raid_rebuild_msg {
    int32_t disk_port;
    int32_t raid_port;
};
static_assert(sizeof(raid_rebuild_msg) == 8);
static_assert(offsetof(raid_rebuild_msg, raid_port) == 4);

inline constexpr int MAX_NETWORK_DISKS = 33;

struct network_disk_list {
    int32_t count;
    int32_t ports[MAX_NETWORK_DISKS];
};
static_assert(sizeof(network_disk_list) == 136);
static_assert(offsetof(network_disk_list, ports) == 4);

// One disk of reply 8433.
struct disk_item {
    int32_t port_id; // 1 to 33; also the RAID volume's id
    char vendor[64];
    char address[64];    // network disks
    char directory[128]; // network disks
    int32_t state;
    char unread0[4];
    uint64_t total_size; // bytes
    uint64_t used_size;
    uint64_t free_size;
    int32_t type; // 3 network disk, 4 RAID volume
    int32_t group;
    int32_t property;
    char unread1[4];
    int32_t raid_level;
    int32_t raid_state;
    int32_t raid_progress;
    int32_t member_count;
    int32_t members[RAID_MEMBERS]; // member port numbers, 0 = none
};
static_assert(sizeof(disk_item) == 392);
static_assert(offsetof(disk_item, vendor) == 4);
static_assert(offsetof(disk_item, address) == 68);
static_assert(offsetof(disk_item, directory) == 132);
static_assert(offsetof(disk_item, state) == 260);
static_assert(offsetof(disk_item, unread0) == 264);
static_assert(offsetof(disk_item, total_size) == 272);
static_assert(offsetof(disk_item, used_size) == 280);
static_assert(offsetof(disk_item, free_size) == 288);
static_assert(offsetof(disk_item, type) == 296);
static_assert(offsetof(disk_item, group) == 300);
static_assert(offsetof(disk_item, property) == 304);
static_assert(offsetof(disk_item, unread1) == 308);
static_assert(offsetof(disk_item, raid_level) == 312);
static_assert(offsetof(disk_item, raid_state) == 316);
static_assert(offsetof(disk_item, raid_progress) == 320);
static_assert(offsetof(disk_item, member_count) == 324);
static_assert(offsetof(disk_item, members) == 328);

// State the list gives a configured disk the daemon does not report.
inline constexpr int32_t DISK_STATE_ABSENT = 2;

// One item of reply 8403: the disk's S.M.A.R.T. self-evaluation.
struct self_check_item {
    char unread[12];
    char result[28]; // holds "PASSED" when the disk passed
};
static_assert(sizeof(self_check_item) == 40);
static_assert(offsetof(self_check_item, result) == 12);

// Reply 8431, and the request 3475 that sets it.
struct esata_mode {
    int32_t mode;
    int32_t esata;
};
static_assert(sizeof(esata_mode) == 8);
static_assert(offsetof(esata_mode, esata) == 4);

// The shares a server offers (message 3440).
struct share_search_request {
    int32_t port;
    char server_addr[64];
};
static_assert(sizeof(share_search_request) == 68);
static_assert(offsetof(share_search_request, server_addr) == 4);

// One item of reply 8440; the first item's word counts the paths.
inline constexpr int SHARE_PATH_WIDTH = 16384;
struct share_path_item {
    int32_t count;
    char path[SHARE_PATH_WIDTH];
};
static_assert(sizeof(share_path_item) == 16388);
static_assert(offsetof(share_path_item, path) == 4);

// Operation-log detail of a format (kind 102).
inline constexpr int32_t LOG_DETAIL_DISK_FORMAT = 102;
struct format_log_detail {
    char zero[64];
    int32_t port;
    int32_t result; // 1 formatted, -1 not
};
static_assert(sizeof(format_log_detail) == 72);
static_assert(offsetof(format_log_detail, port) == 64);
static_assert(offsetof(format_log_detail, result) == 68);

// Operation-log detail of a network disk added or deleted (kind 101) or
// changed (kind 110).
inline constexpr int32_t LOG_DETAIL_NETWORK_DISK = 101;
inline constexpr int32_t LOG_DETAIL_NETWORK_DISK_EDIT = 110;
struct network_disk_log_detail {
    char kind[16]; // "NAS"
    char address[64];
    char directory[128];
};
static_assert(sizeof(network_disk_log_detail) == 208);
static_assert(offsetof(network_disk_log_detail, address) == 16);
static_assert(offsetof(network_disk_log_detail, directory) == 80);
