// Questions to the core daemon about streams: whether a channel's camera
// supports ANR, and the primary and secondary streams of the channels.
#include "recording.h"

#include <algorithm>
#include <cstring>

#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "wire/recording.h"

namespace {

// Builds a JSON array from the first count values.
json_object *int_array(const int32_t *values, int count)
{
    json_object *array = json_object_new_array();
    for (int i = 0; i < count; ++i)
        json_object_array_add(array, json_object_new_int(values[i]));
    return array;
}

} // namespace

void on_anr_support(const char *arg)
{
    // query_channel gives -1 for anything other than a channel 0 to 63, and then no question is
    // sent.
    channel_id_msg request{query_channel(arg)};
    if (request.channel < 0)
        return;
    // When daemon_ask returns 0, cgi_error(1) is output instead of the answer.
    if (daemon_ask(recording_reply, MSG_ANR_SUPPORT, request) == 0)
        cgi_error(1);
}

void on_stream_list(const char *)
{
    if (daemon_ask(recording_reply, MSG_STREAM_LIST, nullptr, 0) == 0)
        cgi_error(1);
}

void print_anr_support(int count, const void *payload, uint32_t)
{
    // With no reply item nothing is printed and reply_received stays unset.
    if (count < 1)
        return;
    anr_support r;
    // The payload is copied into a local struct instead of being read in place.
    std::memcpy(&r, payload, sizeof r);
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "chnid", json_object_new_int(r.channel));
    json_object_object_add(answer.get(), "support", json_object_new_int(r.support));
    print_json(1, answer.get());
    reply_received = 1;
}

// The reply's count is trusted only as far as its arrays reach.
void print_stream_list(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return;
    stream_list r;
    std::memcpy(&r, payload, sizeof r);
    // The count is held to the array size: 100 becomes 64 and -3 becomes 0, and "size" reports
    // that clamped number.
    const int listed = std::clamp(r.count, 0, MAX_CHANNELS);
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "primary", int_array(r.primary, listed));
    json_object_object_add(answer.get(), "secondary", int_array(r.secondary, listed));
    json_object_object_add(answer.get(), "size", json_object_new_int(listed));
    print_json(1, answer.get());
    reply_received = 1;
}
