// The service ports, the per-channel access switch and the push messages
// to mobile clients.
#include "network.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <netinet/in.h>

#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "port_check.h"
#include "records/port.h"
#include "records/push_msg.h"
#include "service_body.h"
#include "wire/admin.h"
#include "wire/network.h"

namespace {

constexpr char REFUSED_PORT[] = "POE_Port_Error";

// "enable_push_msg" is 0 or 1; anything else reads and is stored as 0.
int32_t push_switch(int32_t value)
{
    return value == 0 || value == 1 ? value : 0;
}

int32_t offered_channels()
{
    return std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, MAX_CHANNELS);
}

// A service port the daemon's servers listen on, in the order they are
// checked.
struct service_port {
    const char *key;
    int32_t port_record::*field;
};
constexpr service_port CHECKED_PORTS[] = {
    {"sshPort", &port_record::sshPort},
    {"httpPort", &port_record::httpPort},
    {"httpsPort", &port_record::httpsPort},
    {"rtspPort", &port_record::rtspPort},
};

// Whether the ports the record would now hold may be taken: no two
// services on one port, and every port that moved is free.
bool ports_usable(const port_record &now, const port_record &old)
{
    for (size_t i = 0; i < std::size(CHECKED_PORTS); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (now.*CHECKED_PORTS[i].field == now.*CHECKED_PORTS[j].field)
                return false;
        }
    }
    for (const service_port &p : CHECKED_PORTS) {
        const int32_t port = now.*p.field;
        if (port != old.*p.field && !port_is_free(port, IPPROTO_TCP))
            return false;
    }
    return true;
}

// The push type of each event slot the body names, for channels the store
// keeps and the array holds.
int store_push_events(json_object *body)
{
    json_object *types = json_member(body, "pushTypeArr");
    const int32_t asked = json_int_or_zero(body, "channel_num");
    const size_t count = std::min({static_cast<size_t>(std::max(asked, 0)), static_cast<size_t>(MAX_CHANNELS),
                                   json_count(types)});
    for (size_t i = 0; i < count; ++i) {
        const push_msg_event event{static_cast<int32_t>(i), json_object_get_int(json_at(types, i))};
        if (write_push_msg_event(PATH_CONFIG_DB, &event))
            return -1;
    }
    return 0;
}

} // namespace

void on_ports_show(const char *)
{
    port_record rec;
    read_port(PATH_CONFIG_DB, &rec);
    push_msg_event events[MAX_CHANNELS];
    int count = 0;
    read_push_msg_events(PATH_CONFIG_DB, events, MAX_CHANNELS, &count);

    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    json_add_int(a, "enableSsh", rec.enableSsh);
    json_add_int(a, "sshPort", rec.sshPort);
    json_add_int(a, "httpPort", rec.httpPort);
    json_add_int(a, "httpsPort", rec.httpsPort);
    json_add_int(a, "rtspPort", rec.rtspPort);
    json_add_int(a, "servicePort", rec.servicePort);
    json_add_int(a, "enable_access", get_param_int(PATH_CONFIG_DB, "ch_access", 0));
    json_object *types = json_object_new_array();
    const int32_t channels = std::min(offered_channels(), count);
    for (int32_t c = 0; c < channels; ++c)
        json_object_array_add(types, json_object_new_int(events[c].pushType));
    json_object_object_add(a, "PushTypeArr", types);
    json_add_int(a, "enableMsg", push_switch(get_param_int(PATH_CONFIG_DB, "enable_push_msg", 0)));
    json_add_int(a, "push_stream", get_param_int(PATH_CONFIG_DB, "video_push_stream", 0));
    print_json(1, a);
}

void on_ports_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *b = body.get();
    // The ports the body asks for; a left-out HTTPS port stays 0 here and
    // keeps the stored one (read as 0 it would be wiped).
    port_record asked{};
    int32_t checked_service_port = 0, enable_msg = 0;
    const required_int rules[] = {
        {"enableSsh", 0, 1, &asked.enableSsh},
        {"sshPort", 1, 65535, &asked.sshPort},
        {"httpPort", 1, 65535, &asked.httpPort},
        {"rtspPort", 1, 65535, &asked.rtspPort},
        {"servicePort", 1, 65535, &checked_service_port}, // checked, never stored
        {"enableMsg", 0, INT32_MAX, &enable_msg},
    };
    if (!take_required(b, rules))
        return;
    if (json_member(b, "httpsPort")) {
        const required_int https[] = {{"httpsPort", 1, 65535, &asked.httpsPort}};
        if (!take_required(b, https))
            return;
    }

    // The push switch is stored as its text, and the text goes to the daemon.
    push_enable_msg push{};
    std::snprintf(push.enable, sizeof push.enable, "%d", push_switch(enable_msg));

    store_change(PATH_CONFIG_DB, [&] {
        if (set_param_int(PATH_CONFIG_DB, "push_type", json_int_or_zero(b, "pushType")))
            return -1;
        return store_push_events(b);
    });
    const int32_t access = json_int_or_zero(b, "enableAccess");
    if (access != get_param_int(PATH_CONFIG_DB, "ch_access", 0))
        daemon_notify(network_reply, MSG_CHANNEL_ACCESS, channel_access_msg{access});
    bool usable = false;
    store_change(PATH_CONFIG_DB, [&] {
        port_record old;
        read_port(PATH_CONFIG_DB, &old);
        port_record rec = old;
        rec.enableSsh = asked.enableSsh;
        for (const service_port &p : CHECKED_PORTS) {
            if (asked.*p.field != 0)
                rec.*p.field = asked.*p.field;
        }
        if (!ports_usable(rec, old))
            return -1;
        usable = true;
        if (write_port(PATH_CONFIG_DB, &rec) ||
            set_param_value(PATH_CONFIG_DB, "enable_push_msg", push.enable))
            return -1;
        return set_param_int(PATH_CONFIG_DB, "video_push_stream", json_int_or_zero(b, "pushVideoStream"));
    });
    if (!usable) {
        cgi_output(0, REFUSED_PORT);
        return;
    }

    daemon_notify(network_reply, MSG_PUSH_ENABLE, push);
    op_log_simple(network_reply, OP_SETTINGS_CHANGED, PARAM_PORTS, 0);
    cgi_output(0, "OK");
    config_section_msg section{};
    copy_text(section.section, "more");
    daemon_notify(network_reply, MSG_CONFIG_CHANGED, section);
    if (json_int_or_zero(b, "needReboot") != 0) {
        op_log_simple(network_reply, OP_REBOOT, OP_LOG_PARAM_NONE, 0);
        daemon_notify(network_reply, MSG_REBOOT, nullptr, 0);
    }
}

void on_channel_access(const char *)
{
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "access", get_param_int(PATH_CONFIG_DB, "ch_access", 0));
    print_json(1, answer.get());
}

void on_poe_count(const char *)
{
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "max_poe_num", get_param_int(PATH_CONFIG_DB, "max_poe_num", 0));
    print_json(1, answer.get());
}
