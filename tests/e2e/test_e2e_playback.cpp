// Finding a recording and starting its playback through the real web
// server and the simulated recorder.
#include <string>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "cgi_runner.h"
#include "lighttpd_runner.h"
#include "recorder_site.h"

using namespace testing_nvr;

namespace {

// The member of a JSON answer as text ("" when absent).
std::string member(const std::string &body, const char *key)
{
    json_object *root = json_tokener_parse(body.c_str());
    json_object *value = nullptr;
    // json_object_get_string also renders numbers as text, so a numeric sectionNum compares as
    // "5". The text is copied into the std::string before json_object_put frees the parsed tree.
    std::string text = json_object_object_get_ex(root, key, &value) ? json_object_get_string(value) : "";
    json_object_put(root);
    return text;
}

} // namespace

TEST(EndToEnd, SearchAndStartPlayback)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    LighttpdRunner &web = site.web;

    // A one-day search of channel 0 with sid -1; the sid in the answer is reused to open playback.
    const std::string found = web.post_json("/4000", R"({"channelId": 0, "sid": -1, "streamType": 0,)"
                                             R"( "time": "2020-02-10 00:00:00", "endTime": "2020-02-10 23:59:59"})");
    EXPECT_EQ(member(found, "status"), "OK") << found;
    EXPECT_EQ(member(found, "sectionNum"), "5") << found;
    const std::string sid = member(found, "sid");
    // An empty sid would leave the next request's JSON with no value after "sid":, so the test
    // stops here.
    ASSERT_NE(sid, "");

    // The sid is spliced in unquoted, as a JSON number.
    const std::string opened = web.post_json("/4001", R"({"channelId": 0, "sid": )" + sid +
                                                 R"(, "startTime": "2020-02-10 00:00:00", "endTime": "2020-02-10 23:59:59",)"
                                                 R"( "playTime": "2020-02-10 08:00:00"})");
    EXPECT_EQ(member(opened, "status"), "OK") << opened;
    EXPECT_EQ(member(opened, "sessionId"), sid);
    // The source path is built from the same sid; for sid "7" it would be "/playback/session7".
    EXPECT_EQ(member(opened, "sourcePath"), "/playback/session" + sid);
    EXPECT_EQ(member(opened, "realPlayTime"), "2020-02-10 08:00:00");
}
