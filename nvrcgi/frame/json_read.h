// Reading values out of a parsed request body.
//
// json-c turns any member into an integer or a text (a string "5" reads as
// 5, a number as its digits); these add presence and bounds: indexing an
// array that is not one, or past its end, yields nullptr instead of
// undefined behaviour, so a handler never reads beyond what the client sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <json-c/json.h>

// The member named key, or nullptr when obj is not an object, lacks it, or
// it is null.
json_object *json_member(json_object *obj, const char *key);

// Element i of array, or nullptr when array is not an array or is shorter.
json_object *json_at(json_object *array, size_t i);

// The number of elements of array; 0 when it is not an array.
size_t json_count(json_object *array);

// Whether obj has the member (null counts); *out gets its integer value (0
// when absent).
bool json_member_int(json_object *obj, const char *key, int32_t *out);

// The integer value of a member, 0 when absent.
int32_t json_int_or_zero(json_object *obj, const char *key);

// The text of a value, "" when it is missing (never nullptr).
const char *json_text(json_object *value);
