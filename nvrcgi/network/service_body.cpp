/*
 * Checks the request bodies of the service pages and sends the notice that follows a stored
 * change. The checks cover integer members with a required range, members that must be present,
 * the characters of a host text, the manual time text and line breaks. notify_section tells the
 * daemon the changed section first and then writes the operation log.
 */
#include "service_body.h"

#include <cstring>

#include "network.h"
#include "oplog.h"
#include "wire/network.h"

bool take_required(json_object *body, std::span<const required_int> rules)
{
    // The loop stops at the first failing rule. The outs of earlier rules are already written by
    // then, so a false result can leave them partly filled.
    for (const required_int &r : rules) {
        json_object *value = json_member(body, r.key);
        if (!value)
            return false;
        const int32_t v = json_object_get_int(value);
        if (v < r.min || v > r.max)
            return false;
        *r.out = v;
    }
    return true;
}

bool has_members(json_object *body, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (!json_member(body, key))
            return false;
    }
    return true;
}

bool host_text(const char *text)
{
    for (const char *c = text; *c; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                        *c == '.' || *c == '-' || *c == ':';
        if (!ok)
            return false;
    }
    return true;
}

namespace {

bool leap_year(int year)
{
    // Century years are leap years only when divisible by 400, so 2000 is a leap year and 1900 is
    // not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be between 1 and 12. manual_time_text checks this before calling, because &&
    // evaluates left to right.
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// The digits at text[at] to text[at + count - 1] as a number; -1 when one
// is not a digit.
int digits(const char *text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        // At most four digits are read, so the value cannot overflow.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

bool manual_time_text(const char *text)
{
    static const char shape[] = "YYYY-MM-DD HH:MM:SS";
    // The text must be exactly 19 characters long, the length of the shape.
    if (std::strlen(text) != sizeof shape - 1)
        return false;
    for (size_t i = 0; i < sizeof shape - 1; ++i) {
        const bool separator = shape[i] == '-' || shape[i] == ' ' || shape[i] == ':';
        if (separator && text[i] != shape[i])
            return false;
    }
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    // A field that holds a non-digit yields -1 and fails its lower bound. Day 29 of month 2 passes
    // only in a leap year.
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool has_line_break(const char *text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

void notify_section(const char *section, int32_t param_type)
{
    config_section_msg notice{};
    copy_text(notice.section, section);
    // The section notice goes out before the log entry.
    daemon_notify(network_reply, MSG_CONFIG_CHANGED, notice);
    op_log_simple(network_reply, OP_SETTINGS_CHANGED, param_type, 0);
}
