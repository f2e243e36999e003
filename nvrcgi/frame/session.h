// Login sessions: opened by a login, checked on every later request, ended
// by a logout, by their idle and absolute limits, or when their user is
// deleted.  The records live in the session database (records/session.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/session.h"
#include "records/user.h"

// A session identifier: 32 decimal digits, as the web pages keep it.
inline constexpr size_t SESSION_ID_DIGITS = 32;
using session_id_text = char[SESSION_ID_DIGITS + 1];

// A limit from the settings of the configuration database: missing,
// malformed or below 1 gives the factory value (a decimal text).
uint32_t positive_setting(const char *key, const char *factory);

// Seconds of the boot clock: setting the date moves no session's limits.
uint32_t session_clock();

// How far a session's stamps may lie ahead of a request's clock: requests
// of one session run at once, and one that read the clock later may stamp
// the session first.
inline constexpr uint32_t SESSION_CLOCK_SLACK_SECONDS = 60;

// A fresh identifier, each digit drawn from the kernel's secure random
// source.  0, or -1 when the source fails (id is then empty).
int new_session_id(session_id_text &id);

// The lower-case hex SHA-256 of an identifier: all the server keeps of it.
void session_id_hash(std::string_view id, char (&hex)[65]);

// Opens a session of the user with the limits of the current settings; the
// session keeps the user's slot, name, account type and channel texts as
// they are now.  id gets the identifier to hand to the client.  0, or -1
// (id empty).
int session_open(const user_record &user, session_id_text &id);

// The session of identifier id if it is live at now: 0 with *out filled
// and its last use moved to now (unless stamped later already).  -1 for an identifier that is malformed,
// unknown or expired; an expired session is ended on the way.
int session_lookup(std::string_view id, uint32_t now, session_record *out);

// Admits the request's session: the first "sessionId" cookie of the
// request's cookie text that names a live session becomes the request's
// session.  0, or -1 when none does.
int session_admit_cookie(const char *cookie);

// The admitted session of this request, or nullptr when none was admitted.
const session_record *request_session();

// Ends the request's session (logout); the request keeps its copy, so that
// the logout is still logged under its user.
void session_end_request();

// Ends every session of the user in slot user_id (the user was deleted, or
// its account type changed).
void session_end_user(int32_t user_id);
