// Refused logins: one counter per user name, in table "login_failure" of the
// session database (PATH_SESSION_DB), beside the sessions: RAM on the device,
// so that counting wears no flash, and every counter ends with a reboot.
// A count of 0 marks a free slot (an empty name is a name like any other).
// Times are seconds of the boot clock.
#pragma once

#include "paths.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

// At most this many names are counted at once; a new name takes the slot of
// the one whose last refusal is the least recent.
inline constexpr int MAX_LOGIN_FAILURE_COUNT = 256;

// The lock of the login, parameters of the configuration database
// (PATH_CONFIG_DB): after this many refused logins of one name, each within
// the window of the one before, the name's logins are refused unchecked until
// the window has passed since the last refusal.  Missing or below 1: these
// factory values.
inline constexpr char LOGIN_LOCK_FAILURES_KEY[] = "login_lock_failures";
inline constexpr char LOGIN_LOCK_FAILURES_DEFAULT[] = "5";
inline constexpr char LOGIN_LOCK_SECONDS_KEY[] = "login_lock_seconds";
inline constexpr char LOGIN_LOCK_SECONDS_DEFAULT[] = "300";

struct login_failure_record {
    int32_t id;            // slot 0 to MAX_LOGIN_FAILURE_COUNT - 1
    uint32_t failures;     // refusals in a row, each within the window of the one before
    uint32_t last_failure; // boot-clock seconds of the last refusal
    char user_name[256];   // as the login request named it (at most 255 characters)
};
static_assert(sizeof(login_failure_record) == 268);
static_assert(offsetof(login_failure_record, failures) == 4);
static_assert(offsetof(login_failure_record, last_failure) == 8);
static_assert(offsetof(login_failure_record, user_name) == 12);

inline constexpr Field login_failure_fields[] = {
    STORE_FIELD(login_failure_record, id),
    STORE_FIELD(login_failure_record, failures),
    STORE_FIELD(login_failure_record, last_failure),
    STORE_FIELD(login_failure_record, user_name),
};
inline constexpr RecordLayout login_failure_layout{sizeof(login_failure_record), login_failure_fields};
inline constexpr RecordKind login_failure_kind{"login_failure", &login_failure_layout, "id",
                                                MAX_LOGIN_FAILURE_COUNT};

// read_login_failure(path, slot, out), read_login_failures, ...
NVR_STORE_RECORD_CALLS(login_failure, login_failures, login_failure_record, login_failure_kind)

// The counter of name: 0, or -1 with out cleared when there is none.
int read_login_failure_by_name(std::string_view path, std::string_view name, login_failure_record *out);

// Counts one refused login of name at now, in one write
// transaction: a counter whose last refusal lies window_seconds or more
// before now starts again from 1; a name without counter takes a free slot,
// or else the slot of the least recent refusal.  out gets the counter as
// stored.  0 or -1.
int add_login_failure(std::string_view path, std::string_view name, uint32_t now, uint32_t window_seconds,
                      login_failure_record *out);

// Frees the counter of name (a successful login).  0 or -1.
int clear_login_failure(std::string_view path, std::string_view name);
