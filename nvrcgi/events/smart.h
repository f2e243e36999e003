// Shared by the camera analytics endpoints: smart events, people counting
// and plate recognition.  Their settings live in the camera and travel
// through the core daemon; the web client draws on a canvas of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "json_util.h"
#include "reply.h"

struct smart_event_record;

// The web client's drawing canvas.
inline constexpr int32_t WEB_CANVAS_WIDTH = 460;
inline constexpr int32_t WEB_CANVAS_HEIGHT = 260;

// Camera pixels to canvas units: (value · canvas + frame / 2) / frame, for
// a frame above 0; computed in 64 bits and kept within int32.
int32_t camera_to_web(int32_t value, int32_t frame, int32_t canvas);

// Canvas units to camera pixels: (frame · value + canvas / 2) / canvas; any
// frame, computed in 64 bits and kept within int32.
int32_t web_to_camera(int32_t value, int32_t frame, int32_t canvas);

// Coordinates are never below 1.
inline int32_t at_least_one(int32_t value)
{
    return value < 1 ? 1 : value;
}

// A line as its four coordinates x1, y1, x2, y2.
using line_points = std::array<int32_t, 4>;

// "x1;y1;x2;y2" split at ';': missing parts and parts that are not numbers
// read as 0, numbers are kept within int32.
line_points points_from_text(std::string_view text);
std::string points_text(const line_points &points);

// A line of the web client to camera pixels of a frame of width × height,
// each value raised to 1; and back, for a frame above 0 (raised when asked).
line_points line_to_camera(const line_points &web, int32_t width, int32_t height);
line_points line_to_web(const line_points &camera, int32_t width, int32_t height, bool raise);

// cgi_error kind that prints nothing.
inline constexpr int PRINT_NOTHING = -1;

// The channel of a camera settings read: body's key, refused with the JSON
// error when not 0 to 63 unless unranged.  false after answering (a body
// that did not parse answers parse_error).
bool camera_channel(json_object *body, const char *key, bool ranged, int parse_error, int32_t *channel);

// How a camera setting writer answers what goes wrong (cgi_error kinds).
struct setting_write {
    int parse_error;       // the body does not parse
    const char *no_record; // the store has no record of (chnid, type)
    int no_reply;          // the camera did not answer
};
inline constexpr setting_write TEXT_ERRORS{0, "CGI ERROR", 0};

struct setting_request {
    json_ptr body;
    int32_t channel = 0;
    int32_t type = 0; // the smart event
};

// Parses the body and stores its `enable` (and, through extra, more of the
// record) in the smart event record of (chnid, type), as one change of the
// store.  false after answering.
bool store_event_switch(const char *arg, const setting_write &errors, setting_request *request,
                        void (*extra)(json_object *body, smart_event_record *record) = nullptr);

// Sends a waited camera message; no reply answers no_reply (cgi_error kind).
void ask_camera(int32_t msg, const void *payload, int32_t length, int no_reply);

template <typename Block>
void ask_camera(int32_t msg, const Block &block, int no_reply)
{
    ask_camera(msg, &block, sizeof block, no_reply);
}

// The first record of a reply into block; false after answering the JSON
// error for a reply shorter than one record.
template <typename Block>
bool first_record(int count, const void *payload, Block *block)
{
    if (count < 1) {
        reply_unreadable(1);
        return false;
    }
    *block = reply_item<Block>(payload, 0);
    return true;
}

// The same for a block of a camera frame (width, height): a frame that is
// not above 0 in both has no web coordinates, and is answered the same way.
template <typename Block>
bool framed_record(int count, const void *payload, Block *block)
{
    if (!first_record(count, payload, block))
        return false;
    if (block->width > 0 && block->height > 0)
        return true;
    reply_unreadable(1);
    return false;
}

// Reply printers.
void print_camera_result(int count, const void *payload, uint32_t length);
void print_entrance(int count, const void *payload, uint32_t length);
void print_advanced_motion(int count, const void *payload, uint32_t length);
void print_tamper(int count, const void *payload, uint32_t length);
void print_loitering(int count, const void *payload, uint32_t length);
void print_human(int count, const void *payload, uint32_t length);
void print_line_crossing(int count, const void *payload, uint32_t length);
void print_object(int count, const void *payload, uint32_t length);
void print_analysis(int count, const void *payload, uint32_t length);
void print_vca_support(int count, const void *payload, uint32_t length);
void print_vca_version(int count, const void *payload, uint32_t length);
void print_people_counting(int count, const void *payload, uint32_t length);
void print_anpr_settings(int count, const void *payload, uint32_t length);

// Smart event camera settings (smart_camera.cpp).
void on_entrance_exit_read(const char *arg);
void on_entrance_exit_write(const char *arg);
void on_advanced_motion_read(const char *arg);
void on_advanced_motion_write(const char *arg);
void on_tamper_read(const char *arg);
void on_tamper_write(const char *arg);
void on_line_crossing_read(const char *arg);
void on_line_crossing_write(const char *arg);
void on_loitering_read(const char *arg);
void on_loitering_write(const char *arg);
void on_human_read(const char *arg);
void on_human_write(const char *arg);
void on_object_read(const char *arg);
void on_object_write(const char *arg);
void on_analysis_read(const char *arg);
void on_analysis_write(const char *arg);
void on_vca_support_read(const char *arg);
void on_vca_version_read(const char *arg);
void on_vca_reset(const char *arg);

// Smart event and plate action sets, trigger save, basic read (smart_actions.cpp).
void on_smart_actions_read(const char *arg);
void on_smart_actions_save(const char *arg);
void on_smart_trigger_save(const char *arg);
void on_smart_basic_read(const char *arg);
void on_plate_actions_read(const char *arg);
void on_plate_actions_save(const char *arg);

// People counting (people_counting.cpp).
void on_people_counting_read(const char *arg);
void on_people_counting_write(const char *arg);

// Plate recognition settings (anpr_settings.cpp) and lists (anpr_lists.cpp).
void on_anpr_settings_read(const char *arg);
void on_anpr_settings_write(const char *arg);
void on_plate_delete(const char *arg);
void on_plate_replace(const char *arg);
void on_plate_edit(const char *arg);
