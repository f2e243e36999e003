// Building and printing JSON answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json_util.h"
#include "text.h"

// Adds an integer or a text member.
void json_add_int(json_object *object, const char *key, int32_t value);
void json_add_text(json_object *object, const char *key, std::string_view value);

// A fixed-width text field, read up to its NUL or its end, never past it.
template <size_t N>
void json_add_text(json_object *object, const char *key, const char (&field)[N])
{
    json_add_text(object, key, field_text(field));
}

// Prints value's compact JSON text with cgi_output of the given kind
// (0 plain text, 1 JSON).
void print_json(int kind, json_object *value);
