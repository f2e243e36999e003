// People counting (smart event 7): the camera's counting line, on-screen
// counters and thresholds, read and written through the core daemon.
#include "events.h"

#include <span>

#include "json_read.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "smart.h"
#include "wire/analytics.h"

namespace {

// The block's integers after the line, as the page names them.
struct counting_key {
    // Page key that names this member in both the JSON answer and the JSON request.
    const char *key;
    // Pointer to the int32 member, so one table drives reading (block.*member) and writing alike.
    int32_t people_counting_block::*member;
};
// Order matters: the printer emits the first two entries, then width and height, then the rest, so
// the JSON key order follows this table.
constexpr counting_key COUNTING_KEYS[] = {
    {"osd", &people_counting_block::osd},
    {"text", &people_counting_block::text},
    {"fontSize", &people_counting_block::font_size},
    {"triggerEnable", &people_counting_block::trigger_enable},
    {"triggerEnableByIn", &people_counting_block::trigger_by_in},
    {"inThresholds", &people_counting_block::in_threshold},
    {"triggerEnableByOut", &people_counting_block::trigger_by_out},
    {"outThresholds", &people_counting_block::out_threshold},
    {"triggerEnableBySum", &people_counting_block::trigger_by_sum},
    {"sumThresholds", &people_counting_block::sum_threshold},
};

// A longer "position" text is cut to its first 127 characters before parsing.
constexpr size_t POSITION_TEXT = 127;

} // namespace

void on_people_counting_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    // camera_channel accepts only 0 to 63 here and has already answered when it returns false; a
    // camera that does not reply is answered with cgi_error kind 1.
    if (camera_channel(body.get(), "channel", true, 1, &channel))
        ask_camera(MSG_PEOPLE_COUNTING_READ, channel_id_msg{channel}, 1);
}

void print_people_counting(int count, const void *payload, uint32_t)
{
    people_counting_block block;
    // framed_record has answered the JSON error when the reply holds no block or the frame is not
    // above 0 in both dimensions, so line_to_web never divides by zero.
    if (!framed_record(count, payload, &block))
        return;
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_int(a, "enable", block.enable);
    const std::span<const counting_key> keys = COUNTING_KEYS;
    for (const counting_key &k : keys.first(2)) // osd, text
        json_add_int(a, k.key, block.*k.member);
    json_add_int(a, "width", block.width);
    json_add_int(a, "height", block.height);
    for (const counting_key &k : keys.subspan(2))
        json_add_int(a, k.key, block.*k.member);
    // Example: x1 960 of a 1920-wide frame gives (960·460 + 960) / 1920 = 230 on the canvas; raise
    // lifts any 0 to 1.
    const line_points web = line_to_web({block.x1, block.y1, block.x2, block.y2}, block.width, block.height, true);
    json_add_text(a, "position", points_text(web));
    print_json(1, a);
    reply_received = 1;
}

void on_people_counting_write(const char *arg)
{
    setting_request request;
    // store_event_switch stores "enable" in the smart event record and has already answered when
    // it returns false.
    if (!store_event_switch(arg, TEXT_ERRORS, &request))
        return;
    json_object *b = request.body.get();
    // Zero-initialised, so any field not set below goes to the camera as 0.
    people_counting_block block{};
    block.channel = request.channel;
    block.enable = json_int_or_zero(b, "enable");
    block.width = json_int_or_zero(b, "width");
    block.height = json_int_or_zero(b, "height");
    const std::string_view position = std::string_view(json_text(json_member(b, "position"))).substr(0, POSITION_TEXT);
    // Example: web x 230 with width 1920 gives (1920·230 + 230) / 460 = 960 camera pixels; every
    // value is raised to at least 1.
    const line_points camera = line_to_camera(points_from_text(position), block.width, block.height);
    block.x1 = camera[0];
    block.y1 = camera[1];
    block.x2 = camera[2];
    block.y2 = camera[3];
    for (const counting_key &k : COUNTING_KEYS)
        block.*k.member = json_int_or_zero(b, k.key);
    ask_camera(MSG_PEOPLE_COUNTING_WRITE, block, 0);
}
