// Record search: which recordings of a channel lie between two times, page
// by page, answered either as a list of sections or as a map of one day.
#include "playback.h"

#include <algorithm>
#include <cstring>

#include "access.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "wire/playback.h"

namespace {

json_object *section_json(const section_record &s)
{
    json_object *o = json_object_new_object();
    json_add_text(o, "startTime", s.start_time);
    json_add_text(o, "endTime", s.end_time);
    json_add_int(o, "recordType", s.record_type);
    json_add_int(o, "lock", s.lock);
    return o;
}

// end: the minute that ends the section, or MINUTES_PER_DAY when the
// section runs to the end of the day.
void add_day_section(json_object *sections, int type, int start, int end)
{
    char text[LOCAL_TIME_TEXT_SIZE];
    json_object *o = json_object_new_object();
    local_time_text(static_cast<std::time_t>(start) * 60, text);
    json_object_object_add(o, "startTime", json_object_new_string(text));
    const bool to_day_end = end == MINUTES_PER_DAY;
    local_time_text(static_cast<std::time_t>(to_day_end ? end - 1 : end) * 60, text);
    // A section that runs to the end of the day ends at 24:00, which no
    // clock shows: the text of the last minute is changed to say it.
    if (to_day_end && std::strlen(text) == 19) {
        text[12] = '4';
        text[14] = '0';
        text[15] = '0';
    }
    json_object_object_add(o, "endTime", json_object_new_string(text));
    json_add_int(o, "recordType", type);
    json_object_array_add(sections, o);
}

} // namespace

int device_channel_count()
{
    return std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, CHANNEL_MASK_BYTES);
}

void on_record_search(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0, session = 0, stream = 0;
    if (!json_member_int(body.get(), "channelId", &channel) || !json_member_int(body.get(), "sid", &session) ||
        !json_member_int(body.get(), "streamType", &stream) || !body_has(body.get(), "time") ||
        !body_has(body.get(), "endTime"))
        return;
    if (require_play_back(channel))
        return;

    search_request request{};
    const int channels = device_channel_count();
    for (int i = 0; i < channels; ++i)
        request.channel_mask[i] = i == channel ? '1' : '0';
    request.one = 1;
    request.sub_stream = stream == 1 ? 1 : 0;
    request.minus_one[0] = request.minus_one[1] = -1;
    copy_text(request.start_time, json_text(json_member(body.get(), "time")));
    copy_text(request.end_time, json_text(json_member(body.get(), "endTime")));

    // The client's earlier search is released before a new one starts, so
    // the daemon does not keep one search per page view.
    if (session >= 0) {
        session_list_msg list{};
        list.session_ids[0] = session;
        list.count = 1;
        daemon_notify(playback_reply, MSG_SESSIONS_CLOSE, list);
        daemon_notify(playback_reply, MSG_SEARCH_RELEASE, session_id_msg{session});
    }
    if (daemon_ask(playback_reply, MSG_SEARCH, request) == 0)
        cgi_error(1);
}

void on_search_page(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    search_page_request request{json_int_or_zero(body.get(), "sid"), json_int_or_zero(body.get(), "page")};
    if (daemon_ask(playback_reply, MSG_SEARCH_PAGE, request) == 0)
        cgi_error(1);
}

// Replies 6159 and 6161: the sections of one page, in the daemon's order.
void print_sections(int count, const void *payload, uint32_t)
{
    json_ptr answer(json_object_new_object());
    if (count < 1) {
        json_object_object_add(answer.get(), "status", json_object_new_string("NO MATCHES"));
    } else {
        json_object *sections = json_object_new_array();
        for (int i = 0; i < count; ++i)
            json_object_array_add(sections, section_json(reply_item<section_record>(payload, i)));
        json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
        json_add_int(answer.get(), "camId", reply_item<section_record>(payload, count - 1).channel);
        json_add_int(answer.get(), "sectionNum", count);
        json_add_int(answer.get(), "sid", reply_item<section_record>(payload, 0).session_id);
        json_object_object_add(answer.get(), "section", sections);
    }
    print_json(1, answer.get());
    reply_received = 1;
}

// Replies 8101 and 8501: the record type of every minute of one day, told
// as the runs of minutes that share a type.  Only the first item is read.
void print_day_map(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        cgi_error(1);
        reply_received = 1;
        return;
    }
    const day_map map = reply_item<day_map>(payload, 0);
    json_object *sections = json_object_new_array();
    int open_type = 0, open_start = 0;
    for (int m = 0; m < MINUTES_PER_DAY; ++m) {
        if (map.minutes[m] == open_type)
            continue;
        if (open_type != 0)
            add_day_section(sections, open_type, open_start, m);
        open_type = map.minutes[m];
        open_start = m;
    }
    if (open_type != 0)
        add_day_section(sections, open_type, open_start, MINUTES_PER_DAY);

    const int found = static_cast<int>(json_object_array_length(sections));
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string(found ? "OK" : "NO MATCHES"));
    json_add_int(answer.get(), "camId", map.channel);
    json_add_int(answer.get(), "sectionNum", found);
    json_object_object_add(answer.get(), "section", sections);
    print_json(1, answer.get());
    reply_received = 1;
}
