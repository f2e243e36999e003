// The accounts and administration messages to the core daemon and their
// replies: the start page, users, the log, the restart and firmware
// upgrades.  32-bit little-endian words, texts NUL-terminated in their
// fields (a reply may fill a field without one).
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/common.h"
#include "wire/oplog.h"

enum accounts_message : int32_t {
    MSG_RETENTION_CHANGED = 2102, // no payload, no wait
    MSG_LOG_ENTRY = 3488,         // op_log_record, waited: reply 8488
    MSG_LOG_EXPORT = 3494,        // log_query, waited: reply 8494
    MSG_LOG_SEARCH = 3495,        // log_query, waited: reply 8495
    MSG_START_PAGE = 3504,        // 256 bytes, waited: reply 8504
    MSG_USERS_CHANGED = 3505,     // no payload (the whole table), or the changed user's int32 id
};

enum accounts_reply_type : uint32_t {
    REPLY_LOG_ENTRY = 8488,  // a text of the payload's length
    REPLY_LOG_EXPORT = 8494, // log_export_reply
    REPLY_LOG_SEARCH = 8495, // log_page
    REPLY_START_PAGE = 8504, // int32: 0 the main page, else the login page
};

inline constexpr int LOG_QUERY_SUB_TYPES = 100;
inline constexpr int64_t LOG_SUB_TYPE_ALL = 10; // every sub type of the main type

// What a search or an export asks for.  Times are seconds since 1970 of
// the local times the client gave.
struct log_query {
    int32_t start_time;
    int32_t end_time;
    int32_t main_type;
    int32_t reserved;
    int64_t sub_types[LOG_QUERY_SUB_TYPES];
    int32_t sub_type_count;
    int32_t page; // from 1
};
static_assert(sizeof(log_query) == 824);
static_assert(offsetof(log_query, end_time) == 4);
static_assert(offsetof(log_query, main_type) == 8);
static_assert(offsetof(log_query, reserved) == 12);
static_assert(offsetof(log_query, sub_types) == 16);
static_assert(offsetof(log_query, sub_type_count) == 816);
static_assert(offsetof(log_query, page) == 820);

// Reply 8495: one page of entries.
inline constexpr int LOG_PAGE_ENTRIES = 100;
struct log_page {
    int32_t total; // entries matching the query
    int32_t count; // entries in this page
    op_log_record entries[LOG_PAGE_ENTRIES];
};
static_assert(sizeof(log_page) == 67208);
static_assert(offsetof(log_page, count) == 4);
static_assert(offsetof(log_page, entries) == 8);

// Reply 8494: the file the daemon wrote the matching entries to.
struct log_export_reply {
    char unread[4];
    char path[64];
};
static_assert(sizeof(log_export_reply) == 68);
static_assert(offsetof(log_export_reply, path) == 4);

// The export file: an int32 entry count, then per entry the record and its
// detail as a text.
inline constexpr size_t LOG_EXPORT_DETAIL = 4096;
struct log_export_entry {
    op_log_record record;
    char detail[LOG_EXPORT_DETAIL];
};
static_assert(sizeof(log_export_entry) == 4768);
static_assert(offsetof(log_export_entry, detail) == 672);

// Firmware upgrades of the recorder and its cameras (the restart that
// follows is wire/admin.h's).
enum upgrade_message : int32_t {
    MSG_UPGRADE_STOPPING_1174 = 1174, // no payload: sent before an upgrade starts
    MSG_UPGRADE_STOPPING_1309 = 1309, // no payload: sent before an upgrade starts
    MSG_UPGRADE = 1713,               // upgrade_request, waited: result word
    MSG_ONLINE_CHECK = 1715,          // no payload, waited: online_version
    MSG_DOWNLOAD = 1716,              // download_request, waited: result word
    MSG_DOWNLOAD_CANCEL = 1717,       // no payload, waited: result word
    MSG_CAMERA_UPGRADE = 3350,        // camera_upgrade_request, waited: camera_upgrade_status
    MSG_CAMERA_IMAGE_DROPPED = 3351,  // no payload
    MSG_CAMERA_ONLINE_CHECK = 3365,   // channel_mask_msg of the cameras, waited: camera_versions
};

enum upgrade_reply_type : uint32_t {
    REPLY_UPGRADE = 6713,              // int32 result: 0 done, else the failure
    REPLY_ONLINE_CHECK = 6715,         // online_version
    REPLY_DOWNLOAD = 6716,             // int32 result
    REPLY_DOWNLOAD_CANCEL = 6717,      // int32 result
    REPLY_CAMERA_UPGRADE = 8350,       // camera_upgrade_status
    REPLY_CAMERA_ONLINE_CHECK = 8365,  // camera_versions
};

struct upgrade_request {
    int32_t reset; // 1: restore the factory settings with the upgrade
};
static_assert(sizeof(upgrade_request) == 4);

struct camera_upgrade_request {
    int32_t chnid;
    int32_t reset;
    char image_path[256];
};
static_assert(sizeof(camera_upgrade_request) == 264);
static_assert(offsetof(camera_upgrade_request, reset) == 4);
static_assert(offsetof(camera_upgrade_request, image_path) == 8);

// The daemon downloads url into target ("/dev/shm/updateFM.bin" or
// "/dev/shm/updateIPCFM.bin").
struct download_request {
    char url[128];
    char target[128];
};
static_assert(sizeof(download_request) == 256);
static_assert(offsetof(download_request, target) == 128);

// What the update server offers for the recorder or one camera.
struct online_version {
    int32_t state;
    char softversion[64];
    char url[128];
    char description[128];
};
static_assert(sizeof(online_version) == 324);
static_assert(offsetof(online_version, softversion) == 4);
static_assert(offsetof(online_version, url) == 68);
static_assert(offsetof(online_version, description) == 196);

struct camera_upgrade_status {
    int32_t chnid;
    int32_t status;
};
static_assert(sizeof(camera_upgrade_status) == 8);

inline constexpr int UPGRADE_CHANNELS = 64;
struct camera_versions {
    online_version channels[UPGRADE_CHANNELS];
};
static_assert(sizeof(camera_versions) == 20736);
