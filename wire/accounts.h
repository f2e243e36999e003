// The accounts messages to the core daemon and their replies.
#pragma once

#include <cstdint>

enum accounts_message : int32_t {
    MSG_START_PAGE = 3504,    // 256 bytes, waited: reply 8504
    MSG_USERS_CHANGED = 3505, // no payload (the whole table), or the changed user's int32 id
};

enum accounts_reply_type : uint32_t {
    REPLY_START_PAGE = 8504, // int32: 0 the main page, else the login page
};
