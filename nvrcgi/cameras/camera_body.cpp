/*
 * Checks and reads the camera endpoints' request bodies and query arguments. Rule tables decide
 * whether a parsed body is kept, and helpers take texts and channel ids from keys. Channel lists
 * are fitted into 64 fixed slots for the daemon. ask_about_channel joins these to send one
 * channel's question and maps each failure to its own cgi_error kind.
 */
#include "camera_body.h"

#include <algorithm>

#include "cameras.h"
#include "json_read.h"
#include "messaging.h"
#include "output.h"
#include "request_env.h"
#include "wire/common.h"

namespace {

// A missing key fails every rule, whatever its check; the return after the switch covers a check
// value outside the three named ones.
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
    // Rules run in table order, and the first one that fails drops the whole body.
    for (const key_rule &rule : rules)
        if (!key_passes(body.get(), rule))
            return nullptr;
    return body;
}

std::string_view body_text(json_object *body, const char *key)
{
    // An absent key or a value with no text reads as an empty view.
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

bool body_channel(json_object *body, const char *key, int32_t *channel)
{
    *channel = json_int_or_zero(body, key);
    // *channel keeps the value even when it is refused, so callers must test the result before
    // using it.
    return *channel >= 0 && *channel <= LAST_CHANNEL;
}

bool channel_list_fits(json_object *list)
{
    // The length is checked first, so a longer list is refused without its elements being read.
    if (json_count(list) > MAX_CHANNELS)
        return false;
    for (size_t i = 0; i < json_count(list); ++i) {
        const int32_t channel = json_object_get_int(json_at(list, i));
        if (channel < 0 || channel > LAST_CHANNEL)
            return false;
    }
    return true;
}

void fill_channel_slots(std::span<int32_t, MAX_CHANNELS> slots, json_object *list, int32_t past)
{
    // With the list [2, 7] and past 64, slots 0 and 1 get 2 and 7, and slots 2 through 63 get 64.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = i < json_count(list) ? json_object_get_int(json_at(list, i)) : past;
}

int32_t listed_channels(json_object *body, const char *array_key, const char *count_key,
                        std::span<int32_t, MAX_CHANNELS> channels)
{
    json_object *list = json_member(body, array_key);
    const int32_t asked = json_int_or_zero(body, count_key);
    // n is the smallest of the asked count, the array length and 64: cnt 5 with [1, 70, 3] gives n
    // 3, skips 70, and returns 2 with 1 and 3 in slots 0 and 1.
    const size_t n = asked > 0 ? std::min({static_cast<size_t>(asked), json_count(list), channels.size()}) : 0;
    int32_t listed = 0;
    for (size_t i = 0; i < n; ++i) {
        json_object *element = json_at(list, i);
        const int32_t channel = json_object_get_int(element);
        // A null element is skipped, though json_object_get_int would read it as 0.
        if (element && channel >= 0 && channel <= LAST_CHANNEL)
            channels[static_cast<size_t>(listed++)] = channel;
    }
    return listed;
}

void ask_about_channel(const char *arg, const channel_question &question)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(question.not_json);
        return;
    }
    int32_t channel;
    if (!body_channel(body.get(), question.key, &channel)) {
        cgi_error(question.refused);
        return;
    }
    // A result of 0 means no reply came; after a reply, the module's printer writes the answer.
    if (daemon_ask(cameras_reply, question.msg_id, channel_id_msg{channel}) == 0)
        cgi_error(question.unanswered);
}
