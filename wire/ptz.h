// The PTZ messages to the core daemon and their replies, byte for byte:
// 32-bit little-endian words, texts NUL-terminated in their fields (a reply
// may fill a field without one).  Requests are zeroed before they are
// filled.  Camera settings that PTZ control hands through to the camera
// travel as message 3226 (wire/cameras.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/ptz.h"

enum ptz_message : int32_t {
    MSG_PTZ_CONTROL = 1251,       // ptz_control_block: move, zoom, focus
    MSG_PTZ_PORT_CHANGED = 1252,  // ptz_channel_msg: the channel's serial port settings
    MSG_PTZ_PRESET = 1253,        // ptz_control_block: call, set, clear a preset
    MSG_PTZ_PATTERN = 1254,       // ptz_control_block: a pattern command (PTZ_PATTERN_CODES)
    MSG_PTZ_TOUR_DELETED = 1257,  // ptz_tour_command
    MSG_PTZ_TOUR_START = 1260,    // ptz_tour_command
    MSG_PTZ_TOUR_STOP = 1261,     // ptz_tour_command
    MSG_PTZ_CAPABILITY = 1262,    // ptz_channel_msg, waited: reply 6262
    MSG_PTZ_TOUR_STORED = 1264,   // ptz_tour_notice
    MSG_PTZ_PRESET_LIST = 1265,   // ptz_channel_msg, waited: reply 6265
    MSG_PTZ_AUX = 1266,           // ptz_aux_msg
    MSG_PTZ_ZOOM = 1267,          // ptz_zoom_msg
    MSG_FISHEYE_PRESET_LIST = 1268, // ptz_stream_msg, waited: reply 6268
    MSG_PTZ_TOUR_UPLOAD = 1269,   // ptz_tour_upload: a tour sent to the camera
    MSG_CAMERA_PTZ_COMMAND = 3361, // camera_ptz_command, waited: reply 8361
    MSG_CAMERA_PTZ_STATUS = 3363, // ptz_channel_msg, waited: reply 8363
};

// The reply types of PTZ questions.
enum ptz_reply_type : uint32_t {
    REPLY_PTZ_CAPABILITY = 6262,    // int32: -1 no PTZ
    REPLY_PTZ_PRESET_LIST = 6265,   // ptz_preset_list items
    REPLY_FISHEYE_PRESET_LIST = 6268, // ptz_preset_list items
    REPLY_CAMERA_PTZ_COMMAND = 8361, // int32 result
    REPLY_CAMERA_PTZ_STATUS = 8363, // camera_ptz_status
};

// Action codes the recorder itself looks at; every other code is the
// camera's and passes through.
inline constexpr int32_t PTZ_ACTION_AUTO_FOCUS = 12;
inline constexpr int32_t PTZ_ACTION_WITH_AUTO_FOCUS = 21; // an auto focus follows when the client asks
inline constexpr int32_t PTZ_ACTION_SET_PRESET = 22;

inline constexpr int PTZ_NAME_WIDTH = 32;
// A preset name travels with at most 30 characters in the control block.
inline constexpr int PTZ_CONTROL_NAME_MAX = 30;

struct ptz_control_block {
    int32_t channel;
    int32_t action;
    int32_t preset_id; // the tour or pattern id for patterns
    int32_t pan_speed;
    int32_t tilt_speed;
    int32_t zoom_speed;
    int32_t focus_speed;
    int32_t zero;
    char preset_name[PTZ_NAME_WIDTH]; // only when a preset is set
    int32_t fisheye_type;
    int32_t stream_id;
};
static_assert(sizeof(ptz_control_block) == 72);
static_assert(offsetof(ptz_control_block, action) == 4);
static_assert(offsetof(ptz_control_block, preset_id) == 8);
static_assert(offsetof(ptz_control_block, pan_speed) == 12);
static_assert(offsetof(ptz_control_block, tilt_speed) == 16);
static_assert(offsetof(ptz_control_block, zoom_speed) == 20);
static_assert(offsetof(ptz_control_block, focus_speed) == 24);
static_assert(offsetof(ptz_control_block, zero) == 28);
static_assert(offsetof(ptz_control_block, preset_name) == 32);
static_assert(offsetof(ptz_control_block, fisheye_type) == 64);
static_assert(offsetof(ptz_control_block, stream_id) == 68);

struct ptz_channel_msg {
    int32_t channel;
};
static_assert(sizeof(ptz_channel_msg) == 4);

struct ptz_stream_msg {
    int32_t channel;
    int32_t stream_id;
};
static_assert(sizeof(ptz_stream_msg) == 8);
static_assert(offsetof(ptz_stream_msg, stream_id) == 4);

struct ptz_aux_msg {
    int32_t channel;
    int32_t action;
};
static_assert(sizeof(ptz_aux_msg) == 8);
static_assert(offsetof(ptz_aux_msg, action) == 4);

struct ptz_zoom_msg {
    int32_t cam_id;
    int32_t zoom;
    int32_t zoom_speed;
};
static_assert(sizeof(ptz_zoom_msg) == 12);
static_assert(offsetof(ptz_zoom_msg, zoom) == 4);
static_assert(offsetof(ptz_zoom_msg, zoom_speed) == 8);

struct camera_ptz_command {
    int32_t chnid;
    int32_t ptz_cmd;
};
static_assert(sizeof(camera_ptz_command) == 8);
static_assert(offsetof(camera_ptz_command, ptz_cmd) == 4);

struct camera_ptz_status {
    int32_t chnid;
    int32_t status;
};
static_assert(sizeof(camera_ptz_status) == 8);
static_assert(offsetof(camera_ptz_status, status) == 4);

inline constexpr int PTZ_PRESETS = 255;
inline constexpr int PTZ_PATTERNS = 4;

struct ptz_preset {
    int32_t enable;
    char name[PTZ_NAME_WIDTH];
};
static_assert(sizeof(ptz_preset) == 36);
static_assert(offsetof(ptz_preset, name) == 4);

// A tour column by column (the store and the tour notice keep it point by
// point, records/ptz.h).
struct ptz_tour {
    int32_t preset_ids[PTZ_TOUR_POINTS]; // a point below 1 ends the tour
    int32_t dwell_times[PTZ_TOUR_POINTS];
    int32_t speeds[PTZ_TOUR_POINTS];
};
static_assert(sizeof(ptz_tour) == 576);
static_assert(offsetof(ptz_tour, dwell_times) == 192);
static_assert(offsetof(ptz_tour, speeds) == 384);

// One item of the preset, tour and pattern lists; only the first item of a
// reply is shown.
struct ptz_preset_list {
    ptz_preset presets[PTZ_PRESETS];
    ptz_tour tours[PTZ_TOURS];
    int32_t patterns[PTZ_PATTERNS]; // enable flags
    char unread[180];
};
static_assert(sizeof(ptz_preset_list) == 13984);
static_assert(offsetof(ptz_preset_list, tours) == 9180);
static_assert(offsetof(ptz_preset_list, patterns) == 13788);
static_assert(offsetof(ptz_preset_list, unread) == 13804);

// The pattern command codes (1254), by the page's action number 0 to 4;
// any other number sends 0.
inline constexpr int32_t PTZ_PATTERN_CODES[] = {26, 21, 25, 27, 40};

// A tour the recorder stored (1264): the points the page sent, the other
// slots 0.
struct ptz_tour_notice {
    int32_t channel;
    int32_t tour;        // 1 to PTZ_TOURS
    int32_t point_count; // the points sent, 0 to PTZ_TOUR_POINTS
    ptz_tour_point points[PTZ_TOUR_POINTS];
};
static_assert(sizeof(ptz_tour_notice) == 588);
static_assert(offsetof(ptz_tour_notice, tour) == 4);
static_assert(offsetof(ptz_tour_notice, point_count) == 8);
static_assert(offsetof(ptz_tour_notice, points) == 12);
static_assert(offsetof(ptz_tour_notice, points[1].speed) == 32);

// A tour sent to the camera itself (1269): only the tour at tour_index is
// filled.
struct ptz_tour_upload {
    int32_t channel;
    int32_t stream_id;
    int32_t tour_index; // 0 to PTZ_TOURS - 1
    ptz_tour tours[PTZ_TOURS];
};
static_assert(sizeof(ptz_tour_upload) == 4620);
static_assert(offsetof(ptz_tour_upload, stream_id) == 4);
static_assert(offsetof(ptz_tour_upload, tour_index) == 8);
static_assert(offsetof(ptz_tour_upload, tours) == 12);
static_assert(offsetof(ptz_tour_upload, tours[1].dwell_times) == 12 + 576 + 192);

// Starts, stops or deletes a tour (1260, 1261, 1257).
struct ptz_tour_command {
    int32_t channel;
    int32_t tour; // 1 to PTZ_TOURS
    char zero[16];
    int32_t fisheye_type;
    int32_t stream_id;
};
static_assert(sizeof(ptz_tour_command) == 32);
static_assert(offsetof(ptz_tour_command, tour) == 4);
static_assert(offsetof(ptz_tour_command, zero) == 8);
static_assert(offsetof(ptz_tour_command, fisheye_type) == 24);
static_assert(offsetof(ptz_tour_command, stream_id) == 28);
