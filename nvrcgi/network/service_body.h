// Reading and checking the request bodies of the service pages (time,
// PPPoE, DDNS, e-mail, ports, network tools), and the notice that follows a
// change.  Shared by the module's sources only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>

#include <json-c/json.h>

#include "json_read.h"
#include "text.h"

// An integer member a body must carry, within [min, max], and where it goes.
struct required_int {
    const char *key;
    int32_t min;
    int32_t max;
    int32_t *out;
};

// Fills every out; false when a member is missing (or null) or out of range.
bool take_required(json_object *body, std::span<const required_int> rules);

// Whether every key names a member of body (null counts as missing).
bool has_members(json_object *body, std::initializer_list<const char *> keys);

// A host name or a numeric address as the daemon's tools take them: only
// letters, digits, '.', '-' and ':' (so nothing a shell or a command line
// would read as syntax).  The empty text passes.
bool host_text(const char *text);

// "YYYY-MM-DD HH:MM:SS" naming a real date and time.
bool manual_time_text(const char *text);

// Whether a CR or LF is in the text: a value that ends up in a mail header
// must not start a header of its own.
bool has_line_break(const char *text);

// A text member into a field, cut at the field's width; "" when missing.
// The field is zero-filled first: records go to the daemon whole, and no
// byte of an earlier, longer value may follow the new one.
template <size_t N>
void take_text(json_object *body, const char *key, char (&field)[N])
{
    std::memset(field, 0, N);
    copy_text(field, json_text(json_member(body, key)));
}

// A secret member (a password, an update key) into a field; an empty or
// missing one keeps what the field holds, since answers never show secrets
// and a page sent back unchanged carries them empty.
template <size_t N>
void take_secret(json_object *body, const char *key, char (&field)[N])
{
    const char *text = json_text(json_member(body, key));
    if (text[0] != '\0') {
        std::memset(field, 0, N);
        copy_text(field, text);
    }
}

// After a stored change: tells the daemon which section changed (message
// 1702 with the section name), then logs the change (sub type 204 with the
// settings group).  Neither waits.
void notify_section(const char *section, int32_t param_type);
