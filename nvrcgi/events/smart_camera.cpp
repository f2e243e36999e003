// The smart event settings of the camera itself, read and written through
// the core daemon, and the camera's analysis settings, support and version.
// Writers first store the event's switch in the recorder (the camera's
// answer does not undo it), then send the camera its block.
#include "events.h"

#include <cstring>

#include "json_read.h"
#include "json_write.h"
#include "messaging.h"
#include "motion.h"
#include "output.h"
#include "paths.h"
#include "records/smart_event.h"
#include "reply.h"
#include "schedule_json.h"
#include "smart.h"
#include "store.h"
#include "text.h"
#include "wire/analytics.h"

namespace {

// Error answers for the writers that do not use TEXT_ERRORS; "ERROR" is the text
// store_event_switch prints when the stored record cannot be changed, and the human page uses
// PLAIN_ERRORS while the object page uses OBJECT_ERRORS.
constexpr setting_write PLAIN_ERRORS{0, "ERROR", 0};
constexpr setting_write OBJECT_ERRORS{PRINT_NOTHING, "ERROR", 1};

// The members of a smart event block a page exchanges beyond `enable`.
enum block_keys : unsigned {
    // Bits are OR-ed into one mask per event, so REGION | SENSITIVITY is 3 and REGION | TIME |
    // SIZE is 13; `enable` needs no bit because every block carries it.
    REGION = 1,
    SENSITIVITY = 2,
    TIME = 4,
    SIZE = 8,
    TRACKS = 16,
};

// Builds the camera block from a request that store_event_switch has already filled. The channel
// comes from its "chnid" and `enable` is always read, while every other member is read only when
// its bit is in keys.
smart_event_block event_block(const setting_request &request, unsigned keys)
{
    json_object *body = request.body.get();
    // Value-initialised, so a member whose bit is absent goes to the camera as zero or an empty
    // region; for tamper (keys 2) only sensitivity is taken from the page.
    smart_event_block block{};
    block.channel = request.channel;
    block.enable = json_int_or_zero(body, "enable");
    if (keys & REGION)
        copy_text(block.region, json_text(json_member(body, "region")));
    if (keys & SENSITIVITY)
        block.sensitivity = json_int_or_zero(body, "sensitivity");
    if (keys & TIME)
        block.time = json_int_or_zero(body, "time");
    if (keys & SIZE)
        block.size = json_int_or_zero(body, "size");
    if (keys & TRACKS)
        block.tracks = json_int_or_zero(body, "tracks");
    return block;
}

// The writers of plain smart event blocks.
void write_event_block(const char *arg, int32_t msg, unsigned keys, const setting_write &errors = TEXT_ERRORS)
{
    // The switch is stored before the camera is asked; when storing fails (unparsable body or no
    // record) the camera hears nothing, and a failing camera answer leaves the stored switch in
    // place.
    setting_request request;
    if (store_event_switch(arg, errors, &request))
        ask_camera(msg, event_block(request, keys), errors.no_reply);
}

// The readers: the channel asked of the camera.
void read_setting(const char *arg, int32_t msg, const char *key = "channel", bool ranged = true,
                  int parse_error = PRINT_NOTHING)
{
    // A null body from an unparsable argument is handed on, and camera_channel reports it with
    // parse_error.
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    // The daemon is asked with no_reply 1, so a daemon that gives no answer produces cgi_error(1).
    if (camera_channel(body.get(), key, ranged, parse_error, &channel))
        ask_camera(msg, channel_id_msg{channel}, 1);
}

// Keys is fixed per event at compile time to the same set its writer sends, so a page reads back
// exactly the members it can write, plus `enable`.
template <unsigned Keys>
void print_event_block(int count, const void *payload, uint32_t)
{
    smart_event_block block;
    // An answer with no whole record prints nothing and leaves reply_received untouched.
    if (!first_record(count, payload, &block))
        return;
    json_ptr answer(json_object_new_object());
    if (Keys & REGION)
        json_add_text(answer.get(), "region", block.region);
    json_add_int(answer.get(), "enable", block.enable);
    if (Keys & SENSITIVITY)
        json_add_int(answer.get(), "sensitivity", block.sensitivity);
    if (Keys & TIME)
        json_add_int(answer.get(), "time", block.time);
    if (Keys & SIZE)
        json_add_int(answer.get(), "size", block.size);
    if (Keys & TRACKS)
        json_add_int(answer.get(), "tracks", block.tracks);
    print_json(1, answer.get());
    // Marks that an answer was printed for this request.
    reply_received = 1;
}

// A frame size of width × height read from body: default when absent.
int32_t frame_size(json_object *body, const char *key, int32_t absent)
{
    // Only a missing key gives the default: a page that sends "width": 0 gets 0, and an absent
    // width gives 1920.
    int32_t value;
    return json_member_int(body, key, &value) ? value : absent;
}

} // namespace

// Parses the page body into request, where it stays for the caller to read further keys. It then
// changes the stored smart event record for (chnid, type) in one store change: it reads the
// record, sets its enable, lets extra add fields and writes it back.
bool store_event_switch(const char *arg, const setting_write &errors, setting_request *request,
                        void (*extra)(json_object *body, smart_event_record *record))
{
    // The request owns the parsed body, so pointers taken from it stay valid after this returns.
    request->body.reset(json_parse_or_null(arg));
    json_object *body = request->body.get();
    if (!body) {
        cgi_error(errors.parse_error);
        return false;
    }
    request->channel = json_int_or_zero(body, "chnid");
    request->type = json_int_or_zero(body, "type");
    // The lambda's return value becomes rc; a nonzero rc means nothing usable was written, and the
    // page gets the no_record text.
    const int rc = store_change(PATH_CONFIG_DB, [&] {
        smart_event_record record;
        if (read_smart_event(PATH_CONFIG_DB, request->channel, request->type, &record))
            return -1;
        record.enable = json_int_or_zero(body, "enable");
        // Lets a page store extra fields of its own in the same change, read from the same body.
        if (extra)
            extra(body, &record);
        return write_smart_event(PATH_CONFIG_DB, &record, request->type);
    });
    if (rc)
        cgi_output(0, errors.no_record);
    return rc == 0;
}

// A missing key reads as channel 0, which passes the range check; an out-of-range channel answers
// cgi_error(1) whatever parse_error is.
bool camera_channel(json_object *body, const char *key, bool ranged, int parse_error, int32_t *channel)
{
    if (!body) {
        cgi_error(parse_error);
        return false;
    }
    *channel = json_int_or_zero(body, key);
    if (ranged && !channel_valid(*channel)) {
        cgi_error(1);
        return false;
    }
    return true;
}

// daemon_ask returning 0 is taken as no answer and reported with no_reply; otherwise events_reply
// receives the answer.
void ask_camera(int32_t msg, const void *payload, int32_t length, int no_reply)
{
    if (daemon_ask(events_reply, msg, payload, length) == 0)
        cgi_error(no_reply);
}

// The camera's status is the first int32 of the answer: 0 prints "OK", and any other value prints
// "FAILED".
void print_camera_result(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return; // not a whole word: the writer answers as for no reply
    cgi_output(0, reply_item<int32_t>(payload, 0) == 0 ? "OK" : "FAILED");
    reply_received = 1;
}

void print_entrance(int count, const void *payload, uint32_t length)
{
    // Entrance and exit share this printer and the REGION set their writer sends.
    print_event_block<REGION>(count, payload, length);
}

void print_advanced_motion(int count, const void *payload, uint32_t length)
{
    // REGION | SENSITIVITY matches on_advanced_motion_write.
    print_event_block<REGION | SENSITIVITY>(count, payload, length);
}

void print_tamper(int count, const void *payload, uint32_t length)
{
    print_event_block<SENSITIVITY>(count, payload, length);
}

void print_loitering(int count, const void *payload, uint32_t length)
{
    // REGION | TIME | SIZE matches on_loitering_write.
    print_event_block<REGION | TIME | SIZE>(count, payload, length);
}

void print_human(int count, const void *payload, uint32_t length)
{
    print_event_block<TRACKS>(count, payload, length);
}

// `type` 0 is the entrance, any other the exit.
void on_entrance_exit_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    // Same check as read_setting, but the message depends on "type": a missing type reads as 0 and
    // asks for the entrance.
    if (camera_channel(body.get(), "channel", true, PRINT_NOTHING, &channel))
        ask_camera(json_int_or_zero(body.get(), "type") == 0 ? MSG_ENTRANCE_READ : MSG_EXIT_READ,
                   channel_id_msg{channel}, 1);
}

void on_entrance_exit_write(const char *arg)
{
    setting_request request;
    // request.type picks the message and also keys the stored record, so entrance and exit
    // switches are stored apart; no_reply is 0 here.
    if (store_event_switch(arg, TEXT_ERRORS, &request))
        ask_camera(request.type == 0 ? MSG_ENTRANCE_WRITE : MSG_EXIT_WRITE, event_block(request, REGION), 0);
}

void on_advanced_motion_read(const char *arg)
{
    read_setting(arg, MSG_ADVANCED_MOTION_READ);
}

void on_advanced_motion_write(const char *arg)
{
    write_event_block(arg, MSG_ADVANCED_MOTION_WRITE, REGION | SENSITIVITY);
}

void on_tamper_read(const char *arg)
{
    read_setting(arg, MSG_TAMPER_READ);
}

void on_tamper_write(const char *arg)
{
    write_event_block(arg, MSG_TAMPER_WRITE, SENSITIVITY);
}

void on_loitering_read(const char *arg)
{
    read_setting(arg, MSG_LOITERING_READ);
}

void on_loitering_write(const char *arg)
{
    write_event_block(arg, MSG_LOITERING_WRITE, REGION | TIME | SIZE);
}

void on_human_read(const char *arg)
{
    read_setting(arg, MSG_HUMAN_READ);
}

void on_human_write(const char *arg)
{
    // The human page alone answers with PLAIN_ERRORS.
    write_event_block(arg, MSG_HUMAN_WRITE, TRACKS, PLAIN_ERRORS);
}

void on_line_crossing_read(const char *arg)
{
    read_setting(arg, MSG_LINE_CROSSING_READ);
}

// The lines come in canvas units, converted with the page's frame size
// (1920 × 1080 when it names none), which the camera is not sent.
void on_line_crossing_write(const char *arg)
{
    setting_request request;
    if (!store_event_switch(arg, TEXT_ERRORS, &request))
        return;
    json_object *body = request.body.get();
    // Both sizes must be known before any line is converted, because line_to_camera scales each
    // position by them.
    const int32_t width = frame_size(body, "width", 1920);
    const int32_t height = frame_size(body, "height", 1080);
    line_crossing_block block{};
    block.channel = request.channel;
    block.enable = json_int_or_zero(body, "enable");
    json_object *lines = json_member(body, "line");
    // All CROSSING_LINES slots are filled, each from the page's array entry at the same index.
    for (size_t k = 0; k < CROSSING_LINES; ++k) {
        json_object *line = json_at(lines, k);
        // The position text is parsed into four numbers and mapped from canvas units to camera
        // units.
        const line_points camera =
            line_to_camera(points_from_text(json_text(json_member(line, "position"))), width, height);
        // The four converted numbers fill the slot's endpoint fields in order, and the direction
        // comes straight from the page.
        block.lines[k] = {camera[0], camera[1], camera[2], camera[3], json_int_or_zero(line, "direction")};
    }
    ask_camera(MSG_LINE_CROSSING_WRITE, block, 0);
}

void print_line_crossing(int count, const void *payload, uint32_t)
{
    line_crossing_block block;
    // framed_record is used here because this answer also carries the camera's own frame size,
    // which the conversion below needs.
    if (!framed_record(count, payload, &block))
        return;
    json_ptr answer(json_object_new_object());
    json_object *lines = json_object_new_array();
    json_object_object_add(answer.get(), "line", lines);
    for (const crossing_line &line : block.lines) {
        json_object *entry = json_object_new_object();
        json_add_int(entry, "direction", line.direction);
        // Converted back with the width and height the camera reported, not with a size sent by
        // the page.
        const line_points web = line_to_web({line.x1, line.y1, line.x2, line.y2}, block.width, block.height, false);
        json_add_text(entry, "position", points_text(web));
        json_object_array_add(lines, entry);
    }
    json_add_int(answer.get(), "enable", block.enable);
    json_add_int(answer.get(), "width", block.width);
    json_add_int(answer.get(), "height", block.height);
    print_json(1, answer.get());
    reply_received = 1;
}

void on_object_read(const char *arg)
{
    read_setting(arg, MSG_OBJECT_READ);
}

// The object page also sets the event's triggers in the recorder.
void on_object_write(const char *arg)
{
    setting_request request;
    // Besides the switch, the object page stores its triggers in the recorder record within the
    // same store change.
    const bool stored = store_event_switch(arg, OBJECT_ERRORS, &request, [](json_object *body, smart_event_record *r) {
        r->tri_alarms = json_int_or_zero(body, "triAlarms");
        r->interval = json_int_or_zero(body, "interval");
        r->email_interval = json_int_or_zero(body, "email_interval");
        copy_text(r->tri_channels, json_text(json_member(body, "triChannels")));
        // The mask is derived from the text just copied into the record, so the stored text and
        // mask describe the same channels.
        r->tri_channels_mask = channel_mask_from_text(0, field_text(r->tri_channels));
    });
    if (!stored)
        return;
    json_object *body = request.body.get();
    // The camera block has no `enable`: the page's switch lives only in the recorder record stored
    // above.
    object_block block{};
    block.channel = request.channel;
    block.left_enable = json_int_or_zero(body, "left_enable");
    block.remove_enable = json_int_or_zero(body, "remove_enable");
    block.min_time = json_int_or_zero(body, "min_time");
    copy_text(block.region, json_text(json_member(body, "region")));
    // A missing daemon answer uses the same OBJECT_ERRORS code as a parse failure.
    ask_camera(MSG_OBJECT_WRITE, block, OBJECT_ERRORS.no_reply);
}

void print_object(int count, const void *payload, uint32_t)
{
    object_block block;
    // Prints only the camera's block: the triggers stored in the recorder are not part of this
    // answer.
    if (!first_record(count, payload, &block))
        return;
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "region", block.region);
    json_add_int(answer.get(), "left_enable", block.left_enable);
    json_add_int(answer.get(), "remove_enable", block.remove_enable);
    json_add_int(answer.get(), "min_time", block.min_time);
    print_json(1, answer.get());
    reply_received = 1;
}

namespace {

// The object size limits, as the page names them.
constexpr const char *MIN_KEYS[] = {"minStartX", "minStartY", "minWidth", "minHeight"};
constexpr const char *MAX_KEYS[] = {"maxStartX", "maxStartY", "maxWidth", "maxHeight"};

// Reads the four values named by keys (a missing key reads as 0) and converts them like a crossing
// line, so a box travels as four numbers in the order the keys list.
object_box box_to_camera(json_object *body, const char *const (&keys)[4], int32_t width, int32_t height)
{
    const line_points web{json_int_or_zero(body, keys[0]), json_int_or_zero(body, keys[1]),
                          json_int_or_zero(body, keys[2]), json_int_or_zero(body, keys[3])};
    const line_points camera = line_to_camera(web, width, height);
    return {camera[0], camera[1], camera[2], camera[3]};
}

void add_box(json_object *answer, const char *const (&keys)[4], const object_box &box, int32_t width, int32_t height)
{
    // The inverse of box_to_camera, using the frame size the camera reported and passing true
    // where line answers pass false.
    const line_points web = line_to_web({box.x, box.y, box.width, box.height}, width, height, true);
    for (size_t i = 0; i < web.size(); ++i)
        json_add_int(answer, keys[i], web[i]);
}

} // namespace

void on_analysis_read(const char *arg)
{
    read_setting(arg, MSG_ANALYSIS_READ);
}

// Nothing is checked: the camera judges its own settings.
void on_analysis_write(const char *arg)
{
    // Unlike the event writers, an unparsable body prints nothing, and nothing is stored in the
    // recorder.
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    json_object *b = body.get();
    analysis_block block{};
    block.channel = json_int_or_zero(b, "chnid");
    block.fps = json_int_or_zero(b, "fps");
    block.mode = json_int_or_zero(b, "mode");
    block.installation = json_int_or_zero(b, "installation");
    block.analysis = json_int_or_zero(b, "analysis");
    // width and height are set before the boxes because box_to_camera scales by them; the camera
    // also receives this frame size in the block.
    block.width = json_int_or_zero(b, "width");
    block.height = json_int_or_zero(b, "height");
    block.min_object = box_to_camera(b, MIN_KEYS, block.width, block.height);
    block.max_object = box_to_camera(b, MAX_KEYS, block.width, block.height);
    ask_camera(MSG_ANALYSIS_WRITE, block, 1);
}

void print_analysis(int count, const void *payload, uint32_t)
{
    analysis_block block;
    // framed_record here as well: the boxes are converted back with the block's own width and
    // height.
    if (!framed_record(count, payload, &block))
        return;
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "fps", block.fps);
    json_add_int(answer.get(), "mode", block.mode);
    json_add_int(answer.get(), "installation", block.installation);
    json_add_int(answer.get(), "analysis", block.analysis);
    add_box(answer.get(), MIN_KEYS, block.min_object, block.width, block.height);
    add_box(answer.get(), MAX_KEYS, block.max_object, block.width, block.height);
    json_add_int(answer.get(), "width", block.width);
    json_add_int(answer.get(), "height", block.height);
    print_json(1, answer.get());
    reply_received = 1;
}

// Support is asked for any channel: the camera side judges it.
void on_vca_support_read(const char *arg)
{
    // ranged is false, so any channel number, even a negative one, is sent on.
    read_setting(arg, MSG_VCA_SUPPORT_READ, "channel", false);
}

void print_vca_support(int count, const void *payload, uint32_t)
{
    vca_support_record record;
    if (!first_record(count, payload, &record))
        return;
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "support", record.support);
    json_add_int(answer.get(), "type", record.type);
    print_json(1, answer.get());
    reply_received = 1;
}

void on_vca_version_read(const char *arg)
{
    // This page names its channel "chnid", and an unparsable body answers cgi_error(1) instead of
    // printing nothing.
    read_setting(arg, MSG_VCA_VERSION_READ, "chnid", true, 1);
}

void print_vca_version(int count, const void *payload, uint32_t)
{
    vca_version_record record;
    if (!first_record(count, payload, &record))
        return;
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "chnid", record.channel);
    json_add_int(answer.get(), "vca_support", record.vca_support);
    json_add_int(answer.get(), "vca_version", record.vca_version);
    print_json(1, answer.get());
    reply_received = 1;
}

void on_vca_reset(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    // The two trailing reset fields are sent as zero, and the camera's answer goes to events_reply
    // like every other request here.
    if (camera_channel(body.get(), "channel", true, PRINT_NOTHING, &channel))
        ask_camera(MSG_VCA_RESET, vca_reset{channel, {0, 0}}, 1);
}
