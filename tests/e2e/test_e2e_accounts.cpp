// Accounts through a real web server: log in with curl as a browser would,
// use the session, see the web server answer 401 to requests without one,
// log out.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"

using namespace testing_nvr;

namespace {

std::string session_of_login(const std::string &body)
{
    std::smatch m;
    return std::regex_search(body, m, std::regex(R"re("sessionId":"(\d{32})")re")) ? m[1].str() : "";
}

std::string session_of_cookie(const HttpResponse &r)
{
    std::smatch m;
    for (const std::string &h : r.headers)
        if (std::regex_search(h, m, std::regex(R"(^Set-Cookie: sessionId=(\d{32});)")))
            return m[1].str();
    return "";
}

} // namespace

TEST(EndToEnd, LoginSessionAndLogout)
{
    TempRoot root;
    CoreSim sim(root, {"--recorder"});
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root, {TEST_TIME_SCALE});
    ASSERT_TRUE(web.ok());
    ASSERT_FALSE(admin_session_id(root).empty());  // makes the administrator

    const std::string login_body = std::string(R"({"userName":")") + TEST_ADMIN_NAME + R"(","md5":")" +
                                   TEST_ADMIN_DIGEST + R"("})";
    HttpResponse login = parse_http(
        web.curl_bare({"-H", "Content-Type: application/json", "--data-binary", login_body, web.url("/1000")}).out);
    ASSERT_EQ(login.status, 200);
    const std::string id = session_of_login(login.body);
    ASSERT_FALSE(id.empty()) << login.body;
    const std::string cookie = "sessionId=" + id;

    struct Step {
        const char *what;
        std::vector<std::string> args;
        int status;
        std::string body_part;
    } steps[] = {
        {"with the session", {"--cookie", cookie, web.url("/6070")}, 200, R"("name":"admin")"},
        {"without a session", {web.url("/6070")}, 401, "CGI ERROR"},
        {"from another site", {"--cookie", cookie, "-H", "Origin: http://evil.example", web.url("/6070")}, 401,
         "CGI ERROR"},
        {"from its own pages", {"--cookie", cookie, "-H", "Referer: " + web.url("/x"), web.url("/6070")}, 200,
         R"("name":"admin")"},
        {"logout", {"--cookie", cookie, web.url("/1014")}, 200, "OK"},
        {"after the logout", {"--cookie", cookie, web.url("/6070")}, 401, "CGI ERROR"},
    };
    for (const Step &s : steps) {
        HttpResponse r = parse_http(web.curl_bare(s.args).out);
        EXPECT_EQ(r.status, s.status) << s.what;
        EXPECT_NE(r.body.find(s.body_part), std::string::npos) << s.what << "\n" << r.body;
    }
}

TEST(EndToEnd, AutomaticLoginGetsAWorkingSession)
{
    TempRoot root;
    CoreSim sim(root, {"--recorder", "--auto-login"});
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root, {TEST_TIME_SCALE});
    ASSERT_TRUE(web.ok());
    HttpResponse start = parse_http(web.curl_bare({web.url("/1018")}).out);
    EXPECT_EQ(start.status, 302);
    const std::string id = session_of_cookie(start);
    ASSERT_FALSE(id.empty()) << start.body;
    HttpResponse r = parse_http(web.curl_bare({"--cookie", "sessionId=" + id, web.url("/6077")}).out);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "OK");
}
