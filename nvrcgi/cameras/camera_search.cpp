// The search for cameras on the recorder's networks: the daemon looks for
// cameras of one protocol and lists what answered.
#include <algorithm>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "wire/cameras.h"

namespace {

constexpr key_rule SEARCH_BODY[] = {
    {"protocol", key_check::RANGE, 0, LAST_CAMERA_PROTOCOL},
};

// The page shows names in a font without characters beyond ASCII: a name
// holding any other byte is shown empty rather than garbled.
std::string_view ascii_or_empty(std::string_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
    return ascii ? text : std::string_view{};
}

json_object *found_camera_json(const found_camera &cam)
{
    json_object *o = json_object_new_object();
    json_add_text(o, "ipAddr", cam.ipAddr);
    json_add_int(o, "managePort", cam.managePort);
    json_add_int(o, "protocol", cam.protocol);
    json_add_text(o, "macAddr", cam.mac);
    json_add_text(o, "vendor", cam.vendor);
    json_add_text(o, "sn", cam.sn);
    json_add_text(o, "fwVersion", cam.fwVersion);
    json_add_text(o, "model", cam.model);
    json_add_int(o, "modelId", cam.modelId);
    json_add_text(o, "netmask", cam.netmask);
    json_add_text(o, "dns", cam.dns);
    json_add_text(o, "gateway", cam.gateway);
    json_add_text(o, "netif", cam.netif);
    json_add_int(o, "active_status", cam.active_status);
    json_add_text(o, "name", ascii_or_empty(field_text(cam.name)));
    return o;
}

} // namespace

void on_camera_search(const char *arg)
{
    json_ptr body = parse_checked_body(arg, SEARCH_BODY);
    if (!body)
        return;
    const camera_search_request request{json_int_or_zero(body.get(), "protocol")};
    if (daemon_ask(cameras_reply, MSG_CAMERA_SEARCH, request) == 0)
        cgi_error(1);
}

// Reply 8200: one record per camera found; a reply too short for one means
// none was.
void print_camera_search(int count, const void *payload, uint32_t)
{
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "resultString", count > 0 ? "OK" : "NO");
    json_object *items = json_object_new_array();
    for (int i = 0; i < count; ++i)
        json_object_array_add(items, found_camera_json(reply_item<found_camera>(payload, i)));
    json_object_object_add(answer.get(), "IPC", items);
    print_json(1, answer.get());
    reply_received = 1;
}
