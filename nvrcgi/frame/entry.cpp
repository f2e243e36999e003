// Process entry: capture the CGI variables, pick a branch by method and
// content type, and hand the registered handler exactly one text.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "registry.h"
#include "request_env.h"
#include "text.h"

request_env g_request;

enum {
    PATH_ROOM = 128,       // PATH_INFO copy
    QUERY_ROOM = 256,      // GET argument
};

static const char *getenv_or_empty(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

static int32_t parse_content_length(const char *text)
{
    errno = 0;
    char *end;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE)
        return 0;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Cuts the content type at its first ';' and finds a "boundary=" parameter.
static void split_content_type(request_env &r)
{
    r.boundary = "";
    char *p = std::strchr(r.content_type, ';');
    while (p) {
        *p++ = '\0';
        while (std::isspace(static_cast<unsigned char>(*p)))
            p++;
        if (str_begins_nocase(p, "boundary=")) {
            char *b = p + std::strlen("boundary=");
            for (char *q = b; *q; q++)
                if (std::isspace(static_cast<unsigned char>(*q))) {
                    *q = '\0';
                    break;
                }
            r.boundary = b;
            return;
        }
        p = std::strchr(p, ';');
    }
}

void capture_request_env()
{
    request_env &r = g_request;
    r.server_software = getenv_or_empty("SERVER_SOFTWARE");
    r.server_name = getenv_or_empty("SERVER_NAME");
    r.gateway_interface = getenv_or_empty("GATEWAY_INTERFACE");
    r.server_protocol = getenv_or_empty("SERVER_PROTOCOL");
    r.server_port = getenv_or_empty("SERVER_PORT");
    r.request_method = getenv_or_empty("REQUEST_METHOD");
    r.path_info = getenv_or_empty("PATH_INFO");
    r.path_translated = getenv_or_empty("PATH_TRANSLATED");
    r.script_name = getenv_or_empty("SCRIPT_NAME");
    r.query_string = getenv_or_empty("QUERY_STRING");
    r.remote_host = getenv_or_empty("REMOTE_HOST");
    r.remote_addr = getenv_or_empty("REMOTE_ADDR");
    r.auth_type = getenv_or_empty("AUTH_TYPE");
    r.remote_user = getenv_or_empty("REMOTE_USER");
    r.remote_ident = getenv_or_empty("REMOTE_IDENT");
    r.http_host = getenv_or_empty("HTTP_HOST");
    copy_text(r.content_type, getenv_or_empty("CONTENT_TYPE"));
    split_content_type(r);
    r.content_length = parse_content_length(getenv_or_empty("CONTENT_LENGTH"));
    r.http_accept = getenv_or_empty("HTTP_ACCEPT");
    r.http_user_agent = getenv_or_empty("HTTP_USER_AGENT");
    r.http_referer = getenv_or_empty("HTTP_REFERER");
    r.http_cookie = getenv_or_empty("HTTP_COOKIE");
    r.in = stdin;
    r.out = stdout;
}

void read_request_body()
{
    char path[PATH_ROOM];
    if (!copy_text(path, g_request.path_info))
        return;
    // The body is read up to end of input, BODY_MAX_LINES line reads or
    // BODY_ROOM - 1 bytes, whichever comes first; CONTENT_LENGTH is not
    // trusted for this.
    std::unique_ptr<char[]> body(new (std::nothrow) char[BODY_ROOM]());
    if (!body)
        return;
    for (int i = 0; i < BODY_MAX_LINES; i++) {
        size_t n = std::strlen(body.get());
        if (BODY_ROOM - static_cast<int>(n) <= 1)
            break;
        if (!std::fgets(body.get() + n, BODY_ROOM - static_cast<int>(n), g_request.in))
            break;
    }
    webreq_dispatch(path, body.get());
}

void handle_get_request()
{
    char path[PATH_ROOM];
    if (!copy_text(path, g_request.path_info))
        return;
    char query[QUERY_ROOM] = {};
    char arg[QUERY_ROOM] = {};
    copy_text(query, g_request.query_string);
    // Browsers send JSON in query strings with its quotes escaped; turning
    // them back lets handlers parse the text directly.  Nothing else is decoded.
    str_replace_all(arg, query, "%22", "\"");
    webreq_dispatch(path, arg);
}

int cgi_entry(request_gate gate)
{
    capture_request_env();
    // A refused request is neither read nor dispatched.
    if (gate && gate() != 0)
        return 0;
    const char *method = g_request.request_method;
    const char *type = g_request.content_type;
    if (str_eq_nocase(method, "post")) {
        if (str_eq_nocase(type, "application/x-www-form-urlencoded") || str_eq_nocase(type, "application/json"))
            read_request_body();
        else if (str_eq_nocase(type, "multipart/form-data"))
            handle_multipart_request();
    } else if (str_eq_nocase(method, "get")) {
        handle_get_request();
    }
    return 0;
}
