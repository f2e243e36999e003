// Login, logout and the start-page check.
#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "account_json.h"
#include "admin.h"
#include "headers.h"
#include "json_read.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "params.h"
#include "password.h"
#include "paths.h"
#include "records/login_failure.h"
#include "request_env.h"
#include "session.h"
#include "text.h"
#include "wire/accounts.h"

enum {
    OP_LOGIN = 201,
    OP_LOGOUT = 202,
    START_COOKIE_SECONDS = 600,
    LOGIN_REFUSED = -1,
    LOGIN_TYPE_BARRED = -2,
    AUTO_LOGIN_TYPE = 2,
    AUTO_LOGIN_USER_ID = -1,
    ALL_CHANNELS = 64,
};

namespace {

// The certificate endpoints keep their files in these folders.
void make_certificate_folders()
{
    for (const char *dir : {"/mnt/nand/ssl", "/mnt/nand/ssl/tmp"}) {
        std::string path = device_path(dir);
        if (access(path.c_str(), F_OK) != 0)
            mkdir(path.c_str(), 0755);
    }
}

void add_param_text(json_object *obj, const char *key, const char *param, char *buf, size_t size, const char *def)
{
    get_param_value(PATH_CONFIG_DB, param, buf, size, def);
    json_add_text(obj, key, buf);
}

// The members of a successful login after "type", in their order.
void add_login_members(json_object *answer, const user_record &user, const char *session_id)
{
    json_add_text(answer, "userName", field_text(user.name));
    json_add_int(answer, "permisson", user.permission);
    json_add_int(answer, "remotePermisson", user.remote_permission);
    json_add_text(answer, "localliveview", field_text(user.local_live_view));
    json_add_text(answer, "localplayback", field_text(user.local_playback));
    json_add_text(answer, "remoteliveview", field_text(user.remote_live_view));
    json_add_text(answer, "remoteplayback", field_text(user.remote_playback));
    json_add_text(answer, "sessionId", session_id);
    json_add_int(answer, "failoverMode", get_param_int(PATH_CONFIG_DB, "failover_mode", 0));
    json_add_int(answer, "sameChannel", get_param_int(PATH_CONFIG_DB, "same_channel_exist", 0) == 2 ? 1 : 0);
    char hardware[32], software[256], model[256];
    add_param_text(answer, "hardwareVersion", "hardware_version", hardware, sizeof hardware, "V1.1");
    add_param_text(answer, "softwareVersion", "software_version", software, sizeof software, "7x.7.0.9");
    add_param_text(answer, "model", "model", model, sizeof model, "");
}

// The account type a login answers: the user's type for a right digest,
// -1 for anything else, -2 for a type that may not log in here whatever the
// digest.
int32_t login_type(bool found, const user_record &user, std::string_view digest)
{
    user_secret_record secret;
    if (!found || read_user_secret(PATH_CONFIG_DB, user.id, &secret))
        std::memset(&secret, 0, sizeof secret);
    // The derivation runs for unknown users too, so that the time of the
    // answer does not tell which names exist.
    bool right = password_matches(secret, digest) && found && user.enable != 0;
    if (found && user.type == USER_TYPE_NO_WEB_LOGIN)
        return LOGIN_TYPE_BARRED;
    return right ? user.type : LOGIN_REFUSED;
}

// How long refusals count towards the lock, and how long it lasts.
uint32_t lock_seconds()
{
    return positive_setting(LOGIN_LOCK_SECONDS_KEY, LOGIN_LOCK_SECONDS_DEFAULT);
}

// The lock against password guessing (records/login_failure.h): whether
// the refusals counted for a name lock its logins at now.
bool locks(const login_failure_record &counter, uint32_t now)
{
    return counter.failures >= positive_setting(LOGIN_LOCK_FAILURES_KEY, LOGIN_LOCK_FAILURES_DEFAULT) &&
           now - counter.last_failure < lock_seconds();
}

// The user of the automatic login: no slot of its own, account type 2, and
// every channel: the daemon lets a client skip the login page only when the
// device's owner chose to show the recorder to whoever opens its pages.
user_record automatic_login_user()
{
    user_record temp{};
    temp.id = AUTO_LOGIN_USER_ID;
    temp.enable = 1;
    copy_text(temp.name, "temp");
    temp.type = AUTO_LOGIN_TYPE;
    for (char *text : {temp.local_live_view, temp.local_playback, temp.remote_live_view, temp.remote_playback})
        std::memset(text, '1', ALL_CHANNELS);
    return temp;
}

} // namespace

void on_login(const char *arg)
{
    json_ptr form(json_parse_or_null(arg));
    if (!form)
        return;
    make_certificate_folders();
    char name[256], digest[PASSWORD_DIGEST_MAX + 1];
    copy_text(name, json_text(json_member(form.get(), "userName")));
    copy_text(digest, json_text(json_member(form.get(), "md5")));
    // A locked name is refused without a look at the digest, and the
    // refusal is not counted; the lock covers names without account too, so
    // that it tells no names.
    const uint32_t now = session_clock();
    login_failure_record counter;
    const bool counted = read_login_failure_by_name(PATH_SESSION_DB, name, &counter) == 0;
    if (counted && locks(counter, now)) {
        json_ptr refused(json_object_new_object());
        json_add_int(refused.get(), "type", LOGIN_REFUSED);
        print_json(0, refused.get());
        return;
    }
    user_record user;
    bool found = read_user_by_name(PATH_CONFIG_DB, name, &user) == 0;
    int32_t type = login_type(found, user, digest);
    if (type == LOGIN_REFUSED)
        add_login_failure(PATH_SESSION_DB, name, now, lock_seconds(), &counter);
    else if (type != LOGIN_TYPE_BARRED && counted)
        clear_login_failure(PATH_SESSION_DB, name);

    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "type", type);
    if (type != LOGIN_REFUSED && type != LOGIN_TYPE_BARRED) {
        session_id_text session_id;
        if (session_open(user, session_id)) {
            cgi_error(0);
            return;
        }
        add_login_members(answer.get(), user, session_id);
        op_log_record rec;
        op_log_init(&rec);
        rec.sub_type = OP_LOGIN;
        rec.param_type = OP_LOG_PARAM_NONE;
        copy_text(rec.user_name, name);
        op_log_send(admin_reply, &rec);
    }
    print_json(0, answer.get());
}

// The logout ends the request's session (admission made sure there is one)
// and logs it under that session's user.
void on_logout(const char *)
{
    session_end_request();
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
        // The automatic login gets a real session of its own, so that the
        // pages it opens pass the admission check.
        session_id_text session_id;
        if (session_open(automatic_login_user(), session_id)) {
            cgi_error(0);
            reply_received = 1;
            return;
        }
        char domain[50];
        std::string_view host = g_request.http_host;
        copy_text(domain, host.substr(0, host.find(':')));
        const struct { const char *name, *value; } cookies[] = {
            {"userName", "temp"}, {"userType", "2"}, {"permission", "0"}, {"sessionId", session_id},
            {"language", "en-US"},
        };
        for (auto &c : cookies)
            print_set_cookie_header(c.name, c.value, START_COOKIE_SECONDS, "/", domain);
        print_location_header("../../html/index.html");
    }
    reply_received = 1;
}
