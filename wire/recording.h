// The recording messages to the core daemon and their replies, byte for
// byte: 32-bit little-endian words, texts without terminator where the
// field is full.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/common.h"

enum recording_message : int32_t {
    MSG_HOLIDAY_CHANGED = 1401,        // no payload
    MSG_RECORD_MODE_CHANGED = 1407,    // channel_id_msg
    MSG_RECORD_SCHEDULE_CHANGED = 1411, // channel_mask_msg
    MSG_RECORD_MODES_CHANGED = 1413,   // channel_mask_msg
    MSG_RECORD_STREAM_CHANGED = 1310,  // channel_list_msg
    MSG_SET_ANR = 2285,                // anr_request, waited: anr_result
    MSG_ANR_SUPPORT = 2286,            // channel_id_msg, waited: anr_support
    MSG_STREAM_LIST = 3218,            // no payload, waited: stream_list
    MSG_RECORD_CALENDAR = 3493,        // calendar_request, waited: calendar_reply
};

enum recording_reply_type : uint32_t {
    REPLY_SET_ANR = 7285,         // anr_result
    REPLY_ANR_SUPPORT = 7286,     // anr_support
    REPLY_STREAM_LIST = 8218,     // stream_list
    REPLY_RECORD_CALENDAR = 8493, // calendar_reply
};

struct anr_request {
    channel_list_msg list; // channels whose ANR switch changed
    int32_t cam_anr;       // the value asked for
};
static_assert(sizeof(anr_request) == 264);
static_assert(offsetof(anr_request, cam_anr) == 260);

// Reply 7285.
struct anr_result {
    int32_t channels[MAX_CHANNELS]; // not read
    int32_t results[MAX_CHANNELS];  // per listed channel, 0 = done
    int32_t count;
    int32_t anr;
};
static_assert(sizeof(anr_result) == 520);
static_assert(offsetof(anr_result, results) == 256);
static_assert(offsetof(anr_result, count) == 512);
static_assert(offsetof(anr_result, anr) == 516);

// Reply 7286.
struct anr_support {
    int32_t channel;
    int32_t support;
};
static_assert(sizeof(anr_support) == 8);
static_assert(offsetof(anr_support, support) == 4);

// Reply 8218.
struct stream_list {
    int32_t primary[MAX_CHANNELS];
    int32_t secondary[MAX_CHANNELS];
    int32_t count;
};
static_assert(sizeof(stream_list) == 516);
static_assert(offsetof(stream_list, secondary) == 256);
static_assert(offsetof(stream_list, count) == 512);

inline constexpr int CALENDAR_DAYS = 31;

// Which days of a month hold recordings of one channel.
struct calendar_request {
    int32_t sub_stream; // 1: the secondary stream's recordings
    int32_t year;
    int32_t month;                 // 1 to 12
    char channel_mask[MAX_CHANNELS]; // '0' everywhere, '1' at the channel; no terminator
    int32_t reserved;
};
static_assert(sizeof(calendar_request) == 80);
static_assert(offsetof(calendar_request, year) == 4);
static_assert(offsetof(calendar_request, month) == 8);
static_assert(offsetof(calendar_request, channel_mask) == 12);
static_assert(offsetof(calendar_request, reserved) == 76);

// Reply 8493.
struct calendar_reply {
    int32_t channel;
    int32_t days[CALENDAR_DAYS]; // day d + 1 holds recordings when not 0
};
static_assert(sizeof(calendar_reply) == 128);
static_assert(offsetof(calendar_reply, days) == 4);
