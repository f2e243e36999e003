// What the camera itself draws over its picture (its text and date
// overlay on both streams) and how a fisheye camera is mounted and shown:
// set and read through the core daemon, never stored by the recorder.
#include "events.h"

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "output.h"
#include "reply.h"
#include "text.h"
#include "wire/events.h"

namespace {

// Result codes of 8210.
constexpr int32_t CAMERA_OSD_SET = 0;
// print_camera_osd_result prints 0 as OK, -1 as NO_SUPPORT, and any other value as ERROR.
constexpr int32_t CAMERA_OSD_UNSUPPORTED = -1;

// The main stream keys a page must send; the sub stream's are optional.
constexpr const char *MAIN_KEYS[] = {"ch", "enable_text", "text_name", "textpos", "enable_date", "datepos",
                                     "dateformat"};

// A save lacking any of these keys is dropped with nothing printed; each key only has to be
// present, and its value is not checked here.
bool has_main_keys(json_object *body)
{
    for (const char *key : MAIN_KEYS)
        if (!json_object_object_get_ex(body, key, nullptr))
            return false;
    return true;
}

camera_osd camera_osd_from(json_object *body)
{
    camera_osd block{};
    // Missing members become 0 and missing texts empty, so an omitted sub-stream switch is sent as
    // 0.
    block.ch = json_int_or_zero(body, "ch");
    block.enable_text = json_int_or_zero(body, "enable_text");
    copy_text(block.text_name, json_text(json_member(body, "text_name")));
    block.textpos = json_int_or_zero(body, "textpos");
    block.enable_date = json_int_or_zero(body, "enable_date");
    block.datepos = json_int_or_zero(body, "datepos");
    block.dateformat = json_int_or_zero(body, "dateformat");
    block.enable_text_sub = json_int_or_zero(body, "enable_text_sub");
    copy_text(block.text_name_sub, json_text(json_member(body, "text_name_sub")));
    block.textpos_sub = json_int_or_zero(body, "textpos_sub");
    block.enable_date_sub = json_int_or_zero(body, "enable_date_sub");
    block.datepos_sub = json_int_or_zero(body, "datepos_sub");
    block.dateformat_sub = json_int_or_zero(body, "dateformat_sub");
    return block;
}

// Sends a waited question; no answer is "CGI ERROR".
template <typename Record>
void ask(int32_t msg_id, const Record &record)
{
    // A return of 0 from daemon_ask is taken as no answer; any other result leaves the output to
    // the reply printer.
    if (daemon_ask(events_reply, msg_id, record) == 0)
        cgi_error(0);
}

} // namespace

void on_camera_osd_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    // "id" is sent as the channel without a range check, 0 when absent; a body that is not JSON
    // asks nothing and prints nothing.
    if (body)
        ask(MSG_CAMERA_OSD_READ, channel_id_msg{json_int_or_zero(body.get(), "id")});
}

void on_camera_osd_save(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (body && has_main_keys(body.get()))
        ask(MSG_CAMERA_OSD_SET, camera_osd_from(body.get()));
}

// Only the recorder's channels are asked for.
void on_fisheye_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0;
    if (json_member_int(body.get(), "id", &channel) && channel >= 0 && channel < MAX_CHANNELS)
        ask(MSG_FISHEYE_READ, channel_id_msg{channel});
}

void print_camera_osd(int count, const void *payload, uint32_t)
{
    // With no record, reply_unreadable(0) gives the answer instead.
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    const auto osd = reply_item<camera_osd>(payload, 0);
    json_ptr answer(json_object_new_object());
    // With a negative ch only "disconnect" is printed, valued 0; with ch 0 or more, all twelve
    // settings of both streams follow and "disconnect" is 1.
    if (osd.ch >= 0) {
        json_add_int(answer.get(), "enable_text", osd.enable_text);
        json_add_text(answer.get(), "text_name", osd.text_name);
        json_add_int(answer.get(), "textpos", osd.textpos);
        json_add_int(answer.get(), "enable_date", osd.enable_date);
        json_add_int(answer.get(), "datepos", osd.datepos);
        json_add_int(answer.get(), "dateformat", osd.dateformat);
        json_add_int(answer.get(), "enable_text_sub", osd.enable_text_sub);
        json_add_text(answer.get(), "text_name_sub", osd.text_name_sub);
        json_add_int(answer.get(), "textpos_sub", osd.textpos_sub);
        json_add_int(answer.get(), "enable_date_sub", osd.enable_date_sub);
        json_add_int(answer.get(), "datepos_sub", osd.datepos_sub);
        json_add_int(answer.get(), "dateformat_sub", osd.dateformat_sub);
    }
    json_add_int(answer.get(), "disconnect", osd.ch >= 0 ? 1 : 0);
    print_json(1, answer.get());
    reply_received = 1;
}

void print_camera_osd_result(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    const auto result = reply_item<int32_t>(payload, 0);
    // For example, result 0 prints OK, -1 prints NO_SUPPORT and 5 prints ERROR.
    cgi_output(0, result == CAMERA_OSD_SET ? "OK" : result == CAMERA_OSD_UNSUPPORTED ? "NO_SUPPORT" : "ERROR");
    reply_received = 1;
}

void print_fisheye(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    // The result, mount, display and correction values are printed exactly as the reply carries
    // them.
    const auto f = reply_item<fisheye_settings>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "chnid", f.channel);
    json_add_int(answer.get(), "result", f.result);
    json_add_int(answer.get(), "fishmount", f.mount);
    json_add_int(answer.get(), "fishdisplay", f.display);
    json_add_int(answer.get(), "fishcorrect", f.correction);
    print_json(1, answer.get());
    reply_received = 1;
}
