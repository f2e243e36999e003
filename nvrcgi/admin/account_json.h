// The JSON side of accounts: answers, the user form of the user pages, and
// the channel masks that follow its channel texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "json_write.h"
#include "records/user.h"

// The list form of a user; "password" is always empty: stored secrets never
// leave the store.
json_ptr user_to_json(const user_record &user);

// The checks that add, rights edit and delete share: "type" present and 0
// to 3, "permission" and "remotePermission" present and -1 or above.
bool user_rights_valid(json_object *form);

// "id" present and a user slot (0 to 99); *id gets it.
bool user_id_valid(json_object *form, int32_t *id);

// Sets permission, remote permission and the four channel texts of the
// form, and updates each channel mask from its text.
void apply_user_rights(json_object *form, user_record *user);
