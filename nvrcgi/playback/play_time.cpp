// Where playback stands, and jumps to another time.
#include "playback.h"

#include <algorithm>

#include "access.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "request_env.h"
#include "wire/playback.h"

namespace {

void add_time(json_object *object, const char *key, int32_t seconds)
{
    char text[LOCAL_TIME_TEXT_SIZE];
    local_time_text(seconds, text);
    json_object_object_add(object, key, json_object_new_string(text));
}

void print_status_word(bool refused)
{
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string(refused ? "ERROR" : "OK"));
    print_json(1, answer.get());
}

// A status reply: {"status":"OK"}, or "ERROR" when the daemon's word says
// so; a reply too short for the word answers the error.
void print_status_reply(int count, const void *payload, bool (*refused)(int32_t))
{
    if (count < 1)
        cgi_error(1);
    else
        print_status_word(refused(reply_item<int32_t>(payload, 0)));
    reply_received = 1;
}

// Replies 8115 and 8116: a time per session, under the given keys.
void print_session_times(int count, const void *payload, const char *list_key, const char *time_key)
{
    json_ptr answer(json_object_new_object());
    json_object *items = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        const session_time t = reply_item<session_time>(payload, i);
        json_object *o = json_object_new_object();
        add_time(o, time_key, t.time);
        json_add_int(o, "sid", t.session_id);
        json_object_array_add(items, o);
    }
    json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
    json_object_object_add(answer.get(), list_key, items);
    print_json(1, answer.get());
}

} // namespace

void on_play_time(const char *arg)
{
    int32_t session;
    if (parse_whole_number(arg, 0, INT32_MAX, &session) != 0)
        return;
    if (daemon_ask(playback_reply, MSG_PLAY_TIME, session_id_msg{session}) == 0)
        cgi_error(1);
}

void on_jump(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *time = nullptr;
    int32_t num = 0;
    if (!json_object_object_get_ex(body.get(), "jumpTime", &time) || !body_has(body.get(), "sid") ||
        !body_has(body.get(), "chnid") || !json_member_int(body.get(), "num", &num))
        return;
    json_object *sessions = json_member(body.get(), "sid");
    json_object *channels = json_member(body.get(), "chnid");
    // Only the pairs the client sent.
    const int count = std::min(listed_entries(num, sessions), listed_entries(num, channels));
    if (count < 1) {
        cgi_error(1);
        return;
    }
    // Pairs of channels the session may not play back are dropped; a
    // request of such pairs only is refused.
    jump_request request{};
    for (int i = 0; i < count; ++i) {
        const int32_t channel = json_object_get_int(json_at(channels, static_cast<size_t>(i)));
        if (!request_may_play_back(channel))
            continue;
        request.channels[request.count] = channel;
        request.session_ids[request.count] = json_object_get_int(json_at(sessions, static_cast<size_t>(i)));
        request.count++;
    }
    if (request.count == 0) {
        refuse_forbidden("channels not allowed for playback");
        return;
    }
    copy_text(request.jump_time, json_text(time));
    if (daemon_ask(playback_reply, MSG_JUMP, request) != 1)
        cgi_error(1);
}

// Reply 6148.
void print_status(int count, const void *payload, uint32_t)
{
    print_status_reply(count, payload, [](int32_t word) { return word == -1; });
}

// Reply 6171: 0 when the jump was done.
void print_jump_result(int count, const void *payload, uint32_t)
{
    print_status_reply(count, payload, [](int32_t word) { return word != 0; });
}

// Replies 6153 and 8102: the time a session plays at; none yet (0 or
// before) is an error.
void print_current_time(int count, const void *payload, uint32_t)
{
    const int32_t seconds = count > 0 ? reply_item<int32_t>(payload, 0) : 0;
    if (seconds > 0) {
        json_ptr answer(json_object_new_object());
        json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
        add_time(answer.get(), "curPlayTime", seconds);
        print_json(1, answer.get());
    } else {
        cgi_error(1);
    }
    reply_received = 1;
}

// Reply 8104: the time a jump landed at.
void print_jump_time(int count, const void *payload, uint32_t)
{
    if (count > 0) {
        json_ptr answer(json_object_new_object());
        json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
        add_time(answer.get(), "realJumpTime", reply_item<int32_t>(payload, 0));
        print_json(1, answer.get());
    }
    reply_received = 1;
}

void print_jump_times(int count, const void *payload, uint32_t)
{
    if (count > 0)
        print_session_times(count, payload, "JumpTime", "realJumpTime");
    reply_received = 1;
}

void print_play_times(int count, const void *payload, uint32_t)
{
    print_session_times(count, payload, "curPlayTime", "PlayTime");
    reply_received = 1;
}
