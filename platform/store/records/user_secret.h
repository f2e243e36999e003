// The stored password secret of a user: a salted slow hash of the digest the
// browser sends, one record per user slot 0 to 99 of table "user_secret".
//
// It is kept apart from user_record, whose layout the web pages and the
// daemon know: the user record's digest field stays empty, and nothing that
// reads user records ever sees a secret.  A record with no iterations (all
// zero) means the user has no password and cannot log in.
#pragma once

#include "user.h"

struct user_secret_record {
    int32_t id;          // the user's slot
    int32_t iterations;  // PBKDF2 rounds the hash was made with
    char salt[33];       // random salt, 16 bytes as lower-case hex
    char hash[65];       // derived key, 32 bytes as lower-case hex
    char reserved[2];
};
static_assert(sizeof(user_secret_record) == 108);
static_assert(offsetof(user_secret_record, id) == 0);
static_assert(offsetof(user_secret_record, iterations) == 4);
static_assert(offsetof(user_secret_record, salt) == 8);
static_assert(offsetof(user_secret_record, hash) == 41);
static_assert(offsetof(user_secret_record, reserved) == 106);

inline constexpr Field user_secret_fields[] = {
    STORE_FIELD(user_secret_record, id),
    STORE_FIELD(user_secret_record, iterations),
    STORE_FIELD(user_secret_record, salt),
    STORE_FIELD(user_secret_record, hash),
};
inline constexpr RecordLayout user_secret_layout{sizeof(user_secret_record), user_secret_fields};
inline constexpr RecordKind user_secret_kind{"user_secret", &user_secret_layout, "id", MAX_USER_COUNT};

// read_user_secret(path, id, out), write_user_secret(path, record), ...
NVR_STORE_RECORD_CALLS(user_secret, user_secrets, user_secret_record, user_secret_kind)

// add_user with the user's secret in the same transaction, so that no
// moment exists where the new user has a slot but another secret.  Sets
// user->id and secret->id; returns the id, or -1.
int add_user_with_secret(std::string_view path, user_record *user, user_secret_record *secret);

// Writes a user and its secret under user->id in one transaction (a password
// change, or a delete: both records zero but for the id).  0 or -1.
int write_user_with_secret(std::string_view path, const user_record *user, const user_secret_record *secret);
