// Time texts of the playback endpoints: the client and the daemon both
// speak local time, daylight saving decided by the C library.
#include "playback.h"

void local_time_text(std::time_t when, char (&out)[LOCAL_TIME_TEXT_SIZE])
{
    std::tm tm{};
    if (!localtime_r(&when, &tm) || std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm) == 0)
        out[0] = '\0';
}

bool parse_local_time(const char *text, std::time_t *when)
{
    std::tm tm{};
    const char *end = strptime(text, "%Y-%m-%d %H:%M:%S", &tm);
    if (!end)
        return false;
    tm.tm_isdst = -1;
    *when = std::mktime(&tm);
    return true;
}
