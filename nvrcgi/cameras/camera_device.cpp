// Live facts of the recorder and its cameras: the device on each channel, a
// channel's device type, the chip code, IPv6, and the daemon's diagnostic
// commands.
#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "network/ipv6_query.h"
#include "output.h"
#include "reply.h"
#include "wire/cameras.h"

namespace {

// A reply that is a text up to its first NUL or its end, after skip bytes,
// printed as {key: text}; too short for the skipped bytes: "CGI ERROR".
void print_reply_text(const char *key, size_t skip, const void *payload, uint32_t length)
{
    if (length < skip) {
        reply_unreadable(0);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), key, field_text(static_cast<const char *>(payload) + skip, length - skip));
    print_json(1, answer.get());
    reply_received = 1;
}

} // namespace

void on_channel_devices(const char *)
{
    if (daemon_ask(cameras_reply, MSG_CHANNEL_DEVICES, nullptr, 0) == 0)
        cgi_error(1);
}

void on_channel_device_type(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    if (daemon_ask(cameras_reply, MSG_CHANNEL_DEVICE_TYPE, channel_id_msg{json_int_or_zero(body.get(), "id")}) == 0)
        cgi_error(0);
}

void on_daemon_command(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    daemon_command command{};
    take_text(command.cmd, body.get(), "cmd");
    if (daemon_ask(cameras_reply, MSG_DAEMON_COMMAND, command) == 0)
        cgi_error(0);
}

void on_chip_code(const char *)
{
    if (daemon_ask(cameras_reply, MSG_CHIP_CODE, nullptr, 0) == 0)
        cgi_error(0);
}

void on_have_ipv6(const char *)
{
    cgi_output(0, net_is_haveipv6() ? "1" : "0");
}

// Reply 7505: the device of every channel, all 64 entries.
void print_channel_devices(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto list = reply_item<channel_device_list>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_object *items = json_object_new_array();
    for (const channel_device &device : list.channels) {
        json_object *o = json_object_new_object();
        json_add_int(o, "chnid", device.channel);
        json_add_text(o, "ipaddr", device.ipAddr);
        json_add_text(o, "model", device.model);
        json_add_text(o, "fwversion", device.fwVersion);
        json_object_array_add(items, o);
    }
    json_object_object_add(answer.get(), "IPC", items);
    print_json(1, answer.get());
    reply_received = 1;
}

// Reply 7503: the channel's device type, the daemon's number.
void print_channel_device_type(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "type", reply_item<int32_t>(payload, 0));
    print_json(1, answer.get());
    reply_received = 1;
}

// Replies 9002 and 9003: a result word, then the daemon's text.
void print_daemon_command(int, const void *payload, uint32_t length)
{
    print_reply_text("result", DAEMON_COMMAND_TEXT_OFFSET, payload, length);
}

// Reply 9004: the chip code text.
void print_chip_code(int, const void *payload, uint32_t length)
{
    print_reply_text("chip_code", 0, payload, length);
}
