// The alarm messages to the core daemon and their replies, byte for byte:
// 32-bit little-endian words, every block zeroed before it is filled.  The
// recorder's own alarm inputs and outputs, and the two inputs and two
// outputs a camera channel may have (index 0 and 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/common.h"

enum alarms_message : int32_t {
    MSG_ALARM_IN_CHANGED = 1404,   // channel_id_msg: the input
    MSG_ALARM_INS_CHANGED = 1415,  // channel_mask_msg: the inputs
    MSG_ALARM_OUT_CHANGED = 1405,  // channel_id_msg: the output
    MSG_ALARM_OUT_SWITCH = 1409,   // alarm_out_switch
    MSG_CAMERA_ALARM_INS_CHANGED = 1417,  // channel_mask_msg: the channels
    MSG_CAMERA_ALARM_OUTS_CHANGED = 1418, // channel_mask_msg: the channels
    MSG_CAMERA_ALARM_OUTS_READ = 3296,    // channel_id_msg, waited: camera_alarm_outs_state items
    MSG_CAMERA_ALARM_INS_READ = 3298,     // channel_id_msg, waited: camera_alarm_ins_state items
    MSG_CAMERA_ALARM_OUTS_SET = 3324,     // camera_alarm_outs_update
    MSG_CAMERA_ALARM_INS_SET = 3325,      // camera_alarm_ins_update
    MSG_CAMERA_ALARM_OUT_SWITCH = 3352,   // camera_alarm_out_switch
};

enum alarms_reply_type : uint32_t {
    REPLY_CAMERA_ALARM_OUTS = 8296, // camera_alarm_outs_state each
    REPLY_CAMERA_ALARM_INS = 8298,  // camera_alarm_ins_state each
};

// A camera channel's alarm terminals: two inputs, two outputs.
inline constexpr int CAMERA_ALARM_SLOTS = 2;

// Drives an output by hand.
struct alarm_out_switch {
    int32_t output;
    int32_t state;
};
static_assert(sizeof(alarm_out_switch) == 8);
static_assert(offsetof(alarm_out_switch, output) == 0);
static_assert(offsetof(alarm_out_switch, state) == 4);

// The live state of a camera's alarm inputs, as the camera reports it.
struct camera_alarm_ins_state {
    int32_t chnid;
    int32_t alarmEnable[CAMERA_ALARM_SLOTS];
    int32_t alarmType[CAMERA_ALARM_SLOTS];
    int32_t alarmStatus[CAMERA_ALARM_SLOTS];
    int32_t alarmCnt; // how many inputs the camera has
};
static_assert(sizeof(camera_alarm_ins_state) == 32);
static_assert(offsetof(camera_alarm_ins_state, alarmEnable) == 4);
static_assert(offsetof(camera_alarm_ins_state, alarmType) == 12);
static_assert(offsetof(camera_alarm_ins_state, alarmStatus) == 20);
static_assert(offsetof(camera_alarm_ins_state, alarmCnt) == 28);

// The live state of a camera's alarm outputs.
struct camera_alarm_outs_state {
    int32_t chnid;
    int32_t alarmType[CAMERA_ALARM_SLOTS];
    int32_t alarmStatus[CAMERA_ALARM_SLOTS];
    int32_t alarmCnt;
};
static_assert(sizeof(camera_alarm_outs_state) == 24);
static_assert(offsetof(camera_alarm_outs_state, alarmType) == 4);
static_assert(offsetof(camera_alarm_outs_state, alarmStatus) == 12);
static_assert(offsetof(camera_alarm_outs_state, alarmCnt) == 20);

struct camera_alarm_in_setting {
    int32_t zero;
    int32_t alarmEnable;
    int32_t index; // 0 or 1, set for both slots
    int32_t alarmType;
};
static_assert(sizeof(camera_alarm_in_setting) == 16);

// The inputs' settings pushed to the cameras of channels.
struct camera_alarm_ins_update {
    camera_alarm_in_setting alarms[CAMERA_ALARM_SLOTS];
    int32_t alarmCnt; // the slots that carry settings
    int32_t zero;
    channel_mask_msg channels;
};
static_assert(sizeof(camera_alarm_ins_update) == 48);
static_assert(offsetof(camera_alarm_ins_update, alarms[0].alarmEnable) == 4);
static_assert(offsetof(camera_alarm_ins_update, alarms[0].index) == 8);
static_assert(offsetof(camera_alarm_ins_update, alarms[0].alarmType) == 12);
static_assert(offsetof(camera_alarm_ins_update, alarms[1].alarmEnable) == 20);
static_assert(offsetof(camera_alarm_ins_update, alarmCnt) == 32);
static_assert(offsetof(camera_alarm_ins_update, channels) == 40);

struct camera_alarm_out_setting {
    int32_t zero;
    int32_t index; // 0 or 1, set for both slots
    int32_t alarmType;
};
static_assert(sizeof(camera_alarm_out_setting) == 12);

// The outputs' settings pushed to the cameras of channels.
struct camera_alarm_outs_update {
    camera_alarm_out_setting alarms[CAMERA_ALARM_SLOTS];
    int32_t alarmCnt;
    int32_t zero;
    channel_mask_msg channels;
};
static_assert(sizeof(camera_alarm_outs_update) == 40);
static_assert(offsetof(camera_alarm_outs_update, alarms[0].index) == 4);
static_assert(offsetof(camera_alarm_outs_update, alarms[0].alarmType) == 8);
static_assert(offsetof(camera_alarm_outs_update, alarms[1].index) == 16);
static_assert(offsetof(camera_alarm_outs_update, alarmCnt) == 24);
static_assert(offsetof(camera_alarm_outs_update, channels) == 32);

// Drives a camera's alarm output by hand.
struct camera_alarm_out_switch {
    int32_t chnid;
    int32_t alarmId;
    int32_t state;
};
static_assert(sizeof(camera_alarm_out_switch) == 12);
static_assert(offsetof(camera_alarm_out_switch, alarmId) == 4);
static_assert(offsetof(camera_alarm_out_switch, state) == 8);
