// The camera analytics messages (smart events, people counting, plate
// recognition) to the core daemon and their replies, byte for byte: 32-bit
// little-endian words, texts without terminator where the field is full,
// every block zeroed before it is filled.  Settings live in the camera: a
// read is answered with the camera's block, a write with one result word
// (0 done).
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/common.h"

enum analytics_message : int32_t {
    MSG_SMART_EVENT_CHANGED = 1412,      // channel_id_msg
    MSG_ANPR_EVENT_CHANGED = 1416,       // anpr_event_changed
    MSG_ENTRANCE_READ = 3237,            // channel_id_msg, waited: smart_event_block
    MSG_EXIT_READ = 3238,                // channel_id_msg, waited: smart_event_block
    MSG_ADVANCED_MOTION_READ = 3239,     // channel_id_msg, waited: smart_event_block
    MSG_TAMPER_READ = 3240,              // channel_id_msg, waited: smart_event_block
    MSG_LINE_CROSSING_READ = 3241,       // channel_id_msg, waited: line_crossing_block
    MSG_LOITERING_READ = 3242,           // channel_id_msg, waited: smart_event_block
    MSG_HUMAN_READ = 3243,               // channel_id_msg, waited: smart_event_block
    MSG_ENTRANCE_WRITE = 3244,           // smart_event_block, waited: result word
    MSG_EXIT_WRITE = 3245,               // smart_event_block
    MSG_ADVANCED_MOTION_WRITE = 3246,    // smart_event_block
    MSG_TAMPER_WRITE = 3247,             // smart_event_block
    MSG_LINE_CROSSING_WRITE = 3248,      // line_crossing_block
    MSG_LOITERING_WRITE = 3249,          // smart_event_block
    MSG_HUMAN_WRITE = 3250,              // smart_event_block
    MSG_PEOPLE_COUNTING_READ = 3253,     // channel_id_msg, waited: people_counting_block
    MSG_PEOPLE_COUNTING_WRITE = 3254,    // people_counting_block, waited: result word
    MSG_VCA_SUPPORT_READ = 3257,         // channel_id_msg, waited: vca_support_record
    MSG_ANALYSIS_READ = 3259,            // channel_id_msg, waited: analysis_block
    MSG_ANALYSIS_WRITE = 3260,           // analysis_block, waited: result word
    MSG_VCA_RESET = 3261,                // vca_reset, waited: result word
    MSG_OBJECT_READ = 3268,              // channel_id_msg, waited: object_block
    MSG_OBJECT_WRITE = 3269,             // object_block, waited: result word
    MSG_ANPR_SETTINGS_READ = 3289,       // channel_id_msg, waited: anpr_settings_block
    MSG_ANPR_SETTINGS_WRITE = 3290,      // anpr_settings_block, waited: result word
    MSG_VCA_VERSION_READ = 3293,         // channel_id_msg, waited: vca_version_record
};

// The text of a region: points as the camera writes them, passed through.
inline constexpr size_t VCA_REGION_TEXT = 300;

// One smart event's camera settings (3237 to 3250 but the line crossing).
struct smart_event_block {
    int32_t channel;
    int32_t enable;
    char reserved[16];
    int32_t sensitivity;
    int32_t time;
    int32_t size;
    int32_t tracks;
    char region[VCA_REGION_TEXT];
};
static_assert(sizeof(smart_event_block) == 340);
static_assert(offsetof(smart_event_block, enable) == 4);
static_assert(offsetof(smart_event_block, sensitivity) == 24);
static_assert(offsetof(smart_event_block, time) == 28);
static_assert(offsetof(smart_event_block, size) == 32);
static_assert(offsetof(smart_event_block, tracks) == 36);
static_assert(offsetof(smart_event_block, region) == 40);

struct crossing_line {
    int32_t x1, y1, x2, y2; // camera pixels
    int32_t direction;
};
static_assert(sizeof(crossing_line) == 20);

inline constexpr int CROSSING_LINES = 4;

// Line crossing (3241, 3248): the frame size is the camera's in replies and
// 0 in requests.
struct line_crossing_block {
    int32_t channel;
    int32_t enable;
    int32_t width;
    int32_t height;
    crossing_line lines[CROSSING_LINES];
};
static_assert(sizeof(line_crossing_block) == 96);
static_assert(offsetof(line_crossing_block, width) == 8);
static_assert(offsetof(line_crossing_block, height) == 12);
static_assert(offsetof(line_crossing_block, lines) == 16);
static_assert(offsetof(line_crossing_block, lines[3].direction) == 92);

// Object left or removed (3268, 3269).
struct object_block {
    int32_t channel;
    int32_t left_enable;
    int32_t remove_enable;
    int32_t min_time;
    char reserved[16];
    char region[VCA_REGION_TEXT];
};
static_assert(sizeof(object_block) == 332);
static_assert(offsetof(object_block, left_enable) == 4);
static_assert(offsetof(object_block, remove_enable) == 8);
static_assert(offsetof(object_block, min_time) == 12);
static_assert(offsetof(object_block, region) == 32);

struct object_box {
    int32_t x, y, width, height; // camera pixels
};
static_assert(sizeof(object_box) == 16);

// The camera's analysis settings (3259, 3260).
struct analysis_block {
    int32_t channel;
    int32_t reserved;
    int32_t fps;
    int32_t mode;
    int32_t installation;
    int32_t analysis;
    int32_t width;  // camera frame
    int32_t height;
    object_box min_object;
    object_box max_object;
};
static_assert(sizeof(analysis_block) == 64);
static_assert(offsetof(analysis_block, fps) == 8);
static_assert(offsetof(analysis_block, mode) == 12);
static_assert(offsetof(analysis_block, installation) == 16);
static_assert(offsetof(analysis_block, analysis) == 20);
static_assert(offsetof(analysis_block, width) == 24);
static_assert(offsetof(analysis_block, height) == 28);
static_assert(offsetof(analysis_block, min_object) == 32);
static_assert(offsetof(analysis_block, max_object) == 48);

// Whether the camera analyses at all (reply 8257; also the per-channel
// record of the alarm status reply 8263).
struct vca_support_record {
    int32_t reserved0;
    int32_t support;
    int32_t type;
    char reserved[32];
};
static_assert(sizeof(vca_support_record) == 44);
static_assert(offsetof(vca_support_record, support) == 4);
static_assert(offsetof(vca_support_record, type) == 8);

// The camera's analytics version (reply 8293).
struct vca_version_record {
    int32_t channel;
    int32_t vca_support;
    int32_t vca_version;
};
static_assert(sizeof(vca_version_record) == 12);

// 3261: the channel and two zero words.
struct vca_reset {
    int32_t channel;
    int32_t reserved[2];
};
static_assert(sizeof(vca_reset) == 12);

// People counting (3253, 3254).
struct people_counting_block {
    int32_t channel;
    int32_t enable;
    int32_t width;  // camera frame
    int32_t height;
    int32_t x1, y1, x2, y2; // the counting line, camera pixels
    int32_t osd;
    int32_t font_size;
    int32_t text;
    int32_t trigger_enable;
    int32_t trigger_by_in;
    int32_t in_threshold;
    int32_t trigger_by_out;
    int32_t out_threshold;
    int32_t trigger_by_sum;
    int32_t sum_threshold;
};
static_assert(sizeof(people_counting_block) == 72);
static_assert(offsetof(people_counting_block, width) == 8);
static_assert(offsetof(people_counting_block, x1) == 16);
static_assert(offsetof(people_counting_block, y2) == 28);
static_assert(offsetof(people_counting_block, osd) == 32);
static_assert(offsetof(people_counting_block, font_size) == 36);
static_assert(offsetof(people_counting_block, text) == 40);
static_assert(offsetof(people_counting_block, trigger_enable) == 44);
static_assert(offsetof(people_counting_block, in_threshold) == 52);
static_assert(offsetof(people_counting_block, sum_threshold) == 68);

// A named area of the plate camera: a region of interest, or one area of a
// preset.
struct anpr_area {
    char name[64];
    int32_t start_x, start_y, end_x, end_y;
};
static_assert(sizeof(anpr_area) == 80);
static_assert(offsetof(anpr_area, start_x) == 64);
static_assert(offsetof(anpr_area, end_y) == 76);

inline constexpr int ANPR_REGIONS = 32;
inline constexpr int ANPR_ROIS = 4;
inline constexpr int ANPR_PRESETS = 4;
inline constexpr int ANPR_PRESET_AREAS = 4;

// The camera's plate recognition settings (3289, 3290).
struct anpr_settings_block {
    int32_t channel;
    int32_t enable;
    int32_t resolution_width;
    int32_t resolution_height;
    int32_t area_x, area_y, area_width, area_height;
    int32_t day_night_mode_enable;
    int32_t scene;
    int32_t direction_enable;
    int32_t region_enable;
    int32_t roiid_enable;
    int32_t process_mode;
    int32_t repeat_check_time_value;
    int32_t repeat_check_time_unit;
    int32_t post_enable;
    int32_t post_type;
    int32_t post_tcp_port;
    char post_http_user[64];
    char post_http_password[64];
    char post_http_url[512];
    int32_t confidence;
    char region[ANPR_REGIONS][32];
    char cur_area[32];
    anpr_area roi[ANPR_ROIS];
    anpr_area preset[ANPR_PRESETS][ANPR_PRESET_AREAS];
    char reserved[264];
};
static_assert(sizeof(anpr_settings_block) == 3640);
static_assert(offsetof(anpr_settings_block, resolution_width) == 8);
static_assert(offsetof(anpr_settings_block, area_x) == 16);
static_assert(offsetof(anpr_settings_block, day_night_mode_enable) == 32);
static_assert(offsetof(anpr_settings_block, process_mode) == 52);
static_assert(offsetof(anpr_settings_block, post_enable) == 64);
static_assert(offsetof(anpr_settings_block, post_tcp_port) == 72);
static_assert(offsetof(anpr_settings_block, post_http_user) == 76);
static_assert(offsetof(anpr_settings_block, post_http_password) == 140);
static_assert(offsetof(anpr_settings_block, post_http_url) == 204);
static_assert(offsetof(anpr_settings_block, confidence) == 716);
static_assert(offsetof(anpr_settings_block, region) == 720);
static_assert(offsetof(anpr_settings_block, cur_area) == 1744);
static_assert(offsetof(anpr_settings_block, roi) == 1776);
static_assert(offsetof(anpr_settings_block, preset) == 2096);
static_assert(offsetof(anpr_settings_block, reserved) == 3376);

// 1416: a plate event's action set of (channel, mode) changed.
struct anpr_event_changed {
    int32_t channel;
    int32_t mode;
};
static_assert(sizeof(anpr_event_changed) == 8);
