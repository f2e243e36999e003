// User accounts: one record per slot 0 to 99 of table "user"; enable 0 marks
// a free slot.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int MAX_USER_COUNT = 100;
// Account types are 0 to 3; type 3 may not log in through the web pages.
inline constexpr int32_t MAX_USER_TYPE = 3;
inline constexpr int32_t USER_TYPE_NO_WEB_LOGIN = 3;

struct user_record {
    int32_t id;                    // slot 0 to 99
    int32_t enable;                // 1 for a user, 0 for a free slot
    char name[64];
    char password[36];             // digest text as the browser sends it, at most 32 characters
    int32_t type;                  // account type 0 to 3
    int32_t permission;            // -1 or above
    int32_t remote_permission;     // -1 or above
    uint32_t local_live_mask;      // bit c for channel c, channels 0 to 31
    uint32_t local_playback_mask;
    uint32_t remote_live_mask;
    uint32_t remote_playback_mask;
    char local_live_view[66];      // one character per channel, '1' allowed
    char local_playback[66];
    char remote_live_view[66];
    char remote_playback[66];
    char reserved[36];             // always zero; not stored
};
static_assert(sizeof(user_record) == 436);
static_assert(offsetof(user_record, id) == 0);
static_assert(offsetof(user_record, enable) == 4);
static_assert(offsetof(user_record, name) == 8);
static_assert(offsetof(user_record, password) == 72);
static_assert(offsetof(user_record, type) == 108);
static_assert(offsetof(user_record, permission) == 112);
static_assert(offsetof(user_record, remote_permission) == 116);
static_assert(offsetof(user_record, local_live_mask) == 120);
static_assert(offsetof(user_record, local_playback_mask) == 124);
static_assert(offsetof(user_record, remote_live_mask) == 128);
static_assert(offsetof(user_record, remote_playback_mask) == 132);
static_assert(offsetof(user_record, local_live_view) == 136);
static_assert(offsetof(user_record, local_playback) == 202);
static_assert(offsetof(user_record, remote_live_view) == 268);
static_assert(offsetof(user_record, remote_playback) == 334);
static_assert(offsetof(user_record, reserved) == 400);

inline constexpr Field user_fields[] = {
    STORE_FIELD(user_record, id),
    STORE_FIELD(user_record, enable),
    STORE_FIELD(user_record, name),
    STORE_FIELD(user_record, password),
    STORE_FIELD(user_record, type),
    STORE_FIELD(user_record, permission),
    STORE_FIELD(user_record, remote_permission),
    STORE_FIELD(user_record, local_live_mask),
    STORE_FIELD(user_record, local_playback_mask),
    STORE_FIELD(user_record, remote_live_mask),
    STORE_FIELD(user_record, remote_playback_mask),
    STORE_FIELD(user_record, local_live_view),
    STORE_FIELD(user_record, local_playback),
    STORE_FIELD(user_record, remote_live_view),
    STORE_FIELD(user_record, remote_playback),
};
inline constexpr RecordLayout user_layout{sizeof(user_record), user_fields};
inline constexpr RecordKind user_kind{"user", &user_layout, "id", MAX_USER_COUNT};

// read_user(path, id, out), write_user(path, record) (slot from record->id),
// read_users(path, out, capacity, &count) (every slot, free ones too, by id).
NVR_STORE_RECORD_CALLS(user, users, user_record, user_kind)

// Stores user in the lowest free slot and sets user->id to it.  Returns the
// new id, or -1 when all 100 slots are taken or the store fails.
int add_user(std::string_view path, user_record *user);

// Reads the user (enable not 0) whose whole name equals name.  0, or -1 with
// out cleared when there is none.
int read_user_by_name(std::string_view path, std::string_view name, user_record *out);

// The number of users (slots whose enable is not 0), or -1.
int read_user_count(std::string_view path);
