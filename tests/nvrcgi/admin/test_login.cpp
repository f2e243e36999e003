// Logout record and start-page check, through the built nvrcgi and coresim.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "oplog.h"

using namespace testing_nvr;

namespace {

std::string start_page_script(const std::string &reply)
{
    return R"({"3504": {"replies": [)" + reply + "]}}";
}

} // namespace

TEST(Logout, SendsTheOperationRecordAndAnswersOk)
{
    TempRoot root;
    CoreSim sim(root, "{}");
    ASSERT_TRUE(sim.ready());
    CgiCall call{.path = "/1014", .env = {"HTTP_COOKIE=lang=en; userName=admin", "REMOTE_ADDR=10.1.2.3"}};
    ProcResult r = run_nvrcgi(root, call);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Content-type: text/plain\r\n\r\nOK");

    auto log = sim.wait_messages(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, 3485u);
    ASSERT_EQ(log[0].payload.size(), sizeof(op_log_record));
    op_log_record rec;
    std::memcpy(&rec, log[0].payload.data(), sizeof rec);
    EXPECT_EQ(rec.main_type, 4);
    EXPECT_EQ(rec.sub_type, 202);
    EXPECT_EQ(rec.param_type, 900);
    EXPECT_EQ(rec.remote, 1);
    EXPECT_EQ(rec.channel, 0);
    EXPECT_EQ(rec.time, 0);
    EXPECT_STREQ(rec.user_name, "admin");
    EXPECT_STREQ(rec.client_addr, "10.1.2.3");
}

TEST(StartPage, AnswersFollowTheDaemon)
{
    const std::string cookies =
        "Set-Cookie: userName=temp; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: userType=2; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: permission=0; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: sessionId=0; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: language=en-US; domain=192.168.1.20; expires=*; path=/\r\n"
        "Location: ../../html/index.html\r\n\r\n";
    struct Case {
        const char *what;
        std::string reply;
        std::string want;  // '*' stands for the expiry date
    } cases[] = {
        {"0: straight in", R"({"type": 8504, "fields": [{"i32": 0}]})", cookies},
        {"1: login page", R"({"type": 8504, "fields": [{"i32": 1}]})", "Location: ../../html/home.html\r\n\r\n"},
        {"-5: login page", R"({"type": 8504, "fields": [{"i32": -5}]})", "Location: ../../html/home.html\r\n\r\n"},
        {"short reply", R"({"type": 8504, "hex": "00 00"})", "Content-type: text/plain\r\n\r\nCGI ERROR"},
        {"no reply", "", "Content-type: text/plain\r\n\r\nCGI ERROR"},
        {"other reply type", R"({"type": 8505, "fields": [{"i32": 0}]})", "Content-type: text/plain\r\n\r\nCGI ERROR"},
    };
    for (const Case &c : cases) {
        TempRoot root;
        CoreSim sim(root, start_page_script(c.reply));
        ASSERT_TRUE(sim.ready());
        CgiCall call{.path = "/1018", .query = "from=web", .env = {"HTTP_HOST=192.168.1.20:8080"}};
        ProcResult r = run_nvrcgi(root, call);
        EXPECT_EQ(r.status, 0) << c.what;
        // Blank out the expiry dates before comparing.
        std::string out = r.out;
        for (size_t p = 0; (p = out.find("expires=", p)) != std::string::npos;) {
            p += 8;
            out.replace(p, out.find(';', p) - p, "*");
        }
        EXPECT_EQ(out, c.want) << c.what;

        auto log = sim.messages();
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log[0].id, 3504u);
        ASSERT_EQ(log[0].payload.size(), 256u);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(log[0].payload.data())), "from=web");
    }
}

TEST(StartPage, RequestTextIsCutToFit)
{
    TempRoot root;
    CoreSim sim(root, start_page_script(R"({"type": 8504, "fields": [{"i32": 1}]})"));
    ASSERT_TRUE(sim.ready());
    const std::string query(255, 'q');
    // A POST body reaches the handler whole, so the cut is the handler's own.
    CgiCall call{.method = "POST", .path = "/1018", .content_type = "application/json", .body = query + "tail"};
    run_nvrcgi(root, call);
    auto log = sim.messages();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].payload.size(), 256u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(log[0].payload.data()), 255), query);
    EXPECT_EQ(log[0].payload[255], 0);
}
