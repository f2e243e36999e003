// User management: list, add, edit and delete accounts.  After every change
// the daemon is told that the user table changed (3505), so that it reloads it.
#include <cstdio>

#include "account_json.h"
#include "admin.h"
#include "json_read.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "password.h"
#include "paths.h"
#include "session.h"
#include "store.h"
#include "text.h"
#include "wire/accounts.h"

namespace {

enum {
    OP_CHANGE = 204,
    OP_PARAM_USER_ADD = 921,
    OP_PARAM_USER_DELETE = 922,
    EDIT_RIGHTS = 0,
    EDIT_ACCOUNT = 1,
};

// 3505 without payload (the whole table) or with the changed user's id.
void notify_users_changed(const int32_t *id)
{
    cgi_send_msg(admin_reply, MSG_USERS_CHANGED, id ? sizeof *id : 0, id, 1);
    cgi_msg_done();
}

std::string_view member_text(json_object *form, const char *key)
{
    return json_text(json_member(form, key));
}

// A new password's secret for user id when the form carries one: 1, 0 when
// the form keeps the stored one, -1 when it cannot be made.
int new_secret(json_object *form, int32_t id, user_secret_record *secret)
{
    std::string_view digest = member_text(form, "password");
    if (digest.empty())
        return 0;
    return make_password_secret(id, digest.substr(0, PASSWORD_DIGEST_MAX), secret) ? -1 : 1;
}

// Edit of the account: the name, unless another user has it (false), and the type.
bool take_account(json_object *form, user_record *user)
{
    char name[sizeof user->name];
    copy_text(name, member_text(form, "name"));
    user_record other;
    if (read_user_by_name(PATH_CONFIG_DB, name, &other) == 0 && other.id != user->id)
        return false;
    copy_text(user->name, name);
    user->type = json_int_or_zero(form, "type");
    return true;
}

} // namespace

void on_user_list(const char *)
{
    static user_record users[MAX_USER_COUNT];
    int count = 0;
    read_users(PATH_CONFIG_DB, users, MAX_USER_COUNT, &count);
    json_ptr list(json_object_new_array());
    for (int i = 0; i < count; i++)
        if (users[i].enable != 0)
            json_object_array_add(list.get(), user_to_json(users[i]).release());
    print_json(1, list.get());
}

void on_user_add(const char *arg)
{
    // A full table is answered before the request is even parsed.
    if (read_user_count(PATH_CONFIG_DB) >= MAX_USER_COUNT) {
        cgi_output(0, "FAILED_FULL");
        return;
    }
    json_ptr form(json_parse_or_null(arg));
    if (!form || !user_rights_valid(form.get()))
        return;
    user_record user{};
    user.enable = 1;
    copy_text(user.name, member_text(form.get(), "name"));
    user.type = json_int_or_zero(form.get(), "type");
    apply_user_rights(form.get(), &user);
    user_secret_record secret;
    std::string_view digest = member_text(form.get(), "password").substr(0, PASSWORD_DIGEST_MAX);
    if (make_password_secret(0, digest, &secret)) {
        cgi_error(0);
        return;
    }
    // The name is looked up as it will be stored, whole, in the change that
    // adds it, so two adds of one name cannot both pass.  Two adds racing for
    // the last slot: the loser finds the table full.
    bool same_name = false;
    int id = -1;
    store_change(PATH_CONFIG_DB, [&] {
        user_record same;
        same_name = read_user_by_name(PATH_CONFIG_DB, user.name, &same) == 0;
        if (!same_name)
            id = add_user_with_secret(PATH_CONFIG_DB, &user, &secret);
        return id < 0 ? -1 : 0;
    });
    if (same_name || id < 0) {
        cgi_output(0, same_name ? "SAMEUSER" : "FAILED_FULL");
        return;
    }
    notify_users_changed(nullptr);
    op_log_simple(admin_reply, OP_CHANGE, OP_PARAM_USER_ADD, 0);
    char answer[32];
    std::snprintf(answer, sizeof answer, "id=%d", id);
    cgi_output(0, answer);
}

void on_user_edit(const char *arg)
{
    json_ptr form(json_parse_or_null(arg));
    int32_t edit_type, id;
    if (!form || !json_member_int(form.get(), "editType", &edit_type) ||
        (edit_type != EDIT_RIGHTS && edit_type != EDIT_ACCOUNT))
        return;
    if (edit_type == EDIT_RIGHTS && !user_rights_valid(form.get()))
        return;
    if (!user_id_valid(form.get(), &id))
        return;
    // An account edit with a password replaces the secret; an empty one keeps it.
    user_secret_record secret;
    const int secret_given = edit_type == EDIT_ACCOUNT ? new_secret(form.get(), id, &secret) : 0;
    if (secret_given < 0) {
        cgi_error(0);
        return;
    }
    bool same_name = false, type_changed = false;
    const int rc = store_change(PATH_CONFIG_DB, [&] {
        // Either kind of edit names an existing user, so that no edit can
        // bring a free slot back as a nameless user.
        user_record user;
        if (read_user(PATH_CONFIG_DB, id, &user) || user.enable == 0)
            return -1;
        user.enable = 1;
        const int32_t old_type = user.type;
        if (edit_type == EDIT_RIGHTS) {
            apply_user_rights(form.get(), &user);
        } else if (!take_account(form.get(), &user)) {
            same_name = true;
            return -1;
        }
        type_changed = user.type != old_type;
        return secret_given ? write_user_with_secret(PATH_CONFIG_DB, &user, &secret)
                            : write_user(PATH_CONFIG_DB, &user);
    });
    if (rc) {
        if (same_name)
            cgi_output(0, "SAMEUSER");
        return;
    }
    // A session may do what its account type allowed when it was opened:
    // a new type takes effect at the next login.
    if (type_changed)
        session_end_user(id);
    notify_users_changed(&id);
    cgi_output(0, "OK");
}

void on_user_delete(const char *arg)
{
    json_ptr form(json_parse_or_null(arg));
    int32_t id;
    if (!form || !user_rights_valid(form.get()) || !user_id_valid(form.get(), &id))
        return;
    // A free slot: all zero but its id, and no secret left behind for
    // whoever takes the slot next.
    user_record freed{};
    freed.id = id;
    user_secret_record no_secret{};
    no_secret.id = id;
    write_user_with_secret(PATH_CONFIG_DB, &freed, &no_secret);
    session_end_user(id);
    notify_users_changed(&id);
    op_log_simple(admin_reply, OP_CHANGE, OP_PARAM_USER_DELETE, 0);
    cgi_output(0, "OK");
}

void on_users_reload(const char *)
{
    notify_users_changed(nullptr);
    cgi_output(0, "OK");
}
