#include "camera_body.h"

#include "cameras.h"
#include "json_read.h"
#include "request_env.h"

namespace {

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
        int32_t v = json_int_or_zero(body, rule.key);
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

std::string_view body_text(json_object *body, const char *key)
{
    json_object *value = json_member(body, key);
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
    return parse_whole_number(arg, 0, LAST_CAMERA_ID, channel);
}
