// Fuzz target: the admission check's readers of client headers, the
// cross-site comparison of Origin and Referer with the Host, and the
// session cookie.  The input is four lines: Origin, Referer, Host, then the
// cookie text (the rest).  The session store of the fuzz root holds no
// session, so no cookie may ever admit a request.
#include <string>
#include <string_view>

#include "admission.h"
#include "fuzz_support.h"
#include "session.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_root();
    return 0;
}

static std::string_view next_line(std::string_view &rest)
{
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    return line;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::string_view origin = next_line(rest), referer = next_line(rest), host = next_line(rest);
    std::string cookie(rest);

    (void)is_cross_site(origin, referer, host);
    fuzz_check(!is_cross_site("", "", host), "a request without Origin and Referer is not cross-site");
    if (!host.empty() && host.find_first_of("/?#@") == std::string_view::npos) {
        std::string own = "http://" + std::string(host);
        fuzz_check(!is_cross_site(own, referer, host), "an Origin of the Host itself passes");
        fuzz_check(!is_cross_site("", own + "/page", host), "a Referer of the Host itself passes");
    }

    fuzz_check(session_admit_cookie(cookie.c_str()) == -1 && request_session() == nullptr,
               "no cookie admits a request when no session exists");
    return 0;
}
