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

// Finds a 32-digit sessionId in the login body. It returns "" when there is none, so callers
// assert that the result is not empty.
std::string session_of_login(const std::string &body)
{
    std::smatch m;
    return std::regex_search(body, m, std::regex(R"re("sessionId":"(\d{32})")re")) ? m[1].str() : "";
}

// Returns the id from the first header whose Set-Cookie starts with a 32-digit sessionId, or ""
// when no header matches.
std::string session_of_cookie(const HttpResponse &r)
{
    std::smatch m;
    for (const std::string &h : r.headers)
        if (std::regex_search(h, m, std::regex(R"(^Set-Cookie: sessionId=(\d{32});)")))
            return m[1].str();
    return "";
}

// The login as the browser sends it: the user name and the password's digest.
HttpResponse log_in(const LighttpdRunner &web, const std::string &name, const std::string &digest)
{
    // The JSON is built by concatenation without escaping, which holds only for names and digests
    // with no quotes or backslashes.
    const std::string body = R"({"userName":")" + name + R"(","md5":")" + digest + R"("})";
    // Posts the login to /1000 and parses curl's raw output into status, headers and body.
    return parse_http(
        web.curl_bare({"-H", "Content-Type: application/json", "--data-binary", body, web.url("/1000")}).out);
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

    HttpResponse login = log_in(web, TEST_ADMIN_NAME, TEST_ADMIN_DIGEST);
    ASSERT_EQ(login.status, 200);
    const std::string id = session_of_login(login.body);
    ASSERT_FALSE(id.empty()) << login.body;
    const std::string cookie = "sessionId=" + id;

    // The steps share one session and run in order. Logout comes before the last step, so that
    // step's 401 shows the session has ended. An Origin from another site is refused even with a
    // valid cookie, while a Referer to the site's own URL is accepted.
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
        // Only a substring of the body is checked, since the full user list or error text can hold
        // more.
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
    // /1018 answers with a 302 and sets the session cookie; no login request is sent.
    HttpResponse start = parse_http(web.curl_bare({web.url("/1018")}).out);
    EXPECT_EQ(start.status, 302);
    const std::string id = session_of_cookie(start);
    ASSERT_FALSE(id.empty()) << start.body;
    // Account type 2: it reads the recorder's state, and may not change the accounts.
    HttpResponse read = parse_http(web.curl_bare({"--cookie", "sessionId=" + id, web.url("/6100")}).out);
    EXPECT_EQ(read.status, 200);
    EXPECT_NE(read.body.find(R"("resultString":)"), std::string::npos) << read.body;
    HttpResponse reload = parse_http(web.curl_bare({"--cookie", "sessionId=" + id, web.url("/6077")}).out);
    // 403, not 401: the session is valid, but its account may not reload accounts.
    EXPECT_EQ(reload.status, 403);
    EXPECT_EQ(reload.body, "CGI ERROR");
}

TEST(EndToEnd, AnAccountOfTypeTwoCannotAddAUser)
{
    TempRoot root;
    CoreSim sim(root, {"--recorder"});
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root, {TEST_TIME_SCALE});
    ASSERT_TRUE(web.ok());
    // The runner's administrator password, whose digest the test knows.
    ASSERT_EQ(run_process({bin_path("nvrctl"), "user", "add", "guest", "--type", "2"}, {root.env()},
                          std::string(TEST_ADMIN_PASSWORD) + "\n")
                  .status,
              0);
    // The guest was created with the administrator's password, so the same digest logs it in.
    HttpResponse login = log_in(web, "guest", TEST_ADMIN_DIGEST);
    const std::string id = session_of_login(login.body);
    ASSERT_FALSE(id.empty()) << login.body;

    // The requested account would be type 0 with all permission bits set.
    const std::string boss = R"({"name":"boss","password":"0123456789abcdef0123456789abcdef","type":0,)"
                             R"("permission":-1,"remotePermission":-1})";
    HttpResponse add = parse_http(web.curl_bare({"--cookie", "sessionId=" + id, "-H",
                                                 "Content-Type: application/json", "--data-binary", boss,
                                                 web.url("/6071")})
                                      .out);
    // The session is known but its type refuses the add, hence 403.
    EXPECT_EQ(add.status, 403);
    EXPECT_EQ(add.body, "CGI ERROR");
    // The administrator's list shows no new user.
    const std::string users = web.ok_body({web.url("/6070")});
    // The guest is listed, so the list is readable; "boss" is absent, so the refused add changed
    // nothing.
    EXPECT_NE(users.find(R"("name":"guest")"), std::string::npos) << users;
    EXPECT_EQ(users.find("boss"), std::string::npos) << users;
}
