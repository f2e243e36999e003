// Building the JSON answers of the camera endpoints.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json_util.h"
#include "text.h"

inline void json_add_int(json_object *object, const char *key, int32_t value)
{
    json_object_object_add(object, key, json_object_new_int(value));
}

// A fixed-width text field, read up to its NUL or its end, never past it.
template <size_t N>
void json_add_text(json_object *object, const char *key, const char (&field)[N])
{
    std::string_view text = field_text(field);
    json_object_object_add(object, key, json_object_new_string_len(text.data(), static_cast<int>(text.size())));
}

// Prints value as the JSON answer (cgi_output kind 1).
void print_json(json_object *value);
