// A channel's motion action set through the real web server and the
// simulated recorder: read it, change part of it, read it back.
#include <string>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "cgi_runner.h"
#include "lighttpd_runner.h"
#include "paths.h"
#include "recorder_site.h"
#include "store_sql.h"

using namespace testing_nvr;

namespace {

// A member of the answer's object as compact JSON text; day d, span 0 of a
// schedule member with "key/d".
std::string value_of(const std::string &body, const std::string &key, int day = -1)
{
    json_object *root = json_tokener_parse(body.c_str());
    json_object *value = nullptr;
    std::string found = "(none)";
    if (root && json_object_object_get_ex(root, key.c_str(), &value)) {
        if (day >= 0)
            value = json_object_array_get_idx(json_object_array_get_idx(value, static_cast<size_t>(day)), 0);
        found = json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN);
    }
    json_object_put(root);
    return found;
}

} // namespace

TEST(EndToEnd, MotionActionSetReadChangeReadBack)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    LighttpdRunner &web = site.web;

    // Read as the web client does, with the JSON in the query string: the
    // web server must hand it over unencoded.
    auto read_set = [&] { return web.ok_body({"-g", web.url("/6010") + R"(?{"chnid":1})"}); };

    const std::string fresh = read_set();
    EXPECT_EQ(value_of(fresh, "chnid"), "1");
    EXPECT_EQ(value_of(fresh, "interval"), "0");
    EXPECT_EQ(value_of(fresh, "effective", 1), R"({"startTime":"","endTime":"","actionType":0})");

    const std::string change = R"({"chnid":1,"interval":30,"email_interval":60,)"
                               R"("effective":[[],[["08:00","20:00",1]]],"whiteInfo":[[1,2,3]]})";
    EXPECT_EQ(web.post_json("/6117", change), "OK");

    const std::string changed = read_set();
    EXPECT_EQ(value_of(changed, "interval"), "30");
    EXPECT_EQ(value_of(changed, "email_interval"), "60");
    EXPECT_EQ(value_of(changed, "effective", 1), R"({"startTime":"08:00","endTime":"20:00","actionType":1})");
    EXPECT_EQ(value_of(changed, "whiteInfo"), R"([{"chnid":1,"mode":2,"time":3}])");
    EXPECT_EQ(value_of(changed, "enable"), "0"); // not in the change: as it was
}

// A smart event's action set and the plate lists through the real web server.
TEST(EndToEnd, SmartEventActionSetAndPlateLists)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    const TempRoot &root = site.root;
    LighttpdRunner &web = site.web;

    EXPECT_EQ(web.post_json("/6149", R"({"chnid":2,"event":4,"enable":1,"interval":15,)"
                                     R"("effective":[[["00:00","23:59",1]]]})"),
              "OK");
    const std::string set = web.ok_body({"-g", web.url("/6148") + R"(?{"chnid":2,"event":4})"});
    EXPECT_EQ(value_of(set, "event"), "4");
    EXPECT_EQ(value_of(set, "enable"), "1");
    EXPECT_EQ(value_of(set, "interval"), "15");
    EXPECT_EQ(value_of(set, "effective", 0), R"({"startTime":"00:00","endTime":"23:59","actionType":1})");

    EXPECT_EQ(web.post_json("/6184", R"({"cnt":2,"plate":[["black","AB%20123"],["white","CD456"]]})"),
              R"({"count":2})");
    EXPECT_EQ(web.post_json("/6183", R"({"cnt":1,"plate":["CD456"]})"), "OK");
    const std::string plates = root.at(PATH_ANPR_DB);
    EXPECT_EQ(sql_value(plates, "SELECT group_concat(list_type || ':' || plate) FROM anpr_list"), "black:AB 123");
}

// The recorder's OSD of a channel and snapshot settings of two channels,
// saved and read back through the web server by a logged-in administrator.
TEST(EndToEnd, OsdAndSnapshotSettingsSaveAndReadBack)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    LighttpdRunner &web = site.web;

    EXPECT_EQ(web.post_json("/6001", R"({"camId":2,"camName":"Yard","showName":1,"showDate":1,"showWeek":0,)"
                                     R"("dateFormat":2,"timeFormat":1,"datePosX":0.5,"datePosY":0.75,)"
                                     R"("namePosX":0.125,"namePosY":0.25,"alpha":30})"),
              "OK");
    EXPECT_EQ(web.ok_body({web.url("/6000") + "?2"}),
              R"({"camId":2,"camName":"Yard","showName":1,"showDate":1,"showWeek":0,"dateFormat":2,)"
              R"("timeFormat":1,"datePosX":0.5,"datePosY":0.75,"namePosX":0.125,"namePosY":0.25,"alpha":30})");

    EXPECT_EQ(web.post_json("/6177", R"({"resolution":3,"quality":2,"interval":10,"interval_unit":1,)"
                                     R"("expiration_date":14,"cnt":2,"chnid":[4,9]})"),
              "OK");
    const std::string stored = R"({"resolution":3,"quality":2,"interval":10,"interval_unit":1,"expiration_date":14})";
    EXPECT_EQ(web.ok_body({web.url("/6176") + "?9"}), stored);
    EXPECT_EQ(web.ok_body({web.url("/6176") + "?4"}), stored);
}
