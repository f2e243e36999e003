/*
 * Builds operation-log records stamped with the acting user and client address, and sends them to
 * the daemon without waiting for a reply. op_log_init must fill a record before a caller sets its
 * type and channel fields. Each send closes the connection afterwards, so no reply callback runs
 * once it returns.
 */
#include "oplog.h"

#include <cstring>

#include "messaging.h"
#include "request_env.h"
#include "session.h"
#include "text.h"

int cookie_user_name(char *buf, size_t size)
{
    if (!buf || size == 0)
        return -1;
    const char *cookie = g_request.http_cookie ? g_request.http_cookie : "";
    // The first "userName" anywhere in the header is used; when there is none, -1 is returned and
    // buf is left untouched.
    const char *p = std::strstr(cookie, "userName");
    if (!p)
        return -1;
    p += std::strlen("userName");
    if (*p)  // the '=' (or whatever follows a longer cookie name)
        p++;
    // The value runs to the next ';' or to the end. Example: "a=1; userName=bob; x=2" gives "bob".
    const char *end = std::strchr(p, ';');
    copy_text(buf, size, std::string_view(p, end ? static_cast<size_t>(end - p) : std::strlen(p)));
    // A cookie whose name merely begins with "userName" ("userNameX=bob").
    if (char *eq = std::strchr(buf, '='))
        std::memmove(buf, eq + 1, std::strlen(eq + 1) + 1);
    return 0;
}

int op_log_init(op_log_record *rec)
{
    if (!rec)
        return -1;
    std::memset(rec, 0, sizeof *rec);
    rec->main_type = OP_LOG_MAIN_OPERATION;
    rec->remote = 1;
    // The session's user where a session was admitted: the "userName"
    // cookie is whatever the client chose to send.
    if (const session_record *session = request_session())
        copy_text(rec->user_name, session->user_name);
    else
        cookie_user_name(rec->user_name, sizeof rec->user_name);
    copy_text(rec->client_addr, g_request.remote_addr ? g_request.remote_addr : "");
    return 0;
}

void op_log_send(kx_reply_callback module_callback, const op_log_record *rec)
{
    // Nothing is waited for; a null callback makes cgi_send_msg return -1 and nothing is sent.
    cgi_send_msg(module_callback, MSG_OP_LOG, sizeof *rec, rec, 1);
    cgi_msg_done();
}

void op_log_simple(kx_reply_callback module_callback, int64_t sub_type, int32_t param_type, int32_t channel)
{
    op_log_record rec;
    op_log_init(&rec);
    rec.sub_type = sub_type;
    rec.param_type = param_type;
    rec.channel = channel;
    op_log_send(module_callback, &rec);
}

void op_log_batch_send(kx_reply_callback module_callback, int64_t sub_type, int32_t param_type, int32_t channel,
                       uint64_t mask)
{
    // Value-initialized so that the parts outside the record start at 0.
    op_log_batch batch{};
    op_log_init(&batch.record);
    batch.record.sub_type = sub_type;
    batch.record.param_type = param_type;
    batch.record.channel = channel;
    batch.channels = mask_msg(mask);
    daemon_notify(module_callback, MSG_OP_LOG_BATCH, batch);
}
