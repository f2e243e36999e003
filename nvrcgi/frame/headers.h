// Response header writers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>

// The stream the response goes to.
FILE *response();

// The cookie expiry text of a moment, "Tue, 05-Mar-2024 10:10:00 GMT".
// 0, or -1 (buf emptied) when the moment cannot be broken down.
int format_cookie_expiry(time_t when, char *buf, size_t size);

// "Set-Cookie: name=value; domain=...; expires=<now + seconds, GMT>; path=...\r\n".
// Further headers may follow.
void print_set_cookie_header(const char *name, const char *value, long seconds, const char *path,
                             const char *domain);
// "Location: url\r\n\r\n": ends the header block, so it comes last.
void print_location_header(const char *url);
// The header block of a file download (log exports, packet captures):
// the browser saves the body as file_name.
void print_download_headers(const char *file_name);
