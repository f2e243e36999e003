/*
 * Decides what an admitted session may do. Each account type maps to the most trusted endpoint
 * class it reaches, and a requested class is allowed when it does not exceed that. The session is
 * read through request_session, so these checks only mean something once admission has run.
 * Playback rights come per channel from a text stored in the session. A refusal prints a 403
 * status and the error answer, then writes one log line with the path cleaned of unprintable
 * bytes.
 */
#include "access.h"

#include <cstdio>

#include "output.h"
#include "request_env.h"
#include "session.h"
#include "text.h"

namespace {

enum : int32_t { TYPE_ADMINISTRATOR = 0, TYPE_OPERATOR = 1, TYPE_VIEWER = 2 };

// The most trusted class each account type reaches.
access_class highest_class(int32_t type)
{
    // Any type other than 0, 1 or 2 falls to ACCESS_PUBLIC, so such a session reaches only what
    // needs no session.
    switch (type) {
    case TYPE_ADMINISTRATOR:
        return ACCESS_ADMINISTER;
    case TYPE_OPERATOR:
        return ACCESS_CONFIGURE;
    case TYPE_VIEWER:
        return ACCESS_OPERATE;
    default:
        return ACCESS_PUBLIC;
    }
}

// The path as the log may show it: printable ASCII only (PATH_INFO of an
// unknown path is the client's), cut to fit.
void printable_path(const char *path, char (&out)[64])
{
    size_t n = 0;
    // Bytes outside 0x20..0x7e, including high bytes that are negative as char, become '?', so a
    // client's control characters cannot break the log line; the loop stops one short of the
    // buffer to leave room for the NUL.
    for (const char *p = path; *p && n + 1 < sizeof out; p++)
        out[n++] = *p >= 0x20 && *p < 0x7f ? *p : '?';
    out[n] = '\0';
}

} // namespace

bool account_may(int32_t account_type, access_class c)
{
    if (c == ACCESS_UNSET)
        c = ACCESS_ADMINISTER;
    // The comparison treats a larger class as needing more trust: a viewer (type 2) reaches
    // ACCESS_OPERATE, so ACCESS_VIEW passes and ACCESS_CONFIGURE fails.
    return c <= highest_class(account_type);
}

bool request_may(access_class c)
{
    if (c == ACCESS_PUBLIC)
        return true;
    const session_record *session = request_session();
    return session && account_may(session->type, c);
}

const char *access_class_name(access_class c)
{
    switch (c) {
    case ACCESS_PUBLIC:
        return "public";
    case ACCESS_VIEW:
        return "view";
    case ACCESS_OPERATE:
        return "operate";
    case ACCESS_CONFIGURE:
        return "configure";
    case ACCESS_ADMINISTER:
        return "administer";
    case ACCESS_UNSET:
        break;
    }
    return "unset";
}

void refuse_forbidden(const char *reason)
{
    // The status line must come before the headers of the error answer, so it is printed before
    // cgi_error.
    std::fputs("Status: 403 Forbidden\r\n", g_request.out ? g_request.out : stdout);
    cgi_error(0);
    char path[64];
    printable_path(g_request.path_info ? g_request.path_info : "", path);
    const session_record *session = request_session();
    cgi_log("access", __LINE__, __func__, "403 Forbidden: path %s, user %s, %s", path,
            session ? session->user_name : "(no session)", reason);
}

bool request_may_play_back(int32_t channel)
{
    const session_record *session = request_session();
    if (!session)
        return false;
    if (session->type == TYPE_ADMINISTRATOR)
        return true;
    const std::string_view allowed = field_text(session->remote_playback);
    const size_t c = static_cast<size_t>(channel);
    // Example: with allowed "1010", channel 2 is permitted and channel 1 is not; channel 4 or -1
    // fails the bounds check.
    return channel >= 0 && c < allowed.size() && allowed[c] == '1';
}

int require_play_back(int32_t channel)
{
    if (request_may_play_back(channel))
        return 0;
    char reason[32];
    std::snprintf(reason, sizeof reason, "channel %d", channel);
    refuse_forbidden(reason);
    return -1;
}
