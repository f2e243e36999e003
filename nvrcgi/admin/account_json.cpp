/*
 * Converts user records to the JSON form of the admin pages and back. The functions also check a
 * form's rights and id. apply_user_rights does no checking of its own, so it copies whatever the
 * form holds.
 */
#include "account_json.h"

#include "json_read.h"
#include "schedule_json.h"
#include "text.h"

namespace {

constexpr int MIN_PERMISSION = -1;

// The four channel texts with the mask each one drives.
struct channel_field {
    // Pointers to members let one loop read and write all four channel texts and their masks.
    const char *key;
    char (user_record::*text)[66];
    uint32_t user_record::*mask;
};
constexpr channel_field CHANNEL_FIELDS[] = {
    {"localliveview", &user_record::local_live_view, &user_record::local_live_mask},
    {"localplayback", &user_record::local_playback, &user_record::local_playback_mask},
    {"remoteliveview", &user_record::remote_live_view, &user_record::remote_live_mask},
    {"remoteplayback", &user_record::remote_playback, &user_record::remote_playback_mask},
};

bool int_in_range(json_object *form, const char *key, int32_t min, int32_t max)
{
    int32_t v;
    // A missing or non-integer member fails the check.
    return json_member_int(form, key, &v) && v >= min && v <= max;
}

} // namespace

json_ptr user_to_json(const user_record &u)
{
    json_ptr obj(json_object_new_object());
    json_add_int(obj.get(), "id", u.id);
    json_add_int(obj.get(), "enable", u.enable);
    json_add_text(obj.get(), "name", field_text(u.name));
    // The password is always sent empty, so the stored password never leaves the record.
    json_add_text(obj.get(), "password", "");
    json_add_int(obj.get(), "type", u.type);
    json_add_int(obj.get(), "permission", u.permission);
    json_add_int(obj.get(), "remotePermission", u.remote_permission);
    for (const channel_field &f : CHANNEL_FIELDS)
        json_add_text(obj.get(), f.key, field_text(u.*f.text));
    return obj;
}

bool user_rights_valid(json_object *form)
{
    return int_in_range(form, "type", 0, MAX_USER_TYPE) &&
           int_in_range(form, "permission", MIN_PERMISSION, INT32_MAX) &&
           int_in_range(form, "remotePermission", MIN_PERMISSION, INT32_MAX);
}

bool user_id_valid(json_object *form, int32_t *id)
{
    // Accepts ids from 0 to MAX_USER_COUNT - 1.
    return json_member_int(form, "id", id) && *id >= 0 && *id < MAX_USER_COUNT;
}

void apply_user_rights(json_object *form, user_record *user)
{
    // A missing permission becomes 0; the user's type is not touched here.
    user->permission = json_int_or_zero(form, "permission");
    user->remote_permission = json_int_or_zero(form, "remotePermission");
    for (const channel_field &f : CHANNEL_FIELDS) {
        copy_text(user->*f.text, json_text(json_member(form, f.key)));
        // The mask is rebuilt from the text as stored, after any truncation to the field, with the
        // current mask passed in.
        user->*f.mask = channel_mask_from_text(user->*f.mask, field_text(user->*f.text));
    }
}
