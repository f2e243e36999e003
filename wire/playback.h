// The playback messages to the core daemon and their replies, byte for
// byte: 32-bit little-endian words, texts NUL-terminated in their fields (a
// reply may fill a field without one).  Requests are zeroed before they are
// filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kxavi.h"
#include "wire/common.h"

enum playback_message : int32_t {
    MSG_PLAY_TIME = 1153,       // session_id_msg, waited: current time
    MSG_SEARCH = 1159,          // search_request, waited: sections or a day map
    MSG_SESSIONS_CLOSE = 1160,  // session_list_msg
    MSG_SEARCH_PAGE = 1161,     // search_page_request, waited: sections
    MSG_PLAY = 1162,            // play_request, waited: play result
    MSG_SESSIONS_STOP = 1164,   // session_list_msg
    MSG_SESSIONS_PAUSE = 1165,  // session_list_msg
    MSG_SESSION_COMMAND = 1166, // session_id_msg
    MSG_CHANNEL_SPEED = 1149,   // channel_mask_command
    MSG_SESSION_SPEED = 1167,   // channel_mask_command, indexed by session
    MSG_SESSIONS_RESUME = 1170, // session_list_msg
    MSG_JUMP = 1171,            // jump_request, waited: jump result or times
    MSG_SPEEDS = 1112,          // session_list_msg with speeds
    MSG_SESSIONS_NOTICE = 1113, // session_list_msg, count left 0
    MSG_SEARCH_RELEASE = 1903,  // session_id_msg
    MSG_MASK_PLAY = 3109,       // mask_play_request, waited: session started
    MSG_SESSION_OPEN = 3502,    // session_id_msg, waited: session opened
    MSG_CLIP = 1173,            // clip_request; the clip comes back as clip chunks
    MSG_TRANSCODE_START = 1176, // transcode_request, waited: transcode_state
    MSG_TRANSCODE_STOP = 1177,  // transcode_stop_request, waited: transcode_state
    MSG_CLIP_CANCEL = 1178,     // no payload: the client gave up its download
    MSG_IMAGE_SET = 1205,       // image_settings
    MSG_LIVE_REQUEST = 1901,    // live_source_request, from 0
    MSG_LIVE_RELEASE = 1902,    // no payload
    MSG_IMAGE_READ = 3002,      // channel_id_msg, waited: image_reply
    MSG_LIVE_SOURCE = 3500,     // live_source_request, waited: live_source
    MSG_STREAM_ADDRESSES = 3503, // no payload, waited: stream_addresses each
    MSG_EXTERNAL_PORTS = 3506,  // no payload, waited: external_ports
};

// The reply types of playback questions.
enum playback_reply_type : uint32_t {
    REPLY_STATUS = 6148,          // int32: -1 refused
    REPLY_PLAY_TIME = 6153,       // int32: seconds since the epoch
    REPLY_SECTIONS = 6159,        // section_record each
    REPLY_SECTIONS_PAGE = 6161,   // section_record each
    REPLY_PLAY_RESULT = 6162,     // int32: negative refused
    REPLY_JUMP_RESULT = 6171,     // int32: 0 done
    REPLY_DAY_MAP = 8101,         // day_map in items of DAY_MAP_ITEM_SIZE
    REPLY_CURRENT_TIME = 8102,    // int32: seconds since the epoch
    REPLY_SESSION_STARTED = 8103, // session_started
    REPLY_JUMP_TIME = 8104,       // int32: seconds since the epoch
    REPLY_JUMP_TIMES = 8115,      // session_time each
    REPLY_PLAY_TIMES = 8116,      // session_time each
    REPLY_DAY_MAP_SHORT = 8501,   // day_map in items of DAY_MAP_SHORT_ITEM_SIZE
    REPLY_SESSION_OPENED = 8502,  // session_opened
    REPLY_CLIP_DATA = 6173,       // clip_chunk_head and its chunk, one per reply
    REPLY_TRANSCODE_START = 6176, // transcode_state
    REPLY_TRANSCODE_STOP = 6177,  // transcode_state
    REPLY_IMAGE = 8002,           // image_reply
    REPLY_LIVE_SOURCE = 8500,     // live_source
    REPLY_STREAM_ADDRESSES = 8503, // stream_addresses each
    REPLY_EXTERNAL_PORTS = 8506,  // external_ports
};

// A session list and a jump carry at most this many sessions.
inline constexpr int MAX_SESSIONS = 64;
inline constexpr int CHANNEL_MASK_BYTES = 64;
inline constexpr int TIME_TEXT_WIDTH = 32;

struct session_id_msg {
    int32_t session_id;
};
static_assert(sizeof(session_id_msg) == 4);

// Which recordings of one channel lie between two times.
struct search_request {
    char channel_mask[CHANNEL_MASK_BYTES]; // '1' at the channel, '0' below the channel count, then 0
    int32_t zero;
    int32_t one;        // always 1
    int32_t sub_stream; // 1: the sub stream's recordings
    int32_t minus_one[2];
    char start_time[TIME_TEXT_WIDTH];
    char end_time[TIME_TEXT_WIDTH];
};
static_assert(sizeof(search_request) == 148);
static_assert(offsetof(search_request, zero) == 64);
static_assert(offsetof(search_request, one) == 68);
static_assert(offsetof(search_request, sub_stream) == 72);
static_assert(offsetof(search_request, minus_one) == 76);
static_assert(offsetof(search_request, start_time) == 84);
static_assert(offsetof(search_request, end_time) == 116);

struct search_page_request {
    int32_t session_id;
    int32_t page;
};
static_assert(sizeof(search_page_request) == 8);
static_assert(offsetof(search_page_request, page) == 4);

struct play_request {
    int32_t channel;
    int32_t session_id;
    int32_t zero;
    char start_time[TIME_TEXT_WIDTH];
    char end_time[TIME_TEXT_WIDTH];
    char play_time[TIME_TEXT_WIDTH];
};
static_assert(sizeof(play_request) == 108);
static_assert(offsetof(play_request, session_id) == 4);
static_assert(offsetof(play_request, zero) == 8);
static_assert(offsetof(play_request, start_time) == 12);
static_assert(offsetof(play_request, end_time) == 44);
static_assert(offsetof(play_request, play_time) == 76);

// Sessions named by one command; speeds only for MSG_SPEEDS.
struct session_list_msg {
    int32_t session_ids[MAX_SESSIONS];
    int32_t zero;
    int32_t speeds[MAX_SESSIONS];
    int32_t reserved[MAX_SESSIONS];
    int32_t count;
};
static_assert(sizeof(session_list_msg) == 776);
static_assert(offsetof(session_list_msg, zero) == 256);
static_assert(offsetof(session_list_msg, speeds) == 260);
static_assert(offsetof(session_list_msg, reserved) == 516);
static_assert(offsetof(session_list_msg, count) == 772);

// A speed for a set of channels (MSG_CHANNEL_SPEED) or sessions
// (MSG_SESSION_SPEED), byte i '1' when index i is in the set.
struct channel_mask_command {
    char mask[CHANNEL_MASK_BYTES];
    int32_t zero;
    int32_t speed;
    int32_t single_session; // MSG_SESSION_SPEED: one session at speed 2
};
static_assert(sizeof(channel_mask_command) == 76);
static_assert(offsetof(channel_mask_command, zero) == 64);
static_assert(offsetof(channel_mask_command, speed) == 68);
static_assert(offsetof(channel_mask_command, single_session) == 72);

inline constexpr int JUMP_TIME_WIDTH = 64;

struct jump_request {
    int32_t channels[MAX_SESSIONS];
    int32_t session_ids[MAX_SESSIONS];
    int32_t count;
    char jump_time[JUMP_TIME_WIDTH];
};
static_assert(sizeof(jump_request) == 580);
static_assert(offsetof(jump_request, session_ids) == 256);
static_assert(offsetof(jump_request, count) == 512);
static_assert(offsetof(jump_request, jump_time) == 516);

inline constexpr int MASK_WORDS = 8;

// Playback of the channels set in the mask words, from one time.
struct mask_play_request {
    int32_t play_time; // the text below as seconds since the epoch
    char play_time_text[TIME_TEXT_WIDTH];
    uint32_t masks[MASK_WORDS];
};
static_assert(sizeof(mask_play_request) == 68);
static_assert(offsetof(mask_play_request, play_time_text) == 4);
static_assert(offsetof(mask_play_request, masks) == 36);

// One recorded section of a search answer.
struct section_record {
    int32_t channel;
    int32_t session_id;
    int32_t unread0;
    int32_t lock;
    int32_t unread1;
    int32_t record_type;
    char start_time[TIME_TEXT_WIDTH];
    char end_time[TIME_TEXT_WIDTH];
    char unread2[16];
};
static_assert(sizeof(section_record) == 104);
static_assert(offsetof(section_record, session_id) == 4);
static_assert(offsetof(section_record, lock) == 12);
static_assert(offsetof(section_record, record_type) == 20);
static_assert(offsetof(section_record, start_time) == 24);
static_assert(offsetof(section_record, end_time) == 56);
static_assert(offsetof(section_record, unread2) == 88);

inline constexpr int MINUTES_PER_DAY = 1440;

// What was recorded in each minute of a day (0 nothing, else the record
// type); the head of a day-map reply item, whose tail is not read.
struct day_map {
    int32_t channel;
    uint8_t minutes[MINUTES_PER_DAY];
};
static_assert(sizeof(day_map) == 1444);
static_assert(offsetof(day_map, minutes) == 4);
inline constexpr uint32_t DAY_MAP_ITEM_SIZE = 2888;
inline constexpr uint32_t DAY_MAP_SHORT_ITEM_SIZE = 1448;
static_assert(sizeof(day_map) <= DAY_MAP_SHORT_ITEM_SIZE);

struct session_opened {
    int32_t session_id;
    int32_t port;
    int32_t external_port;
    int32_t ddns_port;
    char source_path[128];
};
static_assert(sizeof(session_opened) == 144);
static_assert(offsetof(session_opened, port) == 4);
static_assert(offsetof(session_opened, external_port) == 8);
static_assert(offsetof(session_opened, ddns_port) == 12);
static_assert(offsetof(session_opened, source_path) == 16);

struct session_started {
    int32_t session_id;
    char start_time[TIME_TEXT_WIDTH];
    int32_t error; // non-zero: refused
};
static_assert(sizeof(session_started) == 40);
static_assert(offsetof(session_started, start_time) == 4);
static_assert(offsetof(session_started, error) == 36);

struct session_time {
    int32_t session_id;
    int32_t time; // seconds since the epoch
};
static_assert(sizeof(session_time) == 8);
static_assert(offsetof(session_time, time) == 4);

// The clip of one channel between two times (message 1173); times as
// "%d-%d-%d %d:%d:%d" (year, month, day, hour, minute, second).
struct clip_request {
    int32_t channel;
    int32_t stream_type;
    char start_time[TIME_TEXT_WIDTH];
    char end_time[TIME_TEXT_WIDTH];
};
static_assert(sizeof(clip_request) == 72);
static_assert(offsetof(clip_request, stream_type) == 4);
static_assert(offsetof(clip_request, start_time) == 8);
static_assert(offsetof(clip_request, end_time) == 40);

// The head of every clip reply (6173), followed by its chunk of a frame's
// data.  A frame comes in one or more chunks, the first with continuation
// 0; a length of CLIP_END ends the clip, CLIP_ABORTED breaks it off.
struct clip_chunk_head {
    kx_avi_frame frame; // the frame's descriptor, on every chunk
    int32_t continuation;
    int32_t length; // bytes of the chunk that follows
};
static_assert(sizeof(clip_chunk_head) == 96);
static_assert(offsetof(clip_chunk_head, continuation) == 88);
static_assert(offsetof(clip_chunk_head, length) == 92);
inline constexpr int32_t CLIP_END = -1;
inline constexpr int32_t CLIP_ABORTED = -2;
// A reply carries at most this much of a frame; a frame has at most
// CLIP_FRAME_MAX bytes.
inline constexpr int32_t CLIP_CHUNK_MAX = 614400;
inline constexpr uint32_t CLIP_ITEM_SIZE = sizeof(clip_chunk_head) + CLIP_CHUNK_MAX;
inline constexpr int32_t CLIP_FRAME_MAX = 10 << 20;

// The picture of a channel's playback (message 1205, and reply 8002 with
// its result).
struct image_settings {
    int32_t channel;
    int32_t brightness; // 0 to 255, as contrast and saturation
    int32_t contrast;
    int32_t saturation;
    int32_t sharpness;
    int32_t noise_reduction;
    int32_t i2ddnr;
};
static_assert(sizeof(image_settings) == 28);
static_assert(offsetof(image_settings, i2ddnr) == 24);

struct image_reply {
    image_settings settings;
    int32_t result; // negative: failed
};
static_assert(sizeof(image_reply) == 32);
static_assert(offsetof(image_reply, result) == 28);

// Operation-log detail of a picture change (kind 107): each value of 0 to
// 255 as a percentage.
inline constexpr int32_t LOG_DETAIL_IMAGE = 107;
struct image_log_detail {
    int32_t brightness;
    int32_t contrast;
    int32_t saturation;
    int32_t sharpness;
    int32_t noise_reduction;
};
static_assert(sizeof(image_log_detail) == 20);

struct transcode_request {
    int32_t channel;
    int32_t session_id;
    int32_t mode;
    int32_t frame_size;
    int32_t bitrate;
    int32_t frame_rate;
};
static_assert(sizeof(transcode_request) == 24);
static_assert(offsetof(transcode_request, frame_rate) == 20);

struct transcode_stop_request {
    int32_t channel;
    int32_t session_id;
};
static_assert(sizeof(transcode_stop_request) == 8);

struct transcode_state {
    int32_t channel;
    int32_t session_id;
    int32_t state;
};
static_assert(sizeof(transcode_state) == 12);
static_assert(offsetof(transcode_state, state) == 8);

struct live_source_request {
    int32_t channel;
    int32_t stream_type; // 0 main, 1 sub
    int32_t stream_from; // 0 or 1; always 0 in MSG_LIVE_REQUEST
};
static_assert(sizeof(live_source_request) == 12);

// Where a browser player finds a channel's live stream.
struct live_source {
    int32_t channel;
    int32_t port;
    char unread0[8];
    int32_t direct;
    int32_t result; // negative: failed
    char unread1[64];
    char rtsp_addr[256];
    char res_path[128];
    char unread2[364];
};
static_assert(sizeof(live_source) == 836);
static_assert(offsetof(live_source, port) == 4);
static_assert(offsetof(live_source, direct) == 16);
static_assert(offsetof(live_source, result) == 20);
static_assert(offsetof(live_source, rtsp_addr) == 88);
static_assert(offsetof(live_source, res_path) == 344);

// One channel's camera stream addresses and the recorder's own streams of
// it, with the credentials a player needs.
struct stream_addresses {
    char unread0[4];
    char main[256];
    char sub[256];
    char unread1[4];
    int32_t main_port;
    int32_t main_external_port;
    int32_t main_ddns_port;
    char unread2[8];
    char main_username[32];
    char main_password[32];
    char unread3[256];
    char main_res_path[128];
    char unread4[4];
    int32_t sub_port;
    int32_t sub_external_port;
    int32_t sub_ddns_port;
    char unread5[8];
    char sub_username[28];
    char sub_password[32];
    char unread6[256];
    char sub_res_path[128];
    char unread7[4];
};
static_assert(sizeof(stream_addresses) == 1460);
static_assert(offsetof(stream_addresses, main) == 4);
static_assert(offsetof(stream_addresses, sub) == 260);
static_assert(offsetof(stream_addresses, main_port) == 520);
static_assert(offsetof(stream_addresses, main_external_port) == 524);
static_assert(offsetof(stream_addresses, main_ddns_port) == 528);
static_assert(offsetof(stream_addresses, main_username) == 540);
static_assert(offsetof(stream_addresses, main_password) == 572);
static_assert(offsetof(stream_addresses, main_res_path) == 860);
static_assert(offsetof(stream_addresses, sub_port) == 992);
static_assert(offsetof(stream_addresses, sub_external_port) == 996);
static_assert(offsetof(stream_addresses, sub_ddns_port) == 1000);
static_assert(offsetof(stream_addresses, sub_username) == 1012);
static_assert(offsetof(stream_addresses, sub_password) == 1040);
static_assert(offsetof(stream_addresses, sub_res_path) == 1328);

struct external_ports {
    int32_t upnp;
    int32_t ddns;
};
static_assert(sizeof(external_ports) == 8);
