// Fuzz target: the admission check, whole.  Its readers of client headers
// (the cross-site comparison of Origin and Referer with the Host, the
// session cookie) and the class check of the registered endpoints, for
// sessions of every account type and any path.
//
// The input is lines: Origin, Referer, Host, the path, a number choosing
// the session (SESSION_TYPES[n % count], or none when it is negative or not
// a number), then the cookie text (the rest).  The chosen session's cookie
// follows the fuzzed one; the fuzzed text alone never admits a request.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "access.h"
#include "admission.h"
#include "fuzz_support.h"
#include "modules.h"
#include "request_env.h"
#include "session.h"
#include "text.h"

namespace {

// Types 3 and beyond cannot log in; a session of theirs must still be safe.
constexpr int32_t SESSION_TYPES[] = {0, 1, 2, 3, -1, 7};
constexpr int SESSION_COUNT = sizeof SESSION_TYPES / sizeof SESSION_TYPES[0];
session_id_text session_ids[SESSION_COUNT];

std::string_view next_line(std::string_view &rest)
{
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    return line;
}

// The chosen session, or -1 for none.
int chosen_session(std::string_view line)
{
    const std::string text(line);
    char *end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 0)
        return -1;
    return static_cast<int>(n % SESSION_COUNT);
}

// The class rules, for any type: public is for everyone, the administrator
// may do everything, and whoever may run a class may run every class below.
void check_class_rules(int32_t type)
{
    fuzz_check(account_may(type, ACCESS_PUBLIC), "public endpoints are for everyone");
    fuzz_check(type != 0 || account_may(type, ACCESS_ADMINISTER), "the administrator may do everything");
    fuzz_check((type >= 0 && type <= 2) || !account_may(type, ACCESS_VIEW),
               "types that cannot log in run nothing but public endpoints");
    for (int c = ACCESS_VIEW; c <= ACCESS_ADMINISTER; c++)
        fuzz_check(!account_may(type, static_cast<access_class>(c)) ||
                       account_may(type, static_cast<access_class>(c - 1)),
                   "a type that may run a class may run the classes below it");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_make_root();
    modules_register();
    for (int i = 0; i < SESSION_COUNT; i++) {
        user_record user{};
        user.id = i;
        copy_text(user.name, "user" + std::to_string(i));
        user.type = SESSION_TYPES[i];
        fuzz_check(session_open(user, session_ids[i]) == 0, "a session of each type");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    // Header values are C texts: whatever follows a NUL is not seen.
    auto c_text = [](std::string_view line) { return std::string(line.substr(0, line.find('\0'))); };
    const std::string origin = c_text(next_line(rest)), referer = c_text(next_line(rest)),
                      host = c_text(next_line(rest)), path = c_text(next_line(rest));
    const int chosen = chosen_session(next_line(rest));
    const std::string fuzzed_cookie = c_text(rest);

    (void)is_cross_site(origin, referer, host);
    fuzz_check(!is_cross_site("", "", host), "a request without Origin and Referer is not cross-site");
    if (!host.empty() && host.find_first_of("/?#@") == std::string::npos) {
        std::string own = "http://" + host;
        fuzz_check(!is_cross_site(own, referer, host), "an Origin of the Host itself passes");
        fuzz_check(!is_cross_site("", own + "/page", host), "a Referer of the Host itself passes");
    }
    fuzz_check(session_admit_cookie(fuzzed_cookie.c_str()) == -1 && request_session() == nullptr,
               "no fuzzed cookie admits a request");

    // The whole gate, on a request of the chosen session to the path.
    const std::string cookie = chosen < 0 ? fuzzed_cookie : fuzzed_cookie + "; sessionId=" + session_ids[chosen];
    setenv("HTTP_ORIGIN", origin.c_str(), 1);
    g_request.http_referer = referer.c_str();
    g_request.http_host = host.c_str();
    g_request.path_info = path.c_str();
    g_request.http_cookie = cookie.c_str();
    char answer[256] = {};
    g_request.out = fmemopen(answer, sizeof answer - 1, "w");
    fuzz_check(g_request.out != nullptr, "answer stream");
    const int admitted = admit_request();
    std::fclose(g_request.out);
    g_request.out = nullptr;

    const access_class needed = webreq_access(path.c_str());
    const std::string_view said(answer);
    if (is_cross_site(origin, referer, host) || (needed != ACCESS_PUBLIC && chosen < 0)) {
        fuzz_check(admitted == -1 && said.starts_with("Status: 401 Unauthorized\r\n"),
                   "cross-site requests and requests without a session get 401");
    } else if (needed == ACCESS_PUBLIC || account_may(SESSION_TYPES[chosen], needed)) {
        fuzz_check(admitted == 0 && said.empty(), "an allowed request passes silently");
    } else {
        fuzz_check(admitted == -1 && said == "Status: 403 Forbidden\r\nContent-type: text/plain\r\n\r\nCGI ERROR",
                   "a session whose type may not run the class gets 403");
    }
    if (chosen >= 0)
        check_class_rules(SESSION_TYPES[chosen]);
    return 0;
}
