// The JSON side of accounts: answers, the user form of the user pages, and
// the channel masks that follow its channel texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "json_util.h"
#include "records/user.h"

// Adds an integer or a text member.
void json_add_int(json_object *obj, const char *key, int32_t v);
void json_add_text(json_object *obj, const char *key, std::string_view v);

// Prints value's compact JSON text with cgi_output of the given kind.
void print_json(int kind, json_object *value);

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

// Updates mask from a channel text: position c below 32 sets bit c when it
// is '1' and clears it otherwise; bits beyond the text keep their value.
uint32_t channel_mask_from_text(uint32_t mask, std::string_view text);
