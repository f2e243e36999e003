// A camera's image profiles (seven, each active in a daily time window)
// and its sixteen image areas: read from one camera, written to one or to
// several through the daemon.
#include <algorithm>
#include <utility>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "wire/cameras.h"

namespace {

// The profile fields and their keys, in the order printed (note maxShutter
// before minShutter).
constexpr std::pair<const char *, int32_t image_profile::*> PROFILE_KEYS[] = {
    {"enable", &image_profile::enable},
    {"startHour", &image_profile::startHour},
    {"startMinute", &image_profile::startMinute},
    {"endHour", &image_profile::endHour},
    {"endMinute", &image_profile::endMinute},
    {"exposureLevel", &image_profile::exposureLevel},
    {"maxShutter", &image_profile::maxShutter},
    {"minShutter", &image_profile::minShutter},
    {"gainLevel", &image_profile::gainLevel},
    {"irCutLatency", &image_profile::irCutLatency},
    {"irCutState", &image_profile::irCutState},
    {"irLedState", &image_profile::irLedState},
    {"colorMode", &image_profile::colorMode},
};

// Area fields in the order they are read and printed. take_fields and fields_json walk this table
// and PROFILE_KEYS the same way, so a field added to a table is both parsed and printed.
constexpr std::pair<const char *, int32_t image_area::*> AREA_KEYS[] = {
    {"enable", &image_area::enable}, {"left", &image_area::left},     {"top", &image_area::top},
    {"right", &image_area::right},   {"bottom", &image_area::bottom},
};

// Sets every member named in keys from json_int_or_zero of its key in obj, overwriting whatever
// the record held.
template <typename Record, size_t N>
void take_fields(Record *record, const std::pair<const char *, int32_t Record::*> (&keys)[N], json_object *obj)
{
    for (const auto &[key, field] : keys)
        record->*field = json_int_or_zero(obj, key);
}

// Returns a new object with "id" first, then each field in table order; the caller adds it to a
// parent array.
template <typename Record, size_t N>
json_object *fields_json(int32_t id, const Record &record, const std::pair<const char *, int32_t Record::*> (&keys)[N])
{
    json_object *o = json_object_new_object();
    json_add_int(o, "id", id);
    for (const auto &[key, field] : keys)
        json_add_int(o, key, record.*field);
    return o;
}

// Marks the profile as one the request sets and takes its fields.
void set_profile(image_profile *profile, json_object *obj)
{
    take_fields(profile, PROFILE_KEYS, obj);
    // Set after the fields, since PROFILE_KEYS has no marker; profiles the request leaves alone
    // keep 0 from the zeroed request.
    profile->marker = 1;
}

// With seven profiles, ids 0 to 6 are accepted.
constexpr int32_t LAST_PROFILE = IMAGE_PROFILES - 1;
// The area command names areas 0 to 16, one more than the list holds.
constexpr int32_t LAST_AREA_COMMAND_ID = IMAGE_AREAS;

} // namespace

void on_image_profiles_read(const char *arg)
{
    ask_about_channel(arg, {MSG_IMAGE_PROFILES_READ, "id", NO_ANSWER, 1, 1});
}

void on_image_profile_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    // A body that is not JSON gets no answer at all.
    if (!body)
        return;
    image_profiles_request request{};
    const int32_t profile = json_int_or_zero(body.get(), "id");
    // A bad channel, or a profile id outside 0 to LAST_PROFILE, answers error 1 and sends nothing.
    if (!body_channel(body.get(), "channel", &request.channel) || profile < 0 || profile > LAST_PROFILE) {
        cgi_error(1);
        return;
    }
    set_profile(&request.profiles[profile], body.get());
    daemon_notify(cameras_reply, MSG_IMAGE_PROFILES_WRITE, request);
    cgi_output(0, "OK");
}

void on_image_profiles_write_many(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    image_profiles_request request{};
    json_object *profiles = json_member(body.get(), "image");
    // List position i fills profile i; entries past IMAGE_PROFILES are ignored, and a null entry
    // leaves its profile unmarked.
    for (size_t i = 0; i < std::min<size_t>(json_count(profiles), IMAGE_PROFILES); ++i)
        if (json_object *profile = json_at(profiles, i))
            set_profile(&request.profiles[i], profile);
    int32_t channels[MAX_CHANNELS];
    const int32_t listed = listed_channels(body.get(), "chnid", "cnt", channels);
    // The one request is sent once per listed channel with only its channel changed; when no
    // channels are listed nothing is sent, yet the answer is still OK.
    for (int32_t i = 0; i < listed; ++i) {
        request.channel = channels[i];
        daemon_notify(cameras_reply, MSG_IMAGE_PROFILES_WRITE, request);
    }
    cgi_output(0, "OK");
}

void on_image_areas_read(const char *arg)
{
    ask_about_channel(arg, {MSG_IMAGE_AREAS_READ, "id", NO_ANSWER, 1, 1});
}

void on_image_areas_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    image_areas_request request{};
    request.enable = json_int_or_zero(body.get(), "enable");
    json_object *areas = json_member(body.get(), "area");
    // List position i fills area i; areas past the end of the list stay zero.
    for (size_t i = 0; i < std::min<size_t>(json_count(areas), IMAGE_AREAS); ++i)
        take_fields(&request.areas[i], AREA_KEYS, json_at(areas, i));
    // Unlike the profile write, one message carries every channel, and count says how many slots
    // of channels are filled.
    request.count = listed_channels(body.get(), "chnid", "cnt", request.channels);
    daemon_notify(cameras_reply, MSG_IMAGE_AREAS_WRITE, request);
    cgi_output(0, "OK");
}

void on_image_area_command(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    image_area_command command{};
    command.area_id = json_int_or_zero(body.get(), "area_id");
    // A missing body, a bad channel or an area id outside 0 to LAST_AREA_COMMAND_ID all answer
    // error 1.
    if (!body || !body_channel(body.get(), "chan_id", &command.chan_id) || command.area_id < 0 ||
        command.area_id > LAST_AREA_COMMAND_ID) {
        cgi_error(1);
        return;
    }
    daemon_notify(cameras_reply, MSG_IMAGE_AREA_COMMAND, command);
    cgi_output(0, "OK");
}

// Reply 8278: all seven profiles, each with its number.
void print_image_profiles(int count, const void *payload, uint32_t)
{
    // With no record, the reply is reported as unreadable and nothing is printed.
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    // Only the first record is read; all profiles print, set or not, each numbered by its
    // position.
    const auto reply = reply_item<image_profiles_reply>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int32_t i = 0; i < IMAGE_PROFILES; ++i)
        json_object_array_add(list, fields_json(i, reply.profiles[i], PROFILE_KEYS));
    json_object_object_add(answer.get(), "image", list);
    print_json(1, answer.get());
    // reply_received is set only after a full printout, never on the unreadable path.
    reply_received = 1;
}

// Reply 8271: the switch, the camera's SDK version and all sixteen areas.
void print_image_areas(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    // Only the first record is read; the sixteen areas print numbered 0 to 15, one fewer than the
    // area command accepts.
    const auto reply = reply_item<image_areas_reply>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "enable", reply.enable);
    json_add_text(answer.get(), "sdkversion", reply.sdkversion);
    json_object *list = json_object_new_array();
    for (int32_t i = 0; i < IMAGE_AREAS; ++i)
        json_object_array_add(list, fields_json(i, reply.areas[i], AREA_KEYS));
    json_object_object_add(answer.get(), "area", list);
    print_json(1, answer.get());
    reply_received = 1;
}
