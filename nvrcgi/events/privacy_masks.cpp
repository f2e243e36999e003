// Privacy masks: rectangles the camera paints out.  The core daemon owns
// the stored masks: the recorder sends the masks a page sets to the
// cameras through it (it stores them) and lists what is stored; it reads a
// camera's own masks back through it.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/privacy_mask.h"
#include "reply.h"
#include "schedule_json.h"
#include "store.h"
#include "wire/cameras.h"
#include "wire/events.h"

namespace {

// Highest area id, inclusive, that on_privacy_area_select accepts.
constexpr int32_t LAST_AREA = 16;
// The picture the rectangles of a camera's read-back refer to.
constexpr int32_t CAMERA_PICTURE_WIDTH = 460;
constexpr int32_t CAMERA_PICTURE_HEIGHT = 260;
// The area-enable mask holds areas 0 to 31.
constexpr int32_t AREA_MASK_BITS = 32;

json_object *stored_area_json(const privacy_area &a)
{
    json_object *area = json_object_new_object();
    json_add_int(area, "area_id", a.area_id);
    json_add_int(area, "enable", a.enable);
    json_add_int(area, "start_x", a.start_x);
    json_add_int(area, "start_y", a.start_y);
    json_add_int(area, "area_width", a.area_width);
    json_add_int(area, "area_height", a.area_height);
    json_add_int(area, "width", a.width);
    json_add_int(area, "height", a.height);
    json_add_int(area, "fill_color", a.fill_color);
    return area;
}

// A camera's area: the stored form with the picture it refers to, then
// the rectangle again under the names the camera page reads.
json_object *camera_area_json(const privacy_area_block &a)
{
    // The trailing {} value-initialises the remaining member of the stored form.
    const privacy_area stored{a.area_id, a.enable, a.start_x, a.start_y, a.area_width, a.area_height,
                              CAMERA_PICTURE_WIDTH, CAMERA_PICTURE_HEIGHT, a.fill_color, {}};
    json_object *area = stored_area_json(stored);
    // left, top, right and bottom repeat start_x, start_y, area_width and area_height unchanged;
    // no corner arithmetic is done.
    json_add_int(area, "left", a.start_x);
    json_add_int(area, "top", a.start_y);
    json_add_int(area, "right", a.area_width);
    json_add_int(area, "bottom", a.area_height);
    return area;
}

// An area of the page: its values always go; an enabled one sets its bit
// of the mask when the mask has one for its id.
void area_from_json(json_object *obj, privacy_area_block *a, int32_t *area_enable)
{
    // Keys missing from the page object read as 0.
    a->area_id = json_int_or_zero(obj, "area_id");
    a->enable = json_int_or_zero(obj, "enable");
    a->start_x = json_int_or_zero(obj, "start_x");
    a->start_y = json_int_or_zero(obj, "start_y");
    a->area_width = json_int_or_zero(obj, "area_width");
    a->area_height = json_int_or_zero(obj, "area_height");
    a->fill_color = json_int_or_zero(obj, "fill_color");
    // Bits only accumulate; the caller starts from a zeroed mask. Example: an enabled area 5 ORs
    // in 1u << 5 = 32, done in unsigned so that id 31 does not overflow a signed shift.
    if (a->enable != 0 && a->area_id >= 0 && a->area_id < AREA_MASK_BITS)
        *area_enable = static_cast<int32_t>(static_cast<uint32_t>(*area_enable) | (1u << a->area_id));
}

void ask(const char *arg, int32_t msg_id)
{
    // A body that is not JSON sends nothing and prints nothing; "id" is sent as the channel, 0
    // when missing.
    json_ptr body(json_parse_or_null(arg));
    if (body && daemon_ask(events_reply, msg_id, channel_id_msg{json_int_or_zero(body.get(), "id")}) == 0)
        cgi_error(0);
}

} // namespace

void on_privacy_masks_read(const char *)
{
    privacy_mask_record records[MAX_CHANNELS];
    int count = 0;
    // The return value is not checked: count stays 0 when nothing is read, which prints an empty
    // array.
    read_privacy_masks(PATH_CONFIG_DB, records, MAX_CHANNELS, &count);
    json_ptr list(json_object_new_array());
    for (int c = 0; c < count; ++c) {
        json_object *mask = json_object_new_object();
        json_add_int(mask, "id", records[c].id);
        json_object *areas = json_object_new_array();
        // Every area slot of the record is listed, enabled or not.
        for (const privacy_area &a : records[c].area)
            json_object_array_add(areas, stored_area_json(a));
        json_object_object_add(mask, "area", areas);
        json_object_array_add(list.get(), mask);
    }
    print_json(1, list.get());
}

void on_privacy_masks_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *areas = json_member(body.get(), "area");
    // The body must carry "cnt", "area" and "chnid"; otherwise nothing is sent or printed.
    if (!body || !json_object_object_get_ex(body.get(), "cnt", nullptr) || !areas ||
        !json_object_object_get_ex(body.get(), "chnid", nullptr))
        return;
    privacy_mask_block block{};
    block.enable = json_int_or_zero(body.get(), "enable");
    // At most PRIVACY_MASK_AREAS areas are taken; extra page areas are ignored, and missing ones
    // stay zeroed and disabled.
    for (size_t k = 0; k < PRIVACY_MASK_AREAS && k < json_count(areas); ++k)
        area_from_json(json_at(areas, k), &block.areas[k], &block.area_enable);
    // Target channels come from the first "cnt" entries of "chnid".
    block.targets = mask_msg(copy_set_from_json(body.get(), "chnid", "cnt"));
    daemon_notify(events_reply, MSG_PRIVACY_MASK_SET, block);
    // "OK" is printed whatever daemon_notify returned.
    cgi_output(0, "OK");
}

void on_camera_privacy_masks_read(const char *arg)
{
    ask(arg, MSG_PRIVACY_MASK_READ);
}

void on_camera_mask_result_read(const char *arg)
{
    ask(arg, MSG_CHANNEL_DEVICE_TYPE);
}

void on_privacy_area_select(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0, area = 0;
    // The channel must be 0 to MAX_CHANNELS − 1 and the area 0 to 16; a missing key, bad value or
    // unparsed body answers cgi_error kind 1.
    if (!json_member_int(body.get(), "chan_id", &channel) || channel < 0 || channel >= MAX_CHANNELS ||
        !json_member_int(body.get(), "area_id", &area) || area < 0 || area > LAST_AREA) {
        cgi_error(1);
        return;
    }
    daemon_notify(events_reply, MSG_PRIVACY_AREA, privacy_area_msg{channel, area});
    cgi_output(0, "OK");
}

void print_camera_privacy_masks(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        // Kind 0 answers in text form, unlike the JSON error (kind 1) used by framed_record.
        reply_unreadable(0);
        return;
    }
    json_ptr list(json_object_new_array());
    for (int i = 0; i < count; ++i) {
        const auto r = reply_item<camera_privacy_mask>(payload, i);
        json_object *mask = json_object_new_object();
        json_add_int(mask, "id", r.channel);
        json_add_int(mask, "num", r.num);
        json_add_int(mask, "areaEnable", r.area_enable);
        json_add_int(mask, "enable", r.enable);
        json_add_text(mask, "sdkversion", r.sdk_version);
        json_object *areas = json_object_new_array();
        // Every area of each reply item is printed with the fixed picture size.
        for (const privacy_area_block &a : r.areas)
            json_object_array_add(areas, camera_area_json(a));
        json_object_object_add(mask, "area", areas);
        json_object_array_add(list.get(), mask);
    }
    print_json(1, list.get());
    reply_received = 1;
}

void print_camera_mask_result(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    json_ptr answer(json_object_new_object());
    // Only the first int32 of the reply is read.
    json_add_int(answer.get(), "result", reply_item<int32_t>(payload, 0));
    print_json(1, answer.get());
    reply_received = 1;
}
