// The clock settings and a service port change through the real web server
// and the simulated recorder, read back as the settings pages do.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"
#include "recorder_site.h"

using namespace testing_nvr;

namespace {

// A substring test, so a check can pin a run of members without fixing what comes before or after
// them in the answer.
bool has(const std::string &body, const std::string &part)
{
    return body.find(part) != std::string::npos;
}

} // namespace

TEST(EndToEnd, SetTheClockAndMoveTheWebPort)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    CoreSim &sim = site.sim;
    LighttpdRunner &web = site.web;

    // The answer to this post is only "OK"; the settings are judged by the read at /7000 below.
    EXPECT_EQ(web.post_json("/7001", R"({"ntpEnable":0,"dstEnable":1,"timeZone":"CET-1CEST","timeZoneName":"Berlin",)"
                                     R"("syncEnable":1,"syncInterval":6,"syncPc":1,"ntpServer":"ntp.example.org",)"
                                     R"("manualTime":"2026-12-01 08:00:00"})"),
              "OK");
    const std::string clock = web.ok_body({web.url("/7000")});
    // The readback is matched without manualTime and in the answer's own member order, with
    // ntpServer before syncEnable, not in the order posted.
    EXPECT_TRUE(has(clock, R"("ntpEnable":0,"dstEnable":1,"timeZone":"CET-1CEST","timeZoneName":"Berlin",)"
                           R"("ntpServer":"ntp.example.org","syncEnable":1,"syncInterval":6,"syncPc":1})"))
        << clock;

    // ASSERT_GT stops the test when free_port gave 0 or less, so no such number is ever posted as
    // httpPort.
    const int port = free_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(web.post_json("/7051", R"({"enableSsh":1,"sshPort":22,"httpPort":)" + std::to_string(port) +
                                         R"(,"rtspPort":554,"servicePort":9000,"enableMsg":1})"),
              "OK");
    const std::string ports = web.ok_body({web.url("/7050")});
    // httpsPort 443 was not in the post, yet the readback must show it between httpPort and
    // rtspPort.
    EXPECT_TRUE(has(ports, R"({"enableSsh":1,"sshPort":22,"httpPort":)" + std::to_string(port) +
                               R"(,"httpsPort":443,"rtspPort":554,"servicePort":9000,)"))
        << ports;
    // enableMsg is checked on its own, since the pattern above ends after servicePort and leaves
    // open what follows.
    EXPECT_TRUE(has(ports, R"("enableMsg":1)")) << ports;

    // wait_messages(6) collects the first six messages coresim logged. Sorting makes the check
    // independent of their arrival order, and 3485 must be there twice.
    std::vector<uint32_t> ids;
    for (const LoggedMessage &m : sim.wait_messages(6))
        ids.push_back(m.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint32_t>{1701, 1702, 1711, 3485, 3485, 3617}));
}

TEST(EndToEnd, MakeASelfSignedCertificateAndShowIt)
{
    // Device time: the recorder makes an RSA key, seconds on a loaded machine.
    RecorderSite site({"--recorder"}, {"NVR_TIME_SCALE=1"});
    ASSERT_TRUE(site.ready());
    LighttpdRunner &web = site.web;

    EXPECT_EQ(web.post_json("/7080", R"({"InstallType":0,"Country":"NL","CommonName":"recorder.example.org",)"
                                     R"("Validity":365,"Organization":"Example","Email":"it@example.org"})"),
              "OK");
    const std::string shown = web.ok_body({web.url("/7081")});
    // The match stops at the opening quote of "dates" because the certificate's validity dates
    // depend on the moment it is made.
    EXPECT_TRUE(has(shown, R"({"checkfile":"OK","country":"NL","common_name":"recorder.example.org",)"
                           R"("email":"it@example.org","dates":")"))
        << shown;
    // HTTPS is switched on only after the certificate exists, and /7087 must then report it
    // enabled.
    EXPECT_EQ(web.post_json("/7086", R"({"httpsenable":1})"), "OK");
    EXPECT_EQ(web.ok_body({web.url("/7087")}), R"({"enable":1})");
}
