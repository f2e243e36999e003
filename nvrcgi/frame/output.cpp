/*
 * Writes answers to the request's output stream, with an optional content-type header, and appends
 * timestamped debug lines to a log file. cgi_error builds the fixed error answer through
 * cgi_output. cgi_log is independent of the answer stream: it formats the line in memory and opens
 * the log file again on each call.
 */
#include "output.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "paths.h"
#include "request_env.h"
#include "unique_fd.h"

int cgi_output(int kind, const char *text)
{
    if (!text)
        return -1;
    // When the captured request has no output stream, the answer goes to stdout.
    FILE *out = g_request.out ? g_request.out : stdout;
    // Each header ends with an empty line (CR LF CR LF), so the text that follows starts the body;
    // other kinds print the text alone.
    if (kind == 0)
        std::fputs("Content-type: text/plain\r\n\r\n", out);
    else if (kind == 1)
        std::fputs("Content-type: application/json\r\n\r\n", out);
    std::fputs(text, out);
    std::fflush(out);
    return 0;
}

int cgi_error(int kind)
{
    if (kind == 0)
        cgi_output(0, "CGI ERROR");
    else if (kind == 1)
        cgi_output(1, "{status:\"CGI ERROR\"}");
    return 0;
}

int cgi_log(const char *source, int line, const char *function, const char *format, ...)
{
    time_t now = std::time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%4d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);

    char message[2048];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);

    char entry[2048];
    int n = std::snprintf(entry, sizeof entry, "[halvo debug] %s  %s:%d in %s: %s\n", stamp, source, line,
                          function, message);
    if (n < 0)
        return -1;
    // snprintf returns the length the whole line needed; for a cut line (n = 2100, say), only the
    // 2047 bytes actually stored are written, without the NUL.
    size_t len = n < static_cast<int>(sizeof entry) ? static_cast<size_t>(n) : sizeof entry - 1;

    // One write of the whole line in append mode, so that lines of
    // concurrent requests never interleave within a line.
    unique_fd fd(open(device_path(PATH_CGI_LOG).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd)
        return -1;
    if (write(fd.get(), entry, len) < 0)
        return -1;
    return 0;
}
