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
#include "records/channels.h"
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

// The channels that the camera-side settings and the store know: 0 to 63.
inline constexpr int32_t LAST_CHANNEL = MAX_CHANNELS - 1;

// Whether the body's integer key (0 when absent) names one of them; *channel
// gets the value either way.
bool body_channel(json_object *body, const char *key, int32_t *channel);

// A list of channels that a request sends to the daemon in 64 slots fits
// when it has at most 64 elements, each 0 to 63.
bool channel_list_fits(json_object *list);
// Element i of a fitting list into slot i, past into every slot after it.
void fill_channel_slots(std::span<int32_t, MAX_CHANNELS> slots, json_object *list, int32_t past);

// The channels a request for several cameras names: of the first count_key
// elements of array_key (no more than the array holds, at most 64), those
// that are channels 0 to 63, in their order, into channels from slot 0.
// Returns how many; 0 when the count is not above 0.
int32_t listed_channels(json_object *body, const char *array_key, const char *count_key,
                        std::span<int32_t, MAX_CHANNELS> channels);

// A question about one channel: the body names the channel (0 to 63) under
// key, and the daemon is asked msg_id with it and waited for; the module's
// printer answers.  The other answers are cgi_error kinds, NO_ANSWER
// printing nothing at all.
inline constexpr int NO_ANSWER = -1;
struct channel_question {
    int32_t msg_id;
    const char *key;
    int not_json;    // the body is not JSON
    int refused;     // the channel is outside 0 to 63
    int unanswered;  // no reply came
};
void ask_about_channel(const char *arg, const channel_question &question);
