// The event messages to the core daemon and their replies, byte for byte:
// 32-bit little-endian words, texts without terminator where the field is
// full, every block zeroed before it is filled.  Changes applied to several
// channels are logged with op_log_batch (wire/oplog.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/common.h"

enum events_message : int32_t {
    MSG_TRIGGER_ALARMS_CHANGED = 2104,  // no payload
    MSG_MOTION_CHANGED = 1403,          // channel_id_msg
    MSG_MOTION_COPIED = 1410,           // channel_mask_msg of the targets
    MSG_CAMERA_MOTION_READ = 3206,      // channel_id_msg, waited: camera_motion_map records
    MSG_CAMERA_MOTION_MAP = 3207,       // camera_motion_map
    MSG_CAMERA_MOTION_SCHEDULE = 3209,  // camera_motion_schedule
    MSG_CAMERA_MOTION_SWITCH = 3212,    // camera_motion_switch
    MSG_CAMERA_MOTION_COPY = 3251,      // camera_motion_copy
    MSG_CAMERA_MOTION_SCHEDULE_COPY = 3252, // camera_motion_schedule
};

enum events_reply_type : uint32_t {
    REPLY_CAMERA_MOTION_READ = 8206, // camera_motion_map each
};

// The map text a camera takes: shorter than the stored one.
inline constexpr size_t CAMERA_MOTION_MAP_TEXT = 300;

// The camera's motion area and sensitivity, sent to it (3207) and read back
// from it (reply 8206).
struct camera_motion_map {
    int32_t enable;
    char map[CAMERA_MOTION_MAP_TEXT];
    int32_t sensitivity;
    int32_t channel;
    int32_t result;          // the camera's answer to a read-back
    int32_t model_type;
    int32_t fisheye_display; // fisheye display mode
};
static_assert(sizeof(camera_motion_map) == 324);
static_assert(offsetof(camera_motion_map, enable) == 0);
static_assert(offsetof(camera_motion_map, map) == 4);
static_assert(offsetof(camera_motion_map, sensitivity) == 304);
static_assert(offsetof(camera_motion_map, channel) == 308);
static_assert(offsetof(camera_motion_map, result) == 312);
static_assert(offsetof(camera_motion_map, model_type) == 316);
static_assert(offsetof(camera_motion_map, fisheye_display) == 320);

// Switches the camera's own motion detection of channel, and of the listed
// channels after a copy.
struct camera_motion_switch {
    int32_t channel;
    int32_t enable; // 1 on, 0 off
    channel_list_msg targets;
};
static_assert(sizeof(camera_motion_switch) == 268);
static_assert(offsetof(camera_motion_switch, channel) == 0);
static_assert(offsetof(camera_motion_switch, enable) == 4);
static_assert(offsetof(camera_motion_switch, targets) == 8);
static_assert(offsetof(camera_motion_switch, targets.count) == 264);

inline constexpr int CAMERA_SCHEDULE_DAYS = 7;
inline constexpr int CAMERA_SCHEDULE_SPANS = 4;

struct camera_motion_span {
    int32_t start_hour;
    int32_t start_minute;
    int32_t end_hour;
    int32_t end_minute;
};
static_assert(sizeof(camera_motion_span) == 16);

struct camera_motion_day {
    char reserved[64];
    int32_t weekday; // 0 to 6
    int32_t enable;
    camera_motion_span spans[CAMERA_SCHEDULE_SPANS];
};
static_assert(sizeof(camera_motion_day) == 136);
static_assert(offsetof(camera_motion_day, weekday) == 64);
static_assert(offsetof(camera_motion_day, enable) == 68);
static_assert(offsetof(camera_motion_day, spans) == 72);

// The camera's motion schedule (3209; 3252 after a copy).
struct camera_motion_schedule {
    int32_t channel;
    camera_motion_day days[CAMERA_SCHEDULE_DAYS];
    channel_list_msg targets;
};
static_assert(sizeof(camera_motion_schedule) == 1216);
static_assert(offsetof(camera_motion_schedule, days) == 4);
static_assert(offsetof(camera_motion_schedule, days[1]) == 140);
static_assert(offsetof(camera_motion_schedule, targets) == 956);
static_assert(offsetof(camera_motion_schedule, targets.count) == 1212);

// One channel's camera motion settings copied to the listed channels (3251).
struct camera_motion_copy {
    char map[CAMERA_MOTION_MAP_TEXT];
    int32_t sensitivity;
    int32_t source;
    int32_t enable_kx;
    channel_list_msg targets;
};
static_assert(sizeof(camera_motion_copy) == 572);
static_assert(offsetof(camera_motion_copy, sensitivity) == 300);
static_assert(offsetof(camera_motion_copy, source) == 304);
static_assert(offsetof(camera_motion_copy, enable_kx) == 308);
static_assert(offsetof(camera_motion_copy, targets) == 312);
static_assert(offsetof(camera_motion_copy, targets.count) == 568);
