// Commands to running playback sessions: stop and close, pause and resume,
// speeds.  None waits for the daemon; each answers "OK" once it is sent.
#include "playback.h"

#include <algorithm>
#include <cstring>

#include "access.h"
#include "json_read.h"
#include "json_util.h"
#include "output.h"
#include "request_env.h"
#include "wire/playback.h"

namespace {

session_list_msg session_list(json_object *ids, int count)
{
    session_list_msg list{};
    for (int i = 0; i < count; ++i)
        list.session_ids[i] = json_object_get_int(json_at(ids, static_cast<size_t>(i)));
    list.count = count;
    return list;
}

// The sessions "sid" of a body that counts them in "num".
session_list_msg counted_sessions(json_object *body)
{
    json_object *ids = json_member(body, "sid");
    return session_list(ids, listed_entries(json_int_or_zero(body, "num"), ids));
}

template <typename Record>
void send_command(int32_t msg_id, const Record &record)
{
    daemon_notify(playback_reply, msg_id, record);
    cgi_output(0, "OK");
}

// "chind" must be there and, when it is a number, not negative; an array
// reads as 0.  Its value is not used.
bool channel_key_valid(json_object *body)
{
    int32_t chind = 0;
    return json_member_int(body, "chind", &chind) && chind >= 0;
}

// The speed command for the set of indexes named by the first count
// elements of array; indexes outside the mask are skipped, and so are
// channels the session may not play back when only_allowed is set.
channel_mask_command mask_command(json_object *array, int count, int32_t speed, bool only_allowed)
{
    channel_mask_command command{};
    std::memset(command.mask, '0', sizeof command.mask);
    for (int i = 0; i < count; ++i) {
        const int32_t index = json_object_get_int(json_at(array, static_cast<size_t>(i)));
        if (index >= 0 && index < CHANNEL_MASK_BYTES && (!only_allowed || request_may_play_back(index)))
            command.mask[index] = '1';
    }
    command.speed = speed;
    return command;
}

bool mask_empty(const channel_mask_command &command)
{
    return std::memchr(command.mask, '1', sizeof command.mask) == nullptr;
}

} // namespace

int listed_entries(int32_t num, json_object *array)
{
    const size_t held = std::min(json_count(array), static_cast<size_t>(MAX_SESSIONS));
    return static_cast<int>(std::min(static_cast<size_t>(std::max(num, 0)), held));
}

// Stops the sessions, and closes them with "close" 1; the searches of the
// same ids are released first.
void on_sessions_stop(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    const session_list_msg list = counted_sessions(body.get());
    for (int i = 0; i < list.count; ++i) {
        if (list.session_ids[i] >= 0)
            daemon_notify(playback_reply, MSG_SEARCH_RELEASE, session_id_msg{list.session_ids[i]});
    }
    daemon_notify(playback_reply, MSG_SESSIONS_STOP, list);
    if (json_int_or_zero(body.get(), "close") == 1)
        daemon_notify(playback_reply, MSG_SESSIONS_CLOSE, list);
    cgi_output(0, "OK");
}

void on_sessions_pause(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    send_command(MSG_SESSIONS_PAUSE, counted_sessions(body.get()));
}

void on_sessions_resume(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    send_command(MSG_SESSIONS_RESUME, counted_sessions(body.get()));
}

// Every id of "sessionId", without a count.
void on_sessions_notice(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *ids = json_member(body.get(), "sessionId");
    session_list_msg list = session_list(ids, listed_entries(MAX_SESSIONS, ids));
    list.count = 0;
    send_command(MSG_SESSIONS_NOTICE, list);
}

// One session, named by the query.
void on_session_command(const char *arg)
{
    int32_t session;
    if (parse_whole_number(arg, 0, INT32_MAX, &session) != 0)
        return;
    send_command(MSG_SESSION_COMMAND, session_id_msg{session});
}

// A speed per session: id i and speed i are element i of "sessionId" and
// "speed".
void on_session_speeds(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!channel_key_valid(body.get()))
        return;
    json_object *ids = json_member(body.get(), "sessionId");
    json_object *speeds = json_member(body.get(), "speed");
    const int count = std::min(listed_entries(json_int_or_zero(body.get(), "num"), ids),
                               listed_entries(MAX_SESSIONS, speeds));
    session_list_msg list = session_list(ids, count);
    for (int i = 0; i < count; ++i)
        list.speeds[i] = json_object_get_int(json_at(speeds, static_cast<size_t>(i)));
    send_command(MSG_SPEEDS, list);
}

// One speed for the channels of "chind".
void on_channel_speed(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!channel_key_valid(body.get()))
        return;
    json_object *channels = json_member(body.get(), "chind");
    const int count = listed_entries(json_int_or_zero(body.get(), "num"), channels);
    const int32_t speed = json_int_or_zero(body.get(), "speed");
    // Channels the session may not play back are dropped; a request that
    // named only such channels is refused.
    const channel_mask_command allowed = mask_command(channels, count, speed, true);
    if (mask_empty(allowed) && !mask_empty(mask_command(channels, count, speed, false))) {
        refuse_forbidden("channels not allowed for playback");
        return;
    }
    send_command(MSG_CHANNEL_SPEED, allowed);
}

// One speed for the sessions of "sid"; speed 2 for a single session is
// told apart.
void on_session_speed(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *ids = json_member(body.get(), "sid");
    const int count = listed_entries(json_int_or_zero(body.get(), "num"), ids);
    const int32_t speed = json_int_or_zero(body.get(), "speed");
    channel_mask_command command = mask_command(ids, count, speed, false);
    command.single_session = speed == 2 && count == 1 ? 1 : 0;
    send_command(MSG_SESSION_SPEED, command);
}
