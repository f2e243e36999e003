#include "port_check.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "params.h"
#include "paths.h"
#include "unique_fd.h"

namespace {

constexpr int POE_FIRST_PORT = 23001;

bool in_poe_range(int port)
{
    const int poe_count = get_param_int(PATH_CONFIG_DB, "max_poe_num", 0);
    if (poe_count != 4 && poe_count != 8 && poe_count != 16)
        return false;
    return port >= POE_FIRST_PORT && port < POE_FIRST_PORT + poe_count;
}

// Whether a bind of the wildcard address of family fails with EADDRINUSE.
bool held(int family, int port, int protocol)
{
    const int type = protocol == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
    unique_fd sock(socket(family, type | SOCK_CLOEXEC, protocol));
    if (!sock)
        return false; // no such family here: nobody can hold the port on it
    const int on = 1;
    if (type == SOCK_STREAM)
        setsockopt(sock.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int rc;
    if (family == AF_INET6) {
        // Only the IPv6 side: the IPv4 side has its own test.
        setsockopt(sock.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(static_cast<uint16_t>(port));
        rc = bind(sock.get(), reinterpret_cast<const sockaddr *>(&any), sizeof any);
    } else {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(static_cast<uint16_t>(port));
        rc = bind(sock.get(), reinterpret_cast<const sockaddr *>(&any), sizeof any);
    }
    return rc != 0 && errno == EADDRINUSE;
}

} // namespace

bool port_is_free(int port, int protocol)
{
    if (port < 1 || port > 65535 || in_poe_range(port))
        return false;
    return !held(AF_INET, port, protocol) && !held(AF_INET6, port, protocol);
}
