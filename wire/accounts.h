// The accounts messages to the core daemon and their replies, the log's
// among them: 32-bit little-endian words, texts NUL-terminated in their
// fields (a reply may fill a field without one).
#pragma once

#include <cstddef>
#include <cstdint>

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
