// What the browser's player connects to: a channel's live stream, the
// stream addresses of every channel with the credentials the player needs,
// the ports the recorder is reached on from outside, and transcoding of a
// playback session for a slow link.
#include "playback.h"

#include <atomic>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "wire/playback.h"

namespace {

// Log sub_type for a live view; /4024 logs the same 208 through on_player_action.
enum : int64_t { OP_LIVE_VIEW = 208 };
// Values print_live_source stores in reply_received. on_live_source logs the view only on
// REPLY_SOURCE_FOUND, and either non-zero value keeps it from printing an error.
enum { REPLY_FAILED = 1, REPLY_SOURCE_FOUND = 2 };

// The channel of the live source the daemon found, for the log; written by
// the reply before it raises the flag.
std::atomic<int32_t> live_channel{0};

// The live source request of a body with every key present and in range.
bool live_request(json_object *body, live_source_request *request)
{
    // Keys are read in order and the first failure stops the check. id must be a channel below
    // device_channel_count(), and streamType and streamFrom must each be 0 or 1.
    return json_member_int(body, "id", &request->channel) && request->channel >= 0 &&
           request->channel < device_channel_count() && json_member_int(body, "streamType", &request->stream_type) &&
           (request->stream_type == 0 || request->stream_type == 1) &&
           json_member_int(body, "streamFrom", &request->stream_from) &&
           (request->stream_from == 0 || request->stream_from == 1);
}

// Shared by both transcode replies; only the start reply adds status "OK". With no item,
// reply_unreadable answers, and this function leaves reply_received as it is.
void print_transcode_state(int count, const void *payload, bool with_status)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const transcode_state t = reply_item<transcode_state>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "ch", t.channel);
    json_add_int(answer.get(), "sid", t.session_id);
    json_add_int(answer.get(), "state", t.state);
    if (with_status)
        json_add_text(answer.get(), "status", "OK");
    print_json(1, answer.get());
    reply_received = 1;
}

// Returns a new object that the caller attaches to an element; after json_object_object_add the
// element owns it.
json_object *camera_streams(const stream_addresses &a)
{
    json_object *ipc = json_object_new_object();
    json_add_text(ipc, "main", a.main);
    json_add_text(ipc, "sub", a.sub);
    return ipc;
}

// Each of the main and sub streams gives a username, password, port, external port, DDNS port and
// resource path, in the same order, as the daemon's item holds them.
json_object *recorder_streams(const stream_addresses &a)
{
    json_object *nvr = json_object_new_object();
    json_add_text(nvr, "mainUsername", a.main_username);
    json_add_text(nvr, "mainPassword", a.main_password);
    json_add_int(nvr, "mainPort", a.main_port);
    json_add_int(nvr, "mainExternalPort", a.main_external_port);
    json_add_int(nvr, "mainDDNSPort", a.main_ddns_port);
    json_add_text(nvr, "mainResPath", a.main_res_path);
    json_add_text(nvr, "subUsername", a.sub_username);
    json_add_text(nvr, "subPassword", a.sub_password);
    json_add_int(nvr, "subPort", a.sub_port);
    json_add_int(nvr, "subExternalPort", a.sub_external_port);
    json_add_int(nvr, "subDDNSPort", a.sub_ddns_port);
    json_add_text(nvr, "subResPath", a.sub_res_path);
    return nvr;
}

} // namespace

// Where the player finds a channel's live stream; the view is logged once
// the daemon has found it.
void on_live_source(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    live_source_request request{};
    if (!live_request(body.get(), &request))
        return;
    // found is the reply_received value that print_live_source set; 0 means no reply was handled.
    const int32_t found = daemon_ask(playback_reply, MSG_LIVE_SOURCE, request);
    if (found == 0)
        cgi_error(1);
    else if (found == REPLY_SOURCE_FOUND)
        op_log_simple(playback_reply, OP_LIVE_VIEW, OP_LOG_PARAM_NONE, live_channel + 1);
}

void on_live_request(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    live_source_request request{};
    if (!live_request(body.get(), &request))
        return;
    // The body's streamFrom must still be 0 or 1 to pass the check, but the request is always sent
    // with 0.
    request.stream_from = 0;
    daemon_notify(playback_reply, MSG_LIVE_REQUEST, request);
    cgi_output(0, "OK");
}

void on_live_release(const char *)
{
    // The release carries no payload, so it names no channel or stream.
    daemon_notify(playback_reply, MSG_LIVE_RELEASE, nullptr, 0);
    cgi_output(0, "OK");
}

void on_stream_addresses(const char *)
{
    // print_stream_addresses writes the answer; 0 means no reply was handled.
    if (daemon_ask(playback_reply, MSG_STREAM_ADDRESSES, nullptr, 0) == 0)
        cgi_error(1);
}

void on_external_ports(const char *)
{
    if (daemon_ask(playback_reply, MSG_EXTERNAL_PORTS, nullptr, 0) == 0)
        cgi_error(1);
}

void on_transcode_start(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    // Only a body that does not parse is refused; the members themselves are not required.
    if (!body) {
        cgi_error(1);
        return;
    }
    // Any missing key is sent as 0 and nothing is range-checked. The mode is read from the key
    // "trancodingmode" as spelled.
    const transcode_request request{json_int_or_zero(body.get(), "ch"),        json_int_or_zero(body.get(), "sid"),
                                    json_int_or_zero(body.get(), "trancodingmode"),
                                    json_int_or_zero(body.get(), "framesize"), json_int_or_zero(body.get(), "bitrate"),
                                    json_int_or_zero(body.get(), "framerate")};
    if (daemon_ask(playback_reply, MSG_TRANSCODE_START, request) == 0)
        cgi_error(1);
}

void on_transcode_stop(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body) {
        cgi_error(1);
        return;
    }
    const transcode_stop_request request{json_int_or_zero(body.get(), "ch"), json_int_or_zero(body.get(), "sid")};
    if (daemon_ask(playback_reply, MSG_TRANSCODE_STOP, request) == 0)
        cgi_error(1);
}

// Reply 8500: the channel's live source, or a failure.
void print_live_source(int count, const void *payload, uint32_t)
{
    // With no item, the designated initializer sets result to -1 and zeroes every other field,
    // which reads as a failure below.
    const live_source s = count > 0 ? reply_item<live_source>(payload, 0) : live_source{.result = -1};
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "status", s.result < 0 ? "ERROR" : "OK");
    if (s.result >= 0) {
        json_add_int(answer.get(), "port", s.port);
        json_add_int(answer.get(), "direct", s.direct);
        json_add_text(answer.get(), "rtspAddr", s.rtsp_addr);
        json_add_text(answer.get(), "resPath", s.res_path);
        // Stored for on_live_source, which reads it after daemon_ask returns; it is written before
        // reply_received is set below.
        live_channel = s.channel;
    }
    print_json(1, answer.get());
    // The two outcomes are kept apart so that on_live_source logs only a source that was found.
    reply_received = s.result < 0 ? REPLY_FAILED : REPLY_SOURCE_FOUND;
}

// Reply 8503: one element per item, in the daemon's order.
void print_stream_addresses(int count, const void *payload, uint32_t)
{
    // With count 0 the answer is an empty "rtspaddr" array rather than an error.
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        const stream_addresses a = reply_item<stream_addresses>(payload, i);
        json_object *element = json_object_new_object();
        // The element takes ownership of both new objects, the list takes the element, and answer
        // takes the list below.
        json_object_object_add(element, "ipc", camera_streams(a));
        json_object_object_add(element, "nvr", recorder_streams(a));
        json_object_array_add(list, element);
    }
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "rtspaddr", list);
    print_json(1, answer.get());
    reply_received = 1;
}

// Reply 8506.
void print_external_ports(int count, const void *payload, uint32_t)
{
    // Without an item no ports are printed; reply_unreadable answers instead.
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const external_ports p = reply_item<external_ports>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "upnp_extern_port", p.upnp);
    json_add_int(answer.get(), "ddns_extern_port", p.ddns);
    print_json(1, answer.get());
    reply_received = 1;
}

// Replies 6176 and 6177: where transcoding of the session stands.
void print_transcode_started(int count, const void *payload, uint32_t)
{
    print_transcode_state(count, payload, true);
}

void print_transcode_stopped(int count, const void *payload, uint32_t)
{
    print_transcode_state(count, payload, false);
}
