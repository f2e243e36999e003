#include "camera_body.h"

#include <cerrno>
#include <cstdlib>

#include "cameras.h"

namespace {

// The value of key, or nullptr when the key is absent (or holds null).
json_object *body_value(json_object *body, const char *key)
{
    json_object *value = nullptr;
    return json_object_object_get_ex(body, key, &value) ? value : nullptr;
}

bool key_passes(json_object *body, const key_rule &rule)
{
    if (!json_object_object_get_ex(body, rule.key, nullptr))
        return false;
    switch (rule.check) {
    case key_check::PRESENT:
        return true;
    case key_check::NOT_EMPTY:
        return !body_text(body, rule.key).empty();
    case key_check::RANGE: {
        int32_t v = body_int(body, rule.key);
        return v >= rule.min && v <= rule.max;
    }
    }
    return false;
}

} // namespace

json_ptr parse_checked_body(const char *arg, std::span<const key_rule> rules)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return nullptr;
    for (const key_rule &rule : rules)
        if (!key_passes(body.get(), rule))
            return nullptr;
    return body;
}

int32_t body_int(json_object *body, const char *key)
{
    return json_object_get_int(body_value(body, key));
}

std::string_view body_text(json_object *body, const char *key)
{
    json_object *value = body_value(body, key);
    const char *text = value ? json_object_get_string(value) : nullptr;
    if (!text)
        return {};
    // A string may hold a NUL of its own; other values read as their JSON text.
    if (json_object_is_type(value, json_type_string))
        return {text, static_cast<size_t>(json_object_get_string_len(value))};
    return text;
}

int parse_channel_arg(const char *arg, int32_t *channel)
{
    if (!arg || !*arg)
        return -1;
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(arg, &end, 10);
    if (errno || *end != '\0' || v < 0 || v > LAST_CAMERA_ID)
        return -1;
    *channel = static_cast<int32_t>(v);
    return 0;
}
