/*
 * Wraps json-c lookups so that a missing member, a wrong type or an index past the end gives
 * nullptr, 0 or "" instead of a failed read.
 */
#include "json_read.h"

json_object *json_member(json_object *obj, const char *key)
{
    json_object *value = nullptr;
    // get_ex fails for a non-object obj or a missing key; a JSON null member succeeds but leaves
    // value nullptr, so both read as absent.
    return json_object_object_get_ex(obj, key, &value) ? value : nullptr;
}

json_object *json_at(json_object *array, size_t i)
{
    if (!json_object_is_type(array, json_type_array) || i >= json_object_array_length(array))
        return nullptr;
    return json_object_array_get_idx(array, i);
}

size_t json_count(json_object *array)
{
    return json_object_is_type(array, json_type_array) ? json_object_array_length(array) : 0;
}

bool json_member_int(json_object *obj, const char *key, int32_t *out)
{
    // A member that is null is there: it reads as 0.
    json_object *value = nullptr;
    bool present = json_object_object_get_ex(obj, key, &value);
    *out = json_object_get_int(value);
    return present;
}

int32_t json_int_or_zero(json_object *obj, const char *key)
{
    return json_object_get_int(json_member(obj, key));
}

const char *json_text(json_object *value)
{
    const char *text = value ? json_object_get_string(value) : nullptr;
    return text ? text : "";
}
