// New network settings for cameras the search found: one camera at a time
// (waiting for its result) or many at once (the results asked for later).
// The daemon hands these texts to the cameras, so each must be what its
// name says: an address, a mask, a MAC, an interface name, or empty.
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "wire/cameras.h"

namespace {

// "/2011" takes ports up to one past the usual range; what a camera makes
// of it is the camera's.
constexpr int32_t LAST_ADDRESS_PORT = 65536;
// A batch changes at most as many cameras as the recorder has channels.
constexpr size_t MAX_BATCH = MAX_CHANNELS;

constexpr key_rule ADDRESS_BODY[] = {
    {"macAddr", key_check::PRESENT},
    {"oldIpcAddr", key_check::PRESENT},
    {"newIpcAddr", key_check::PRESENT},
    {"netmask", key_check::PRESENT},
    {"gateway", key_check::PRESENT},
    {"primaryDNS", key_check::PRESENT},
    {"username", key_check::PRESENT},
    {"password", key_check::PRESENT},
    {"port", key_check::RANGE, 0, LAST_ADDRESS_PORT},
    {"protocol", key_check::RANGE, 0, LAST_CAMERA_PROTOCOL},
};

// A dotted-quad IPv4 address; *value gets it in host order.
bool ipv4_value(std::string_view text, uint32_t *value)
{
    char buf[INET_ADDRSTRLEN] = {};
    if (text.size() >= sizeof buf || text.find('\0') != std::string_view::npos)
        return false;
    std::copy(text.begin(), text.end(), buf);
    in_addr a;
    if (inet_pton(AF_INET, buf, &a) != 1)
        return false;
    *value = ntohl(a.s_addr);
    return true;
}

bool ipv4_text(std::string_view text)
{
    uint32_t value;
    return text.empty() || ipv4_value(text, &value);
}

// Ones from the top, then only zeros.
bool netmask_text(std::string_view text)
{
    uint32_t mask;
    if (text.empty())
        return true;
    if (!ipv4_value(text, &mask))
        return false;
    const uint32_t host = ~mask;
    return (host & (host + 1)) == 0;
}

bool hex_digit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Six hex pairs joined by ':' or '-', or twelve hex digits.
bool mac_text(std::string_view text)
{
    if (text.empty())
        return true;
    if (text.size() == 12)
        return std::all_of(text.begin(), text.end(), hex_digit);
    if (text.size() != 17)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool separator = i % 3 == 2;
        if (separator ? text[i] != ':' && text[i] != '-' : !hex_digit(text[i]))
            return false;
    }
    return true;
}

bool netif_text(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

using text_check = bool (*)(std::string_view);

struct address_rule {
    const char *key;
    text_check check;
};

constexpr address_rule ADDRESS_TEXTS[] = {
    {"macAddr", mac_text},     {"oldIpcAddr", ipv4_text}, {"newIpcAddr", ipv4_text}, {"netmask", netmask_text},
    {"gateway", ipv4_text},    {"primaryDNS", ipv4_text}, {"netif", netif_text},
};

bool address_texts_valid(json_object *entry)
{
    return std::all_of(std::begin(ADDRESS_TEXTS), std::end(ADDRESS_TEXTS),
                       [entry](const address_rule &r) { return r.check(body_text(entry, r.key)); });
}

// The request from a checked entry; texts cut to their fields (netif to 5
// characters).
camera_address_request address_request(json_object *entry)
{
    camera_address_request req{};
    take_text(req.macAddr, entry, "macAddr");
    take_text(req.oldIpcAddr, entry, "oldIpcAddr");
    take_text(req.newIpcAddr, entry, "newIpcAddr");
    take_text(req.netmask, entry, "netmask");
    take_text(req.gateway, entry, "gateway");
    take_text(req.primaryDNS, entry, "primaryDNS");
    req.port = json_int_or_zero(entry, "port");
    take_text(req.username, entry, "username");
    take_text(req.password, entry, "password");
    req.protocol = json_int_or_zero(entry, "protocol");
    take_text(req.netif, entry, "netif");
    return req;
}

} // namespace

void on_camera_address(const char *arg)
{
    json_ptr body = parse_checked_body(arg, ADDRESS_BODY);
    if (!body || !address_texts_valid(body.get()))
        return;
    if (daemon_ask(cameras_reply, MSG_CAMERA_ADDRESS, address_request(body.get())) == 0)
        cgi_error(1);
}

// Every entry is checked before the first is sent: a batch goes out whole
// or not at all.
void on_camera_address_batch(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    json_object *entries = json_member(body.get(), "oIPCAddr");
    const int32_t asked = json_int_or_zero(body.get(), "cnt");
    const size_t count = asked < 1 ? 0 : std::min({static_cast<size_t>(asked), json_count(entries), MAX_BATCH});
    for (size_t i = 0; i < count; ++i)
        if (!address_texts_valid(json_at(entries, i)))
            return;
    for (size_t i = 0; i < count; ++i) {
        json_object *entry = json_at(entries, i);
        camera_address_batch_request req{};
        req.address = address_request(entry);
        req.channelId = json_int_or_zero(entry, "channelId");
        req.modifynum = json_int_or_zero(entry, "modifynum");
        daemon_notify(cameras_reply, MSG_CAMERA_ADDRESS_BATCH, req);
    }
    cgi_output(0, "OK");
}

void on_camera_address_results(const char *)
{
    if (daemon_ask(cameras_reply, MSG_CAMERA_ADDRESS_RESULTS, nullptr, 0) == 0)
        cgi_error(1);
}

// Reply 8205: the camera's result code.
void print_camera_address(int count, const void *payload, uint32_t)
{
    static const char *const RESULTS[] = {"OK", "NETWORK_ERR", "INVALID_USER", "UNKNOWN_ERR", "PROTO_NOT_SUPPORT"};
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto code = reply_item<int32_t>(payload, 0);
    const bool known = code >= 0 && code < static_cast<int32_t>(std::size(RESULTS));
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "resultString", known ? RESULTS[code] : "ERROR");
    print_json(1, answer.get());
    reply_received = 1;
}

// Reply 8230: the results of the last batch, the first count entries.
void print_camera_address_results(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const auto results = reply_item<camera_address_results>(payload, 0);
    const int listed = std::clamp(results.count, 0, CAMERA_ADDRESS_RESULTS);
    json_ptr answer(json_object_new_object());
    json_object *items = json_object_new_array();
    for (int i = 0; i < listed; ++i) {
        json_object *o = json_object_new_object();
        json_add_text(o, "mac", results.entries[i].mac);
        json_add_int(o, "result", results.entries[i].result);
        json_object_array_add(items, o);
    }
    json_object_object_add(answer.get(), "IPC", items);
    print_json(1, answer.get());
    reply_received = 1;
}
