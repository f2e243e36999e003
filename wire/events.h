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
    MSG_OSD_CHANGED = 1007,             // osd_change_msg
    MSG_SNAPSHOTS_CHANGED = 1311,       // channel_list_msg
    MSG_SNAPSHOT_SCHEDULES_CHANGED = 1312, // channel_list_msg
    MSG_SNAPSHOT_SWITCH = 1313,         // snapshot_switch
    MSG_VIDEO_LOSS_CHANGED = 1402,      // channel_id_msg
    MSG_VIDEO_LOSSES_CHANGED = 1414,    // channel_mask_msg
    MSG_PRIVACY_MASK_READ = 2502,       // channel_id_msg, waited: camera_privacy_mask records
    MSG_PRIVACY_AREA = 2508,            // privacy_area_msg
    MSG_PRIVACY_MASK_SET = 2509,        // privacy_mask_block
    MSG_CAMERA_OSD_SET = 3210,          // camera_osd, waited: int32 result
    MSG_CAMERA_OSD_READ = 3211,         // channel_id_msg, waited: camera_osd records
    MSG_CAMERA_INPUT_ALARM_READ = 3213, // channel_id_msg, waited: camera_input_alarm_state records
    MSG_CAMERA_INPUT_ALARM_SET = 3214,  // camera_input_alarm_settings
    MSG_AUDIO_ALARM_READ = 3215,        // channel_id_msg, waited: audio_alarm_state records
    MSG_AUDIO_ALARM_SET = 3216,         // audio_alarm_settings
    MSG_FISHEYE_READ = 3232,            // channel_id_msg, waited: fisheye_settings records
};

enum events_reply_type : uint32_t {
    REPLY_CAMERA_MOTION_READ = 8206, // camera_motion_map each
    REPLY_PRIVACY_MASK_READ = 7502,  // camera_privacy_mask each
    REPLY_CAMERA_OSD_SET = 8210,     // int32 result: 0 done, -1 not supported
    REPLY_CAMERA_OSD_READ = 8211,    // camera_osd each
    REPLY_CAMERA_INPUT_ALARM_READ = 8213, // camera_input_alarm_state each
    REPLY_AUDIO_ALARM_READ = 8215,   // audio_alarm_state each
    REPLY_FISHEYE_READ = 8232,       // fisheye_settings each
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

// ---------------------------------------------------------------------------
// On-screen display, privacy masks and fisheye settings.
// ---------------------------------------------------------------------------

// The recorder's OSD of channel changed (1007).
struct osd_change_msg {
    int32_t channel;
    int32_t changed; // always 1
    int32_t reserved;
};
static_assert(sizeof(osd_change_msg) == 12);

inline constexpr size_t CAMERA_OSD_TEXT = 256;

// The camera's own text and date overlay of both streams: set (3210) and
// read back (reply 8211; a negative channel there means no camera data).
struct camera_osd {
    int32_t ch;
    int32_t enable_text;
    char text_name[CAMERA_OSD_TEXT];
    int32_t textpos;
    int32_t enable_date;
    int32_t datepos;
    int32_t dateformat;
    int32_t enable_text_sub;
    char text_name_sub[CAMERA_OSD_TEXT];
    int32_t textpos_sub;
    int32_t enable_date_sub;
    int32_t datepos_sub;
    int32_t dateformat_sub;
    char reserved[280];
};
static_assert(sizeof(camera_osd) == 836);
static_assert(offsetof(camera_osd, enable_text) == 4);
static_assert(offsetof(camera_osd, text_name) == 8);
static_assert(offsetof(camera_osd, textpos) == 264);
static_assert(offsetof(camera_osd, enable_date) == 268);
static_assert(offsetof(camera_osd, datepos) == 272);
static_assert(offsetof(camera_osd, dateformat) == 276);
static_assert(offsetof(camera_osd, enable_text_sub) == 280);
static_assert(offsetof(camera_osd, text_name_sub) == 284);
static_assert(offsetof(camera_osd, textpos_sub) == 540);
static_assert(offsetof(camera_osd, enable_date_sub) == 544);
static_assert(offsetof(camera_osd, datepos_sub) == 548);
static_assert(offsetof(camera_osd, dateformat_sub) == 552);
static_assert(offsetof(camera_osd, reserved) == 556);

inline constexpr int PRIVACY_MASK_AREAS = 8;

// One privacy mask rectangle as the camera takes and gives it.
struct privacy_area_block {
    int32_t area_id;
    int32_t enable;
    int32_t start_x;
    int32_t start_y;
    int32_t area_width;
    int32_t area_height;
    int32_t fill_color;
    char reserved[68];
};
static_assert(sizeof(privacy_area_block) == 96);
static_assert(offsetof(privacy_area_block, enable) == 4);
static_assert(offsetof(privacy_area_block, start_x) == 8);
static_assert(offsetof(privacy_area_block, start_y) == 12);
static_assert(offsetof(privacy_area_block, area_width) == 16);
static_assert(offsetof(privacy_area_block, area_height) == 20);
static_assert(offsetof(privacy_area_block, fill_color) == 24);

// The privacy masks set on the cameras of the target channels (2509).
struct privacy_mask_block {
    int32_t reserved0;
    int32_t enable;
    char reserved1[44];
    int32_t area_enable; // bit n: the area whose area_id is n is enabled
    channel_mask_msg targets;
    privacy_area_block areas[PRIVACY_MASK_AREAS];
};
static_assert(sizeof(privacy_mask_block) == 832);
static_assert(offsetof(privacy_mask_block, enable) == 4);
static_assert(offsetof(privacy_mask_block, area_enable) == 52);
static_assert(offsetof(privacy_mask_block, targets) == 56);
static_assert(offsetof(privacy_mask_block, areas) == 64);
static_assert(offsetof(privacy_mask_block, areas[1]) == 160);

inline constexpr size_t SDK_VERSION_TEXT = 36;

// A camera's privacy masks read back (reply 7502).
struct camera_privacy_mask {
    int32_t channel;
    int32_t enable;
    int32_t num;
    int32_t reserved;
    char sdk_version[SDK_VERSION_TEXT];
    int32_t area_enable;
    privacy_area_block areas[PRIVACY_MASK_AREAS];
};
static_assert(sizeof(camera_privacy_mask) == 824);
static_assert(offsetof(camera_privacy_mask, num) == 8);
static_assert(offsetof(camera_privacy_mask, sdk_version) == 16);
static_assert(offsetof(camera_privacy_mask, area_enable) == 52);
static_assert(offsetof(camera_privacy_mask, areas) == 56);

// One privacy area of a channel (2508).
struct privacy_area_msg {
    int32_t channel;
    int32_t area_id;
};
static_assert(sizeof(privacy_area_msg) == 8);

// A fisheye camera's mounting and display (reply 8232).
struct fisheye_settings {
    int32_t channel;
    int32_t mount;
    int32_t display;
    int32_t correction;
    int32_t result;
};
static_assert(sizeof(fisheye_settings) == 20);
static_assert(offsetof(fisheye_settings, result) == 16);

// ---------------------------------------------------------------------------
// The camera's input alarm and audio alarm.
// ---------------------------------------------------------------------------

inline constexpr size_t TRIGGER_TEXT = 66;

struct camera_input_alarm_settings {
    int32_t channel;
    int32_t enable;
    int32_t type;
};
static_assert(sizeof(camera_input_alarm_settings) == 12);

struct audio_alarm_settings {
    int32_t channel;
    int32_t enable;
    int32_t type;
    int32_t volume;
    int32_t duration;
    int32_t on_event;
    int32_t off_event;
    int32_t ongoing_event;
};
static_assert(sizeof(audio_alarm_settings) == 32);
static_assert(offsetof(audio_alarm_settings, ongoing_event) == 28);

// Reply 8213: the camera's input alarm with the recorder's trigger copy.
struct camera_input_alarm_state {
    int32_t reserved0;
    int32_t channel;
    int32_t enable;
    int32_t type;
    int32_t tri_actions;
    int32_t reserved1;
    char tri_channels[TRIGGER_TEXT];
    char reserved2[2];
};
static_assert(sizeof(camera_input_alarm_state) == 92);
static_assert(offsetof(camera_input_alarm_state, channel) == 4);
static_assert(offsetof(camera_input_alarm_state, enable) == 8);
static_assert(offsetof(camera_input_alarm_state, type) == 12);
static_assert(offsetof(camera_input_alarm_state, tri_actions) == 16);
static_assert(offsetof(camera_input_alarm_state, tri_channels) == 24);

// Reply 8215: the camera's audio alarm with the recorder's trigger copy.
struct audio_alarm_state {
    int32_t reserved0;
    audio_alarm_settings settings; // from offset 4
    int32_t tri_actions;
    int32_t reserved1;
    char tri_channels[TRIGGER_TEXT];
    char reserved2[2];
};
static_assert(sizeof(audio_alarm_state) == 112);
static_assert(offsetof(audio_alarm_state, settings) == 4);
static_assert(offsetof(audio_alarm_state, settings.volume) == 16);
static_assert(offsetof(audio_alarm_state, settings.ongoing_event) == 32);
static_assert(offsetof(audio_alarm_state, tri_actions) == 36);
static_assert(offsetof(audio_alarm_state, tri_channels) == 44);

// ---------------------------------------------------------------------------
// Snapshots.
// ---------------------------------------------------------------------------

// Starts (action 1) or stops (action 0) taking snapshots of the channels
// flagged (1313).
struct snapshot_switch {
    int32_t action;
    int32_t flags[MAX_CHANNELS]; // flags[n] = 1: channel n
};
static_assert(sizeof(snapshot_switch) == 260);
static_assert(offsetof(snapshot_switch, flags) == 4);
