// The network tools the daemon runs for the browser: reaching an address
// (ping), tracing the route to it through an interface, and the state of
// the network.  The daemon hands the address and the interface to system
// tools, so only a host name or numeric address, and an interface that
// exists, are passed on.
#include "network.h"

#include <cstring>
#include <net/if.h>

#include "json_read.h"
#include "json_util.h"
#include "output.h"
#include "service_body.h"
#include "wire/network.h"

namespace {

constexpr char UNREACHED[] = "-1";

// A non-empty host text that fits the field whole: a name cut short would
// name another host.
template <size_t N>
bool take_host(json_object *body, const char *key, char (&field)[N])
{
    const char *text = json_text(json_member(body, key));
    if (text[0] == '\0' || !host_text(text) || std::strlen(text) >= N)
        return false;
    copy_text(field, text);
    return true;
}

bool interface_name(const char *name)
{
    for (const char *c = name; *c; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!ok)
            return false;
    }
    return name[0] != '\0' && if_nametoindex(name) != 0;
}

} // namespace

void on_ping(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    ping_msg ask{};
    if (!take_host(body.get(), "ip", ask.ip)) {
        cgi_output(0, UNREACHED);
        return;
    }
    if (daemon_ask(network_reply, MSG_PING, ask) == 0)
        cgi_error(0);
}

void on_trace(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    trace_msg ask{};
    const char *dev = json_text(json_member(body.get(), "dev"));
    if (std::strlen(dev) >= sizeof ask.dev || !interface_name(dev) || !take_host(body.get(), "ip", ask.ip)) {
        cgi_output(0, UNREACHED);
        return;
    }
    copy_text(ask.dev, dev);
    if (daemon_ask(network_reply, MSG_TRACE, ask) == 0)
        cgi_error(0);
}

void on_network_status(const char *)
{
    if (daemon_ask(network_reply, MSG_NETWORK_STATUS, nullptr, 0) == 0)
        cgi_error(1);
}
