/*
 * Adds integer and text members to json-c objects and prints a finished object as compact JSON
 * through cgi_output.
 */
#include "json_write.h"

#include "output.h"

void json_add_int(json_object *object, const char *key, int32_t value)
{
    json_object_object_add(object, key, json_object_new_int(value));
}

void json_add_text(json_object *object, const char *key, std::string_view value)
{
    json_object_object_add(object, key, json_object_new_string_len(value.data(), static_cast<int>(value.size())));
}

void print_json(int kind, json_object *value)
{
    // PLAIN drops whitespace and NOSLASHESCAPE leaves '/' unescaped, so a path is printed as it
    // was stored.
    cgi_output(kind, json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE));
}
