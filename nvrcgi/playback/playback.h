// Playback (module 9): record search and the playback sessions that the
// core daemon runs.  nvrcgi keeps no playback state between requests: each
// endpoint turns its body into one request for the daemon, and the module's
// reply callback prints what the daemon answers.
#pragma once

#include <cstdint>
#include <cstring>
#include <ctime>
#include <json-c/json.h>
#include <span>
#include <type_traits>

#include "kxsocket.h"
#include "messaging.h"
#include "registry.h"
#include "reply.h"

extern const std::span<const webreq> playback_webreqs;

// The module's reply callback: every message of this module names it.
void playback_reply(void *unused, const kx_msg_header *header, const void *payload);

// Whether a request body has the member; a null member counts.
inline bool body_has(json_object *body, const char *key)
{
    return json_object_object_get_ex(body, key, nullptr);
}

// A query that is a valid channel index, from 0 to device_channel_count() - 1
// (channels.cpp).
bool channel_query(const char *arg, int32_t *channel);

// Times as the client and the daemon write them, "%Y-%m-%d %H:%M:%S" in
// local time (playback_time.cpp).
inline constexpr int LOCAL_TIME_TEXT_SIZE = 32;
void local_time_text(std::time_t when, char (&out)[LOCAL_TIME_TEXT_SIZE]);
// The instant of a local time text; false when it does not parse.
bool parse_local_time(const char *text, std::time_t *when);

// The channels the device has ("max_cameras", at most 64), which a search's
// channel text spans (record_search.cpp).
int device_channel_count();

// Search (record_search.cpp).
void on_record_search(const char *arg);
void on_search_page(const char *arg);
void print_sections(int count, const void *payload, uint32_t length);
void print_day_map(int count, const void *payload, uint32_t length);

// Starting playback (play_start.cpp).
void on_play_start(const char *arg);
void on_mask_play_start(const char *arg);
void print_play_result(int count, const void *payload, uint32_t length);
void print_session_started(int count, const void *payload, uint32_t length);
void print_session_opened(int count, const void *payload, uint32_t length);

// Commands to running sessions (session_commands.cpp).
// How many entries of an array of the client a message takes: its num, but
// never more than the array holds (an id the client did not send would name
// another session, as 0) nor more than a message carries (MAX_SESSIONS).
int listed_entries(int32_t num, json_object *array);
void on_sessions_stop(const char *arg);
void on_sessions_pause(const char *arg);
void on_session_command(const char *arg);
void on_sessions_resume(const char *arg);
void on_sessions_notice(const char *arg);
void on_session_speeds(const char *arg);
void on_channel_speed(const char *arg);
void on_session_speed(const char *arg);

// Where playback stands, and jumps (play_time.cpp).
void on_play_time(const char *arg);
void on_jump(const char *arg);
void print_status(int count, const void *payload, uint32_t length);
void print_jump_result(int count, const void *payload, uint32_t length);
void print_current_time(int count, const void *payload, uint32_t length);
void print_jump_time(int count, const void *payload, uint32_t length);
void print_jump_times(int count, const void *payload, uint32_t length);
void print_play_times(int count, const void *payload, uint32_t length);

// Clip download (clip_download.cpp; the writer thread in clip_writer.h).
void on_clip_download(const char *arg);
void on_clip_download_state(const char *arg);
void on_clip_download_cancel(const char *arg);
void print_clip_data(int count, const void *payload, uint32_t length);

// The playback picture (playback_image.cpp).
void on_image_read(const char *arg);
void on_image_set(const char *arg);
void on_image_reset(const char *arg);
void print_image(int count, const void *payload, uint32_t length);

// Stream addresses for the browser's player, and transcoding
// (playback_streams.cpp).
void on_live_source(const char *arg);
void on_live_request(const char *arg);
void on_live_release(const char *arg);
void on_stream_addresses(const char *arg);
void on_external_ports(const char *arg);
void on_transcode_start(const char *arg);
void on_transcode_stop(const char *arg);
void print_live_source(int count, const void *payload, uint32_t length);
void print_stream_addresses(int count, const void *payload, uint32_t length);
void print_external_ports(int count, const void *payload, uint32_t length);
void print_transcode_started(int count, const void *payload, uint32_t length);
void print_transcode_stopped(int count, const void *payload, uint32_t length);

// Endpoints that only log what the client's player did on a channel
// (sub_type 0: not even that) and answer "OK".
template <int64_t SubType>
void on_player_action(const char *arg);
