// Password secrets.
//
// The browser sends the MD5 hex digest of a password, never the password.
// Kept as it is, that digest would be as good as the password to whoever
// reads the store, so the store keeps PBKDF2-HMAC-SHA256 of it instead
// (lower-cased, with a random salt per user; docs/accounts.md gives the
// reasoning behind the parameters).  libcrypto is loaded only when a secret
// is made or checked, so the requests that need none do not pay for loading it.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/user_secret.h"

// Rounds of new secrets: about 40 to 60 ms on a 1.5 GHz Cortex-A53.
inline constexpr int PASSWORD_ITERATIONS = 20000;
// The browser's digest is 32 hex digits; longer texts are cut to this.
inline constexpr size_t PASSWORD_DIGEST_MAX = 32;

// A new secret of digest for the user in slot user_id, with a fresh salt.
// An empty digest gives the empty secret (a user without password, who
// cannot log in).  0, or -1 when libcrypto or the random source fails.
int make_password_secret(int32_t user_id, std::string_view digest, user_secret_record *out);

// Whether digest, compared without regard to letter case, is the one the
// secret was made from; the comparison takes constant time.  An empty
// secret matches nothing, but costs a derivation like any other, so that
// the time of a failed login does not tell whether the user exists.
bool password_matches(const user_secret_record &secret, std::string_view digest);

// The lower-case MD5 hex digest of a password, as the browser computes it,
// for tools that are given the password itself.  0, or -1.
int password_digest(std::string_view password, char (&hex)[33]);
