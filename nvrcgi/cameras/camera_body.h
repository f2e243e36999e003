// Request bodies and arguments of the camera endpoints.
//
// Keys read as json-c reads them: an absent integer is 0, an absent text
// empty.  Checks that a body must pass are tables of key rules.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "json_read.h"
#include "json_util.h"
#include "text.h"

enum class key_check : uint8_t {
    PRESENT,    // the key is there, whatever its value
    NOT_EMPTY,  // a text that is not empty
    RANGE,      // an integer from min to max
};

struct key_rule {
    const char *key;
    key_check check;
    int32_t min = 0;
    int32_t max = 0;
};

// The parsed body when it is JSON that passes every rule, in order; else null.
json_ptr parse_checked_body(const char *arg, std::span<const key_rule> rules);

std::string_view body_text(json_object *body, const char *key);

// Copies a body text into a fixed-width field, cut at width - 1.
template <size_t N>
void take_text(char (&field)[N], json_object *body, const char *key)
{
    copy_text(field, body_text(body, key));
}

// A channel id given as a decimal query text.  0, or -1 when the text is
// not a whole decimal number within 0 to LAST_CAMERA_ID.
int parse_channel_arg(const char *arg, int32_t *channel);

