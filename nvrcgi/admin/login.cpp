// Login, logout record and the start-page check.
#include <cstring>

#include "admin.h"
#include "headers.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "request_env.h"
#include "text.h"

enum {
    MSG_START_PAGE = 3504,
    OP_LOGOUT = 202,
    START_COOKIE_SECONDS = 600,
};

void on_logout(const char *)
{
    op_log_simple(admin_reply, OP_LOGOUT, OP_LOG_PARAM_NONE, 0);
    cgi_output(0, "OK");
}

// Asks the daemon whether this client may skip the login page.
void on_start_page(const char *arg)
{
    char request[256] = {};
    copy_text(request, arg);
    cgi_send_msg(admin_reply, MSG_START_PAGE, sizeof request, request, 0);
    cgi_msg_done();
    if (reply_received == 0)
        cgi_error(0);
}

// 0: the client goes straight in as the automatic-login user; anything else:
// the login page.
void print_start_page(int count, const void *payload, uint32_t)
{
    int32_t verdict;
    if (count < 1) {
        cgi_error(0);
        reply_received = 1;
        return;
    }
    std::memcpy(&verdict, payload, sizeof verdict);
    if (verdict != 0) {
        print_location_header("../../html/home.html");
    } else {
        char domain[50];
        std::string_view host = g_request.http_host;
        copy_text(domain, host.substr(0, host.find(':')));
        static const struct { const char *name, *value; } cookies[] = {
            {"userName", "temp"}, {"userType", "2"}, {"permission", "0"}, {"sessionId", "0"}, {"language", "en-US"},
        };
        for (auto &c : cookies)
            print_set_cookie_header(c.name, c.value, START_COOKIE_SECONDS, "/", domain);
        print_location_header("../../html/index.html");
    }
    reply_received = 1;
}
