// The weekly schedules that a camera keeps itself: schedules A and C, and
// the exposure schedule whose spans carry an exposure time and a gain.
// Read from one camera, written to the listed cameras; the recorder stores
// none of them.
#include <memory>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "schedule_json.h"
#include "wire/cameras.h"

namespace {

// Spans shown per day: schedule A shows as many as a write fills, the
// others the twelve of the recorder's own schedules.
constexpr int SCHEDULE_A_SHOWN_SPANS = CAMERA_WEEK_WRITTEN_SPANS;
constexpr int SCHEDULE_SHOWN_SPANS = SCHEDULE_JSON_SPANS;

json_object *exposure_span_to_json(const exposure_span &span)
{
    json_object *o = schedule_span_to_json(span.span);
    json_add_int(o, "exposureTime", span.exposure_time);
    json_add_int(o, "gainLevel", span.gain_level);
    return o;
}

void exposure_span_from_json(json_object *element, exposure_span *span)
{
    schedule_span_from_json(element, &span->span);
    span->exposure_time = json_object_get_int(json_at(element, 3));
    span->gain_level = json_object_get_int(json_at(element, 4));
}

// {"schedule": [days 0 to 6, each its first shown_spans spans]} from a
// reply of one channel's schedule; a reply too short for it:
// {status:"CGI ERROR"}.
template <typename Reply, typename SpanToJson>
void print_week(int count, const void *payload, int shown_spans, SpanToJson span_to_json)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto reply = std::make_unique<Reply>(reply_item<Reply>(payload, 0));
    json_ptr answer(json_object_new_object());
    json_object *days = json_object_new_array();
    for (int d = 0; d < CAMERA_WEEK_SHOWN_DAYS; ++d) {
        json_object *spans = json_object_new_array();
        for (int s = 0; s < shown_spans; ++s)
            json_object_array_add(spans, span_to_json(reply->week.days[d].spans[s]));
        json_object_array_add(days, spans);
    }
    json_object_object_add(answer.get(), "schedule", days);
    print_json(1, answer.get());
    reply_received = 1;
}

// A schedule write: the body's channels (at most 64, each 0 to 63; else
// {status:"CGI ERROR"}) in the request's slots, -1 past them, and spans 0
// to 9 of days 0 to 6 from `schedule`; the message carries the first sent
// bytes.  A body that is not JSON gets no answer.
template <typename Request, typename SpanFromJson>
void write_week(const char *arg, int32_t msg_id, int32_t sent, SpanFromJson span_from_json)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    json_object *channels = json_member(body.get(), "channel");
    if (!channel_list_fits(channels)) {
        cgi_error(1);
        return;
    }
    auto request = std::make_unique<Request>();
    *request = {};
    fill_channel_slots(request->channels, channels, -1);
    json_object *days = json_member(body.get(), "schedule");
    for (int d = 0; d < CAMERA_WEEK_SHOWN_DAYS; ++d) {
        json_object *day = json_at(days, static_cast<size_t>(d));
        for (int s = 0; s < CAMERA_WEEK_WRITTEN_SPANS; ++s)
            span_from_json(json_at(day, static_cast<size_t>(s)), &request->week.days[d].spans[s]);
    }
    daemon_notify(cameras_reply, msg_id, request.get(), sent);
    cgi_output(0, "OK");
}

} // namespace

void on_camera_schedule_a_read(const char *arg)
{
    ask_about_channel(arg, {MSG_CAMERA_SCHEDULE_A_READ, "id", NO_ANSWER, 1, 1});
}

void on_exposure_schedule_read(const char *arg)
{
    ask_about_channel(arg, {MSG_EXPOSURE_SCHEDULE_READ, "id", NO_ANSWER, 1, 1});
}

void on_camera_schedule_c_read(const char *arg)
{
    ask_about_channel(arg, {MSG_CAMERA_SCHEDULE_C_READ, "id", NO_ANSWER, 1, 1});
}

void on_camera_schedule_a_write(const char *arg)
{
    write_week<camera_schedule_request>(arg, MSG_CAMERA_SCHEDULE_A_WRITE, CAMERA_SCHEDULE_SENT, schedule_span_from_json);
}

void on_exposure_schedule_write(const char *arg)
{
    write_week<exposure_schedule_request>(arg, MSG_EXPOSURE_SCHEDULE_WRITE, EXPOSURE_SCHEDULE_SENT,
                                          exposure_span_from_json);
}

void on_camera_schedule_c_write(const char *arg)
{
    write_week<camera_schedule_request>(arg, MSG_CAMERA_SCHEDULE_C_WRITE, CAMERA_SCHEDULE_SENT, schedule_span_from_json);
}

void print_camera_schedule_a(int count, const void *payload, uint32_t)
{
    print_week<camera_schedule_reply>(count, payload, SCHEDULE_A_SHOWN_SPANS, schedule_span_to_json);
}

void print_exposure_schedule(int count, const void *payload, uint32_t)
{
    print_week<exposure_schedule_reply>(count, payload, SCHEDULE_SHOWN_SPANS, exposure_span_to_json);
}

void print_camera_schedule_c(int count, const void *payload, uint32_t)
{
    print_week<camera_schedule_reply>(count, payload, SCHEDULE_SHOWN_SPANS, schedule_span_to_json);
}
