// The captured CGI request: filled once at start, read-only afterwards.
#pragma once

#include <cstdint>
#include <cstdio>

struct request_env {
    const char *server_software;
    const char *server_name;
    const char *gateway_interface;
    const char *server_protocol;
    const char *server_port;
    const char *request_method;
    const char *path_info;
    const char *path_translated;
    const char *script_name;
    const char *query_string;
    const char *remote_host;
    const char *remote_addr;
    const char *auth_type;
    const char *remote_user;
    const char *remote_ident;
    const char *http_host;
    char content_type[1024];   // the content type proper: cut at its first ';'
    const char *boundary;      // points into content_type; empty when none
    int32_t content_length;
    const char *http_accept;
    const char *http_user_agent;
    const char *http_referer;
    const char *http_cookie;
    FILE *in;
    FILE *out;
};

extern request_env g_request;

// Fills g_request from the environment (absent variables become "").
void capture_request_env();

// Decides after the capture whether the request may go on; prints the
// refusal itself and returns non-zero to end the request there.
using request_gate = int (*)();

// The request entry: capture, the gate (when given), method branch, at most
// one dispatch.  Returns the process exit status.
int cgi_entry(request_gate gate = nullptr);

// What the frame reads of a POST body: at most BODY_ROOM - 1 bytes in at
// most BODY_MAX_LINES line reads.  A body that reaches either limit may have
// been cut.
inline constexpr int BODY_ROOM = 30720;
inline constexpr int BODY_MAX_LINES = 128;

// Reads a POST body and dispatches it (URL-encoded and JSON bodies).
void read_request_body();
// Dispatches the query string of a GET, with "%22" turned into '"'.
void handle_get_request();

// The multipart branch: parse, build the argument, dispatch, release.
void handle_multipart_request();

// Shared text operations.
int str_eq_nocase(const char *a, const char *b);
int str_begins_nocase(const char *text, const char *prefix);
void str_replace_all(char *dst, const char *src, const char *search, const char *replacement);
// A whole decimal number from min to max (digits only, no sign or blanks),
// as endpoints that take a bare channel in their query string expect.
// 0 with the value, or -1 for anything else.
int parse_whole_number(const char *text, int32_t min, int32_t max, int32_t *out);
