// The whole path: curl -> lighttpd -> nvrcgi -> coresim -> answer.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"

using namespace testing_nvr;

namespace {

// `rfind(prefix, 0) == 0` only tries position 0, so it is a starts-with test; each header that
// matches adds 1.
int count_prefix(const HttpResponse &r, const std::string &prefix)
{
    int n = 0;
    for (auto &h : r.headers)
        n += h.rfind(prefix, 0) == 0;
    return n;
}

// Only an exact match of the whole header line counts.
bool has_header(const HttpResponse &r, const std::string &line)
{
    for (auto &h : r.headers)
        if (h == line)
            return true;
    return false;
}

} // namespace

TEST(EndToEnd, StartPageCheck)
{
    // Each case pairs a coresim reply script with the expected status, Set-Cookie count, Location
    // line and body. An empty location or body means that part is not checked.
    struct Case {
        const char *what;
        std::string script;
        int status;
        int cookies;
        std::string location;
        std::string body;
    } cases[] = {
        {"daemon says 0", R"({"3504": {"replies": [{"type": 8504, "fields": [{"i32": 0}]}]}})", 302, 5,
         "Location: ../../html/index.html", ""},
        {"daemon says 1", R"({"3504": {"replies": [{"type": 8504, "fields": [{"i32": 1}]}]}})", 302, 0,
         "Location: ../../html/home.html", ""},
        {"daemon silent", "{}", 200, 0, "", "CGI ERROR"},
    };
    for (const Case &c : cases) {
        // Each case gets a new root, coresim and web server, so no session or message log carries
        // over from the previous case.
        TempRoot root;
        CoreSim sim(root, c.script);
        ASSERT_TRUE(sim.ready());
        LighttpdRunner web(root, {TEST_TIME_SCALE});
        ASSERT_TRUE(web.ok());
        // The Host header's address reappears as the cookie's domain in the regex below, without
        // the port.
        ProcResult r = web.curl({"-H", "Host: 192.168.1.20:8080", web.url("/1018")});
        // Status 0 means curl itself succeeded; a failing curl would leave nothing to parse.
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        HttpResponse resp = parse_http(r.out);
        EXPECT_EQ(resp.status, c.status) << c.what << "\n" << r.out;
        EXPECT_EQ(count_prefix(resp, "Set-Cookie: "), c.cookies) << c.what;
        if (c.cookies) {
            // The automatic login carries a real session identifier.
            const std::regex session(R"(Set-Cookie: sessionId=\d{32}; domain=192\.168\.1\.20; expires=.*)");
            EXPECT_EQ(std::count_if(resp.headers.begin(), resp.headers.end(),
                                    [&](const std::string &h) { return std::regex_match(h, session); }),
                      1)
                << c.what;
        }
        if (!c.location.empty()) {
            EXPECT_TRUE(has_header(resp, c.location)) << c.what << "\n" << r.out;
        }
        if (!c.body.empty()) {
            EXPECT_EQ(resp.body, c.body) << c.what;
        }
        // Each case sends one request and must cause exactly one message to coresim, even when
        // coresim stays silent.
        EXPECT_EQ(sim.messages().size(), 1u) << c.what;
    }
}

TEST(EndToEnd, RedirectResolvesToThePages)
{
    // The browser resolves "../../html/home.html" against
    // /cgi-bin/nvrcgi/1018, which lands on /html/home.html.
    TempRoot root;
    CoreSim sim(root, {"--recorder"});
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root, {TEST_TIME_SCALE});
    ASSERT_TRUE(web.ok());
    std::filesystem::create_directories(root.at("/www/html"));
    // The page is written before the request, so the redirect target exists when curl follows it.
    write_file(root.at("/www/html/home.html"), "login page");
    ProcResult r = web.curl({"-L", web.url("/1018")});
    // With -L the output holds every response in turn, so parsing starts at the last "HTTP/1.1" to
    // judge only the final page.
    HttpResponse last = parse_http(r.out.substr(r.out.rfind("HTTP/1.1")));
    EXPECT_EQ(last.status, 200) << r.out;
    EXPECT_EQ(last.body, "login page");
}
