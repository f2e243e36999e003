// Downloading a clip through the real web server from the simulated
// recorder, which streams the frames of an H.264 fixture.
#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "clip_files.h"
#include "lighttpd_runner.h"
#include "recorder_site.h"

using namespace testing_nvr;

// The fixture's 12 frames come from an H.264 file; the site is started only after the check that
// the fixture has frames.
TEST(EndToEnd, DownloadAClip)
{
    const ClipFixture &fixture = h264_fixture();
    // This guard also protects the loop below, whose `i % fixture.frames.size()` would divide by
    // zero on an empty fixture.
    ASSERT_FALSE(fixture.frames.empty()) << "ffmpeg made no fixture";
    // The clip format asks for 10 frames a second, so the three-second request gives 30 frames;
    // TZ=UTC0 keeps the download name's date parts equal to the request's Z times.
    RecorderSite site({"--recorder", "--clip", fixture.path, "--clip-format", "160x120@10"},
                      {TEST_TIME_SCALE, "TZ=UTC0"});
    ASSERT_TRUE(site.ready());
    const TempRoot &root = site.root;
    LighttpdRunner &web = site.web;

    // Three seconds of channel 1: 30 frames, the fixture's 12 looped.
    const ProcResult r = web.curl({"-H", "Content-Type: application/json", "--data-binary",
                                   R"({"sessionId": 0, "id": 0, "streamType": 0,)"
                                   R"( "startTime": "2024-03-05T10:00:00Z", "endTime": "2024-03-05T10:00:03Z"})",
                                   web.url("/4013")});
    const HttpResponse response = parse_http(r.out);
    ASSERT_EQ(response.status, 200) << r.err;
    // The whole header line must match, including the space after "filename="; the two epoch
    // numbers in it differ by 3 (1709632803 - 1709632800), the span asked for.
    EXPECT_NE(std::find(response.headers.begin(), response.headers.end(),
                        "Content-Disposition: attachment; filename= "
                        "1DDD2024_3_5_10_0_0_1709632800-2024_3_5_10_0_3_1709632803_0.avi"),
              response.headers.end());
    const AviFile avi = read_avi(response.body);
    EXPECT_TRUE(avi.ok);
    ASSERT_EQ(avi.frames.size(), 30u);
    // Frame i is compared with fixture frame i % 12, so frame 29 must equal fixture frame 5.
    for (size_t i = 0; i < avi.frames.size(); ++i)
        EXPECT_EQ(avi.frames[i], fixture.frames[i % fixture.frames.size()].data) << i;

    // The body goes to a file in the temporary root so probe_clip examines exactly the bytes that
    // were downloaded.
    const std::string file = root.at("/tmp/download.avi");
    ASSERT_TRUE(write_file(file, response.body));
    const ClipProbe probe = probe_clip(file, 10);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.packets, 30);
    EXPECT_TRUE(probe.evenly_spaced);
    // An empty error text means the probe reported nothing wrong with the file.
    EXPECT_EQ(probe.errors, "");

    // The recorder took its marker away when the clip ended.
    EXPECT_EQ(web.post_json("/4019", "{}"), R"({"isOK":1})");
}
