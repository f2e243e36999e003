// The camera's plate recognition settings, read and written through the
// core daemon.  The posting password never leaves the recorder in an
// answer; a save that leaves it empty keeps the camera's own.
#include "events.h"

#include <atomic>
#include <cstring>

#include "json_read.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "smart.h"
#include "text.h"
#include "wire/analytics.h"

namespace {

// The table says how each member is copied: INT as a 4-byte int32 stored at its offset, TEXT as a
// fixed-width character field, SECRET read from a request like TEXT but always answered as an
// empty text.
enum class setting : uint8_t { INT, TEXT, SECRET };

// The block's flat members in answer order, up to `confidence`.
struct anpr_key {
    // key is the JSON member name; offset and width locate the member inside anpr_settings_block,
    // with width being the whole field so text copies stay inside it.
    const char *key;
    setting kind;
    size_t offset;
    size_t width;
};

// ANPR_INT names its JSON key; ANPR_TEXT uses the member's own name as the key (post_http_user
// answers as "post_http_user") and the declared array size as width.
#define ANPR_INT(member, key) {key, setting::INT, offsetof(anpr_settings_block, member), sizeof(int32_t)}
#define ANPR_TEXT(member, kind) \
    {#member, kind, offsetof(anpr_settings_block, member), sizeof(anpr_settings_block::member)}
// fill_settings and print_anpr_settings both walk this table, so its order is the answer's member
// order and an entry added here is read and printed with no other change; region, cur_area, roi
// and preset are handled after the loop.
constexpr anpr_key ANPR_KEYS[] = {
    ANPR_INT(channel, "chnid"),
    ANPR_INT(enable, "enable"),
    ANPR_INT(resolution_width, "resolution_width"),
    ANPR_INT(resolution_height, "resolution_height"),
    ANPR_INT(area_x, "area_x"),
    ANPR_INT(area_y, "area_y"),
    ANPR_INT(area_width, "area_width"),
    ANPR_INT(area_height, "area_height"),
    ANPR_INT(day_night_mode_enable, "day_night_mode_enable"),
    ANPR_INT(scene, "scene"),
    ANPR_INT(direction_enable, "direction_enable"),
    ANPR_INT(region_enable, "region_enable"),
    ANPR_INT(roiid_enable, "roiid_enable"),
    ANPR_INT(process_mode, "process_mode"),
    ANPR_INT(repeat_check_time_value, "repeat_check_time_value"),
    ANPR_INT(repeat_check_time_unit, "repeat_check_time_unit"),
    ANPR_INT(post_enable, "post_enable"),
    ANPR_INT(post_type, "post_type"),
    ANPR_INT(post_tcp_port, "post_tcp_port"),
    ANPR_TEXT(post_http_user, setting::TEXT),
    ANPR_TEXT(post_http_password, setting::SECRET),
    ANPR_TEXT(post_http_url, setting::TEXT),
    ANPR_INT(confidence, "confidence"),
};
#undef ANPR_INT
#undef ANPR_TEXT

// While a save asks for the camera's settings to keep its password, the
// printer hands the reply here instead of answering.
std::atomic<anpr_settings_block *> kept_settings{nullptr};
// Only the printer sets this, and only when the reply held a record; the save checks it after
// daemon_ask returns to tell a copied block from no answer.
std::atomic<bool> settings_kept{false};

// The returned object belongs to the caller until it is added to an array; roi areas pass "endY"
// and preset areas "endy".
json_object *area_to_json(const anpr_area &area, const char *end_y_key)
{
    json_object *object = json_object_new_object();
    json_add_text(object, "name", area.name);
    json_add_int(object, "startX", area.start_x);
    json_add_int(object, "startY", area.start_y);
    json_add_int(object, "endX", area.end_x);
    json_add_int(object, end_y_key, area.end_y);
    return object;
}

// The pages read "endy" for preset areas and send back "endY": both are taken.
anpr_area area_from_json(json_object *object)
{
    // Missing members leave zeros and an empty name, so an absent array entry clears that area.
    anpr_area area{};
    copy_text(area.name, json_text(json_member(object, "name")));
    area.start_x = json_int_or_zero(object, "startX");
    area.start_y = json_int_or_zero(object, "startY");
    area.end_x = json_int_or_zero(object, "endX");
    // "endY" wins when present: {"endY":5,"endy":9} gives 5, {"endy":9} gives 9, and neither gives
    // 0.
    if (!json_member_int(object, "endY", &area.end_y))
        area.end_y = json_int_or_zero(object, "endy");
    return area;
}

// The whole block is rebuilt from the request: a missing member is stored as 0 or an empty text,
// not kept from the camera.
void fill_settings(json_object *body, anpr_settings_block *block)
{
    auto *bytes = reinterpret_cast<unsigned char *>(block);
    for (const anpr_key &k : ANPR_KEYS) {
        if (k.kind == setting::INT) {
            const int32_t value = json_int_or_zero(body, k.key);
            std::memcpy(bytes + k.offset, &value, sizeof value);
        } else {
            copy_text(reinterpret_cast<char *>(bytes + k.offset), k.width, json_text(json_member(body, k.key)));
        }
    }
    // The fixed counts of regions, rois and preset areas are each filled in index order from the
    // matching array.
    json_object *regions = json_member(body, "region");
    for (size_t r = 0; r < ANPR_REGIONS; ++r)
        copy_text(block->region[r], json_text(json_at(regions, r)));
    copy_text(block->cur_area, json_text(json_member(body, "cur_area")));
    json_object *rois = json_member(body, "roi");
    for (size_t r = 0; r < ANPR_ROIS; ++r)
        block->roi[r] = area_from_json(json_at(rois, r));
    json_object *presets = json_member(body, "preset");
    for (size_t p = 0; p < ANPR_PRESETS; ++p)
        for (size_t a = 0; a < ANPR_PRESET_AREAS; ++a)
            block->preset[p][a] = area_from_json(json_at(json_at(presets, p), a));
}

bool settings_channel(json_object *body, int32_t *channel)
{
    return camera_channel(body, "chnid", true, 1, channel);
}

} // namespace

void on_anpr_settings_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    // Nothing is asked when the body is not JSON or camera_channel refuses "chnid";
    // print_anpr_settings prints the answer.
    if (settings_channel(body.get(), &channel))
        ask_camera(MSG_ANPR_SETTINGS_READ, channel_id_msg{channel}, 1);
}

// While a save is waiting (kept_settings set), the first record is copied into the save's buffer
// and nothing is printed; otherwise the record becomes the JSON answer.
void print_anpr_settings(int count, const void *payload, uint32_t)
{
    if (anpr_settings_block *keep = kept_settings.load()) {
        if (count >= 1) {
            *keep = reply_item<anpr_settings_block>(payload, 0);
            settings_kept = true;
        }
        // The reply counts as handled even without a record; the save then fails on settings_kept
        // still being false.
        reply_received = 1;
        return;
    }
    anpr_settings_block block;
    if (!first_record(count, payload, &block))
        return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&block);
    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    for (const anpr_key &k : ANPR_KEYS) {
        if (k.kind == setting::INT) {
            int32_t value;
            std::memcpy(&value, bytes + k.offset, sizeof value);
            json_add_int(a, k.key, value);
        } else {
            // The password member is answered as an empty text whatever the camera holds.
            json_add_text(a, k.key,
                          k.kind == setting::SECRET ? "" : field_text(reinterpret_cast<const char *>(bytes + k.offset), k.width));
        }
    }
    json_object *regions = json_object_new_array();
    for (const auto &region : block.region) {
        const std::string_view text = field_text(region);
        json_object_array_add(regions, json_object_new_string_len(text.data(), static_cast<int>(text.size())));
    }
    json_object_object_add(a, "region", regions);
    json_add_text(a, "cur_area", block.cur_area);
    json_object *rois = json_object_new_array();
    for (const anpr_area &roi : block.roi)
        json_object_array_add(rois, area_to_json(roi, "endY"));
    json_object_object_add(a, "roi", rois);
    json_object *presets = json_object_new_array();
    for (const auto &preset : block.preset) {
        json_object *areas = json_object_new_array();
        for (const anpr_area &area : preset)
            json_object_array_add(areas, area_to_json(area, "endy"));
        json_object_array_add(presets, areas);
    }
    json_object_object_add(a, "preset", presets);
    print_json(1, a);
    reply_received = 1;
}

void on_anpr_settings_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    if (!settings_channel(body.get(), &channel))
        return;
    anpr_settings_block block{};
    fill_settings(body.get(), &block);
    // An empty password means keep the camera's: its current settings are read first and only
    // their password is copied into the block.
    if (block.post_http_password[0] == '\0') {
        anpr_settings_block camera{};
        // The printer writes into this local block only while kept_settings points at it; it is
        // cleared as soon as daemon_ask returns so no later reply reaches the finished frame.
        kept_settings = &camera;
        settings_kept = false;
        daemon_ask(events_reply, MSG_ANPR_SETTINGS_READ, channel_id_msg{channel});
        kept_settings = nullptr;
        // With no record in the reply, the save is refused instead of sending an empty password.
        if (!settings_kept) {
            cgi_error(1);
            return;
        }
        std::memcpy(block.post_http_password, camera.post_http_password, sizeof block.post_http_password);
    }
    ask_camera(MSG_ANPR_SETTINGS_WRITE, block, 1);
}
