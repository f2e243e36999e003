/*
 * Writes response headers to the request's output stream, falling back to stdout before that
 * stream is set. Cookie expiry dates use fixed English day and month names in GMT.
 */
#include "headers.h"

#include <cstdio>

#include "request_env.h"

static constexpr const char *day_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
static constexpr const char *month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

FILE *response()
{
    return g_request.out ? g_request.out : stdout;
}

int format_cookie_expiry(time_t when, char *buf, size_t size)
{
    struct tm tm;
    // gmtime_r fails when the year does not fit its fields; print_set_cookie_header then leaves
    // the cookie out.
    if (!gmtime_r(&when, &tm)) {
        if (size > 0)
            buf[0] = '\0';
        return -1;
    }
    // Example: when 3600 gives "Thu, 01-Jan-1970 01:00:00 GMT"; tm_wday 0..6 and tm_mon 0..11
    // index the name tables.
    std::snprintf(buf, size, "%s, %02d-%s-%04d %02d:%02d:%02d GMT", day_names[tm.tm_wday], tm.tm_mday,
                  month_names[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return 0;
}

void print_set_cookie_header(const char *name, const char *value, long seconds, const char *path,
                             const char *domain)
{
    // A lifetime beyond any calendar has no date to print; the cookie is
    // then left out rather than sent with garbage.
    time_t when;
    char expires[64];
    // The sum is checked for overflow before it is broken down, so a huge seconds value cannot
    // wrap into a past date.
    if (__builtin_add_overflow(std::time(nullptr), seconds, &when) ||
        format_cookie_expiry(when, expires, sizeof expires) != 0)
        return;
    std::fprintf(response(), "Set-Cookie: %s=%s; domain=%s; expires=%s; path=%s\r\n", name, value, domain,
                 expires, path);
}

void print_location_header(const char *url)
{
    std::fprintf(response(), "Location: %s\r\n\r\n", url);
    // Flushing sends the whole header block before anything else the process writes.
    std::fflush(response());
}

void print_download_headers(const char *file_name)
{
    // The blank line ends the header block, so the file's bytes follow directly.
    std::fprintf(response(), "Content-Type:application/octet-stream\r\n"
                             "Content-Disposition: attachment; filename= %s\r\n\r\n",
                 file_name);
}
