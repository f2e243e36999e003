#include "playback.h"

#include "messaging.h"
#include "reply.h"
#include "wire/playback.h"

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
    {"/4020", on_mask_play_start, ACCESS_VIEW},
    {"/3003", on_sessions_notice, ACCESS_OPERATE},
    {"/4022", on_session_speed, ACCESS_OPERATE},
    {"/4023", on_search_page, ACCESS_VIEW},
};
const std::span<const webreq> playback_webreqs = table;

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
};

void playback_reply(void *, const kx_msg_header *header, const void *payload)
{
    reply_dispatch(replies, header, payload);
}

