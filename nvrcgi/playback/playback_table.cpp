/*
 * Maps each playback endpoint path to its handler and the access level it needs, and maps each
 * reply id the daemon sends to the size of one item and the function that prints it. Every message
 * of the module names playback_reply as its callback, so each reply, whichever endpoint asked,
 * goes through the one replies table. The print functions receive a count of items and the payload
 * and set reply_received once they have answered.
 */
#include "playback.h"

#include "messaging.h"
#include "reply.h"
#include "wire/playback.h"

// /4014, /4017 and /4024 log operations 205, 218 and 208 (a live view, as
// /4010 logs it); /4015 and /4016 only check the channel.
static const webreq table[] = {
    {"/4000", on_record_search, ACCESS_VIEW},
    {"/4001", on_play_start, ACCESS_VIEW},
    {"/4002", on_play_time, ACCESS_VIEW},
    {"/4003", on_sessions_stop, ACCESS_OPERATE},
    {"/4004", on_sessions_pause, ACCESS_OPERATE},
    {"/4005", on_session_command, ACCESS_OPERATE},
    {"/4006", on_sessions_resume, ACCESS_OPERATE},
    {"/4007", on_session_speeds, ACCESS_OPERATE},
    {"/4008", on_channel_speed, ACCESS_OPERATE},
    {"/4009", on_jump, ACCESS_OPERATE},
    {"/4010", on_live_source, ACCESS_VIEW},
    {"/4011", on_live_request, ACCESS_VIEW},
    {"/3000", on_image_read, ACCESS_VIEW},
    {"/3001", on_image_set, ACCESS_OPERATE},
    {"/3002", on_image_reset, ACCESS_OPERATE},
    {"/4012", on_live_release, ACCESS_VIEW},
    {"/4013", on_clip_download, ACCESS_VIEW},
    {"/4014", on_player_action<205>, ACCESS_VIEW},
    {"/4015", on_player_action<0>, ACCESS_VIEW},
    {"/4016", on_player_action<0>, ACCESS_VIEW},
    {"/4017", on_player_action<218>, ACCESS_VIEW},
    {"/4018", on_stream_addresses, ACCESS_VIEW},
    {"/4019", on_clip_download_state, ACCESS_VIEW},
    {"/4020", on_mask_play_start, ACCESS_VIEW},
    {"/3003", on_sessions_notice, ACCESS_OPERATE},
    {"/4022", on_session_speed, ACCESS_OPERATE},
    {"/4023", on_search_page, ACCESS_VIEW},
    {"/4021", on_external_ports, ACCESS_VIEW},
    {"/4024", on_player_action<208>, ACCESS_VIEW},
    {"/4027", on_clip_download_cancel, ACCESS_VIEW},
    {"/4025", on_transcode_start, ACCESS_OPERATE},
    {"/4026", on_transcode_stop, ACCESS_OPERATE},
};
// Entries are not in path order, so code walking this span must not rely on order.
const std::span<const webreq> playback_webreqs = table;

// REPLY_PLAY_TIME and REPLY_CURRENT_TIME share print_current_time, and both section replies share
// print_sections. The two day-map replies differ in item size but share print_day_map, which reads
// only the first item.
static const reply_binding replies[] = {
    {REPLY_STATUS, sizeof(int32_t), print_status},
    {REPLY_PLAY_TIME, sizeof(int32_t), print_current_time},
    {REPLY_CURRENT_TIME, sizeof(int32_t), print_current_time},
    {REPLY_SECTIONS, sizeof(section_record), print_sections},
    {REPLY_SECTIONS_PAGE, sizeof(section_record), print_sections},
    {REPLY_PLAY_RESULT, sizeof(int32_t), print_play_result},
    {REPLY_JUMP_RESULT, sizeof(int32_t), print_jump_result},
    {REPLY_DAY_MAP, DAY_MAP_ITEM_SIZE, print_day_map},
    {REPLY_DAY_MAP_SHORT, DAY_MAP_SHORT_ITEM_SIZE, print_day_map},
    {REPLY_SESSION_STARTED, sizeof(session_started), print_session_started},
    {REPLY_JUMP_TIME, sizeof(int32_t), print_jump_time},
    {REPLY_JUMP_TIMES, sizeof(session_time), print_jump_times},
    {REPLY_PLAY_TIMES, sizeof(session_time), print_play_times},
    {REPLY_SESSION_OPENED, sizeof(session_opened), print_session_opened},
    {REPLY_CLIP_DATA, CLIP_ITEM_SIZE, print_clip_data},
    {REPLY_TRANSCODE_START, sizeof(transcode_state), print_transcode_started},
    {REPLY_TRANSCODE_STOP, sizeof(transcode_state), print_transcode_stopped},
    {REPLY_IMAGE, sizeof(image_reply), print_image},
    {REPLY_LIVE_SOURCE, sizeof(live_source), print_live_source},
    {REPLY_STREAM_ADDRESSES, sizeof(stream_addresses), print_stream_addresses},
    {REPLY_EXTERNAL_PORTS, sizeof(external_ports), print_external_ports},
};

void playback_reply(void *, const kx_msg_header *header, const void *payload)
{
    // Every header of the module arrives here, whichever endpoint asked; the first argument is not
    // used.
    reply_dispatch(replies, header, payload);
}

