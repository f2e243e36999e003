// The recorder's own on-screen display of a channel: the channel name it
// shows (the channel's name everywhere), the date and time formats, where
// both are drawn, and the transparency.
#include "events.h"

#include <charconv>
#include <cmath>
#include <string>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/osd.h"
#include "request_env.h"
#include "store.h"
#include "text.h"
#include "wire/events.h"

namespace {

// The rename page keeps names to the width older pages show.
constexpr size_t RENAME_WIDTH = 32;
constexpr int32_t LAST_DATE_FORMAT = 3;

bool member_in(json_object *body, const char *key, int32_t min, int32_t max, int32_t *out)
{
    return json_member_int(body, key, out) && *out >= min && *out <= max;
}

// A position is present, finite (json-c reads 1e999 as infinity, which
// would print as text that is not JSON) and not negative.
bool member_position(json_object *body, const char *key, double *out)
{
    json_object *value = nullptr;
    if (!json_object_object_get_ex(body, key, &value))
        return false;
    *out = json_object_get_double(value);
    return std::isfinite(*out) && *out >= 0;
}

// Every key present and in range; the record gets all but the name, which
// is left in *name.
bool read_osd_body(json_object *body, osd_record *r, json_object **name)
{
    return member_in(body, "camId", 0, MAX_CHANNELS - 1, &r->camId) &&
           json_object_object_get_ex(body, "camName", name) && member_in(body, "showName", 0, 1, &r->showName) &&
           member_in(body, "showDate", 0, 1, &r->showDate) && member_in(body, "showWeek", 0, 1, &r->showWeek) &&
           member_in(body, "dateFormat", 0, LAST_DATE_FORMAT, &r->dateFormat) &&
           member_in(body, "timeFormat", 0, 1, &r->timeFormat) && member_position(body, "datePosX", &r->datePosX) &&
           member_position(body, "datePosY", &r->datePosY) && member_position(body, "namePosX", &r->namePosX) &&
           member_position(body, "namePosY", &r->namePosY) && member_in(body, "alpha", 0, INT32_MAX, &r->alpha);
}

// A position as the shortest text that reads back as the same double, with
// a fraction ("0.92", not "0.92000000000000004"; "1.0", not "1").
json_object *position_json(double value)
{
    char digits[32];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, ec == std::errc() ? end : digits);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return json_object_new_double_s(value, text.c_str());
}

} // namespace

void on_osd_read(const char *arg)
{
    int32_t channel = 0;
    if (parse_whole_number(arg, 0, MAX_CHANNELS - 1, &channel))
        return;
    osd_record r;
    read_osd(PATH_CONFIG_DB, channel, &r);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "camId", channel);
    json_add_text(answer.get(), "camName", r.camName);
    json_add_int(answer.get(), "showName", r.showName);
    json_add_int(answer.get(), "showDate", r.showDate);
    json_add_int(answer.get(), "showWeek", r.showWeek);
    json_add_int(answer.get(), "dateFormat", r.dateFormat);
    json_add_int(answer.get(), "timeFormat", r.timeFormat);
    for (const auto &[key, value] : {std::pair{"datePosX", r.datePosX}, std::pair{"datePosY", r.datePosY},
                                     std::pair{"namePosX", r.namePosX}, std::pair{"namePosY", r.namePosY}})
        json_object_object_add(answer.get(), key, position_json(value));
    json_add_int(answer.get(), "alpha", r.alpha);
    print_json(1, answer.get());
}

void on_osd_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    osd_record asked{};
    json_object *name = nullptr;
    if (!body || !read_osd_body(body.get(), &asked, &name))
        return;
    copy_text(asked.camName, json_text(name));
    write_osd(PATH_CONFIG_DB, &asked); // every stored field comes from the body
    daemon_notify(events_reply, MSG_OSD_CHANGED, osd_change_msg{asked.camId, 1, 0});
    cgi_output(0, "OK");
}

// A channel the recorder lacks is refused like a body that does not parse:
// nothing is printed or stored.
void on_osd_rename(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0;
    if (!body || !member_in(body.get(), "camId", 0, MAX_CHANNELS - 1, &channel))
        return;
    const char *name = json_text(json_member(body.get(), "camName"));
    store_change(PATH_CONFIG_DB, [&] {
        osd_record r;
        read_osd(PATH_CONFIG_DB, channel, &r);
        copy_text(r.camName, RENAME_WIDTH, name);
        return write_osd(PATH_CONFIG_DB, &r);
    });
    cgi_output(0, "OK");
}
