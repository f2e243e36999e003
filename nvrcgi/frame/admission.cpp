/*
 * Gates each request before its body is read. The first step compares Origin or Referer with the
 * Host header. Next comes the class of the path's binding, which lets public paths through without
 * a session. The session cookie and the account type's right to that class are checked last.
 * Requests that are cross-site or have no live session get 401; sessions lacking the class get
 * 403.
 */
#include "admission.h"

#include <cstdio>
#include <cstdlib>

#include "access.h"
#include "output.h"
#include "registry.h"
#include "request_env.h"
#include "session.h"

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// host[:port] without the port that the scheme implies anyway.
std::string_view without_default_port(std::string_view authority, std::string_view scheme)
{
    std::string_view port = same_nocase(scheme, "https") ? ":443" : ":80";
    if (authority.size() > port.size() && authority.substr(authority.size() - port.size()) == port)
        authority.remove_suffix(port.size());
    return authority;
}

// Whether an Origin ("http://host:port") or a Referer (a whole URL) names
// the same host and port as the Host header.  Anything unparsable, "null"
// included, names another.
bool names_host(std::string_view url, std::string_view host)
{
    size_t sep = url.find("://");
    // "null" and any other text without a scheme separator counts as another host.
    if (sep == std::string_view::npos || sep == 0 || host.empty())
        return false;
    std::string_view scheme = url.substr(0, sep);
    std::string_view authority = url.substr(sep + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    return !authority.empty() &&
           same_nocase(without_default_port(authority, scheme), without_default_port(host, scheme));
}

int refuse()
{
    std::fputs("Status: 401 Unauthorized\r\n", g_request.out ? g_request.out : stdout);
    cgi_error(0);
    return -1;
}

} // namespace

bool is_cross_site(std::string_view origin, std::string_view referer, std::string_view host)
{
    // An Origin decides alone; the Referer is consulted only when Origin is absent, and a request
    // with neither passes.
    if (!origin.empty())
        return !names_host(origin, host);
    return !referer.empty() && !names_host(referer, host);
}

int admit_request()
{
    // The Origin header is read here only: nothing else needs it.
    const char *origin = std::getenv("HTTP_ORIGIN");
    if (is_cross_site(origin ? origin : "", g_request.http_referer, g_request.http_host))
        return refuse();
    // Public paths are admitted before the cookie is looked at, so the login page works without a
    // session.
    const access_class needed = webreq_access(g_request.path_info);
    if (needed == ACCESS_PUBLIC)
        return 0;
    if (session_admit_cookie(g_request.http_cookie) != 0)
        return refuse();
    // A live session whose account type is below the needed class gets 403 rather than 401, and
    // the log names the class.
    if (!request_may(needed)) {
        char reason[32];
        std::snprintf(reason, sizeof reason, "class %s", access_class_name(needed));
        refuse_forbidden(reason);
        return -1;
    }
    return 0;
}
