// A channel's exposure table: the pairs of exposure time and gain level
// that the image page keeps in the store.
#include <algorithm>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/exposure.h"

namespace {

// The body of an exposure request when it is JSON (else nothing is
// printed); an answer of {status:"CGI ERROR"} when its channel is not 0 to 63.
json_ptr exposure_body(const char *arg, int32_t *channel)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return nullptr;
    if (!body_channel(body.get(), "channel", channel)) {
        cgi_error(1);
        return nullptr;
    }
    return body;
}

} // namespace

void on_exposure_write(const char *arg)
{
    exposure_table table{};
    json_ptr body = exposure_body(arg, &table.id);
    if (!body)
        return;
    json_object *pairs = json_member(body.get(), "exposure");
    table.count = static_cast<int32_t>(std::min<size_t>(json_count(pairs), EXPOSURE_ENTRIES));
    for (int32_t i = 0; i < table.count; ++i) {
        json_object *pair = json_at(pairs, static_cast<size_t>(i));
        table.entries[i] = {json_int_or_zero(pair, "exposureTime"), json_int_or_zero(pair, "gainLevel")};
    }
    write_exposure(PATH_CONFIG_DB, &table);
    cgi_output(0, "OK");
}

void on_exposure_read(const char *arg)
{
    int32_t channel;
    json_ptr body = exposure_body(arg, &channel);
    if (!body)
        return;
    exposure_table table;
    read_exposure(PATH_CONFIG_DB, channel, &table);
    // The stored count is the store's word: never more entries than the table holds.
    const int32_t count = std::min(table.count, EXPOSURE_ENTRIES);
    if (count < 1) {
        cgi_error(1);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int32_t i = 0; i < count; ++i) {
        json_object *pair = json_object_new_object();
        json_add_int(pair, "exposureTime", table.entries[i].exposure_time);
        json_add_int(pair, "gainLevel", table.entries[i].gain_level);
        json_object_array_add(list, pair);
    }
    json_object_object_add(answer.get(), "exposure", list);
    print_json(1, answer.get());
}
