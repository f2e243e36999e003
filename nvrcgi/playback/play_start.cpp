// Starting playback: at a point of one channel's recordings, or of the
// channels set in eight mask words.  Either way the daemon first accepts
// the playback, then opens the session whose address the player connects to.
#include "playback.h"

#include <cstdio>
#include <cstring>

#include "access.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "wire/playback.h"

namespace {

enum {
    OP_PLAYBACK = 209,
    REPLY_ACCEPTED = 1,
    REPLY_REFUSED = 2,
};

// The session being started in this request and the time it plays from:
// set by the handler, or by the session-started reply on the messaging
// thread before it raises the flag; the session-opened reply prints them.
struct kept_session {
    int32_t session_id = -1; // none
    char real_play_time[TIME_TEXT_WIDTH + 1] = {};
};
kept_session kept;

// The mask words go as the client wrote them: a word with its top bit set
// (above INT32_MAX as a JSON number) keeps all 32 bits.
uint32_t mask_word(json_object *value)
{
    return static_cast<uint32_t>(json_object_get_int64(value));
}

// Opens the kept session (its reply prints the answer) and logs the
// playback; without a reply the session is not open and nothing is logged.
void open_kept_session(int32_t log_channel)
{
    if (daemon_ask(playback_reply, MSG_SESSION_OPEN, session_id_msg{kept.session_id}) == 0) {
        cgi_error(1);
        return;
    }
    op_log_simple(playback_reply, OP_PLAYBACK, OP_LOG_PARAM_NONE, log_channel);
}

} // namespace

void on_play_start(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0, session = 0;
    if (!json_member_int(body.get(), "channelId", &channel) || !json_member_int(body.get(), "sid", &session) ||
        !body_has(body.get(), "startTime") || !body_has(body.get(), "endTime") ||
        !body_has(body.get(), "playTime"))
        return;
    if (require_play_back(channel))
        return;
    play_request request{};
    request.channel = channel;
    request.session_id = session;
    copy_text(request.start_time, json_text(json_member(body.get(), "startTime")));
    copy_text(request.end_time, json_text(json_member(body.get(), "endTime")));
    copy_text(request.play_time, json_text(json_member(body.get(), "playTime")));

    const int32_t accepted = daemon_ask(playback_reply, MSG_PLAY, request);
    if (accepted == 0 || accepted == REPLY_REFUSED) {
        cgi_error(1);
        return;
    }
    kept.session_id = session;
    copy_text(kept.real_play_time, field_text(request.play_time));
    // Logs count channels from 1; the channel is the client's and unchecked,
    // so the count wraps instead of overflowing.
    open_kept_session(static_cast<int32_t>(static_cast<uint32_t>(channel) + 1u));
}

void on_mask_play_start(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    mask_play_request request{};
    for (int i = 0; i < MASK_WORDS; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "mask%d", i);
        json_object *word = nullptr;
        if (!json_object_object_get_ex(body.get(), key, &word))
            return;
        request.masks[i] = mask_word(word);
    }
    json_object *play_time = nullptr;
    std::time_t when = -1;
    if (!json_object_object_get_ex(body.get(), "playTime", &play_time) ||
        !parse_local_time(json_text(play_time), &when) || when < 0 || when > INT32_MAX)
        return;
    request.play_time = static_cast<int32_t>(when);
    copy_text(request.play_time_text, json_text(play_time));
    // Which channels the mask words name is the daemon's knowledge, so only
    // a session that may play back every channel of the device uses them.
    for (int c = 0; c < device_channel_count(); ++c)
        if (require_play_back(c))
            return;

    const int32_t accepted = daemon_ask(playback_reply, MSG_MASK_PLAY, request);
    // Only a session-started reply names the session to open.
    if (accepted == 0 || accepted == REPLY_REFUSED || kept.session_id < 0) {
        cgi_error(1);
        return;
    }
    open_kept_session(0);
}

// Reply 6162: whether the daemon accepts the playback.  A reply too short
// to hold the result accepts nothing.
void print_play_result(int count, const void *payload, uint32_t)
{
    reply_received = count > 0 && reply_item<int32_t>(payload, 0) >= 0 ? REPLY_ACCEPTED : REPLY_REFUSED;
}

// Reply 8103: the session the daemon started for a mask playback.
void print_session_started(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_received = REPLY_REFUSED;
        return;
    }
    const session_started started = reply_item<session_started>(payload, 0);
    if (started.error != 0) {
        reply_received = REPLY_REFUSED;
        return;
    }
    kept.session_id = started.session_id;
    copy_text(kept.real_play_time, field_text(started.start_time));
    reply_received = REPLY_ACCEPTED;
}

// Reply 8502: where the player finds the opened session.
void print_session_opened(int count, const void *payload, uint32_t)
{
    if (count > 0) {
        const session_opened opened = reply_item<session_opened>(payload, 0);
        json_ptr answer(json_object_new_object());
        json_add_int(answer.get(), "sessionId", opened.session_id);
        json_add_text(answer.get(), "sourcePath", opened.source_path);
        json_add_int(answer.get(), "port", opened.port);
        json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
        json_add_text(answer.get(), "realPlayTime", kept.real_play_time);
        json_add_int(answer.get(), "external_port", opened.external_port);
        json_add_int(answer.get(), "ddns_port", opened.ddns_port);
        print_json(1, answer.get());
    }
    reply_received = 1;
}
