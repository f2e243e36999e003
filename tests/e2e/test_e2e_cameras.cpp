// A camera's life through the real web server and the simulated recorder:
// add it, see it listed with its live state, delete it, see the channel free;
// then the recorder's connection tests; and a camera found on the network,
// given a new address, added and its streams changed.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"
#include "recorder_site.h"

using namespace testing_nvr;

namespace {

// The list item of channel as "ipAddr|state|name", or "" when not listed.
std::string listed(const std::string &body, int channel)
{
    // On invalid JSON, root is null and the result stays "". json_object_put accepts the null.
    json_object *root = json_tokener_parse(body.c_str());
    json_object *items = nullptr;
    std::string found;
    if (root && json_object_object_get_ex(root, "IPC", &items)) {
        // Every item whose id equals channel overwrites found, so the last match wins. A missing
        // key shows as "?".
        for (size_t i = 0; i < json_object_array_length(items); ++i) {
            json_object *item = json_object_array_get_idx(items, i), *v;
            if (!json_object_object_get_ex(item, "id", &v) || json_object_get_int(v) != channel)
                continue;
            auto text = [&](const char *key) {
                json_object *value;
                return json_object_object_get_ex(item, key, &value) ? std::string(json_object_get_string(value)) : "?";
            };
            found = text("ipAddr") + "|" + text("state") + "|" + text("name");
        }
    }
    // Frees the parse tree. The strings built from it were already copied into std::string.
    json_object_put(root);
    return found;
}

} // namespace

TEST(EndToEnd, AddListAndDeleteACamera)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    LighttpdRunner &web = site.web;

    const std::string camera = R"({"id":2,"name":"Door","enable":1,"ipAddr":"192.168.1.64","managePort":80,)"
                               R"("camProtocol":0,"transmitProtocol":1,"userName":"admin","password":"cam-pass"})";

    // An empty channel lists no address, state 0 and the default name CAM3.
    EXPECT_EQ(listed(web.ok_body({web.url("/2001")}), 2), "|0|CAM3");
    EXPECT_EQ(web.post_json("/2004", camera), "OK");
    EXPECT_EQ(listed(web.ok_body({web.url("/2001")}), 2), "192.168.1.64|1|Door");
    // Reading channel 2 back returns an empty password and never the stored "cam-pass".
    const std::string channel = web.ok_body({web.url("/2000?2")});
    EXPECT_NE(channel.find(R"("password":"")"), std::string::npos) << channel;
    EXPECT_EQ(channel.find("cam-pass"), std::string::npos) << channel;
    EXPECT_EQ(web.ok_body({web.url("/2005?2")}), "OK");
    // Deleting through /2005?2 brings the listing back to the empty-channel default.
    EXPECT_EQ(listed(web.ok_body({web.url("/2001")}), 2), "|0|CAM3");
    EXPECT_EQ(web.ok_body({web.url("/2016")}), "qv7788");

    // The simulated recorder's connection tests.
    EXPECT_EQ(web.post_json("/2014", R"({"ipAddr":"192.168.1.64","managePort":80,"camProtocol":0,"userName":"admin"})"), "OK");
    EXPECT_EQ(web.post_json("/2015", R"({"ipAddr":"camera.local","managePort":80,"camProtocol":0,"userName":"admin"})"),
              "NETWORKERROR");
    EXPECT_EQ(web.post_json("/2015", R"({"ipAddr":"192.168.1.64","managePort":80,"camProtocol":0})"), "USERERROR");
}

namespace {

using json_owner = std::unique_ptr<json_object, decltype(&json_object_put)>;

json_owner parse(const std::string &body)
{
    return json_owner(json_tokener_parse(body.c_str()), json_object_put);
}

// A member as compact JSON text, "(none)" when absent.
std::string member_json(json_object *obj, const char *key)
{
    json_object *value = nullptr;
    // PLAIN gives compact text in which strings keep their quotes, so a name compares as
    // "\"Yard\"".
    return json_object_object_get_ex(obj, key, &value) ? json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN)
                                                       : "(none)";
}

// The found camera with that MAC in a search answer, as "ipAddr|name" in
// JSON, or "" when the search did not find it.
std::string found(const std::string &body, const std::string &mac)
{
    json_owner root = parse(body);
    json_object *items = nullptr;
    if (!root || !json_object_object_get_ex(root.get(), "IPC", &items))
        return "";
    for (size_t i = 0; i < json_object_array_length(items); ++i) {
        json_object *item = json_object_array_get_idx(items, i);
        // The MAC is compared with its quotes and in the exact case given. The search answers in
        // lower case, so callers pass lower-case MACs.
        if (member_json(item, "macAddr") == "\"" + mac + "\"")
            return member_json(item, "ipAddr") + "|" + member_json(item, "name");
    }
    return "";
}

// A member of the main stream of a stream answer.
std::string main_stream(const std::string &body, const char *key)
{
    json_owner root = parse(body);
    json_object *main = nullptr;
    if (!root || !json_object_object_get_ex(root.get(), "main", &main))
        return "(none)";
    return member_json(main, key);
}

} // namespace

TEST(EndToEnd, FindReaddressAddAndEncodeACamera)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    CoreSim &sim = site.sim;
    LighttpdRunner &web = site.web;
    const std::string search = R"({"protocol":0})";

    const std::string first = web.post_json("/2006", search);
    // The second camera's name has characters beyond ASCII, which the search answer shows as an
    // empty string.
    EXPECT_EQ(found(first, "02:4b:58:00:00:02"), R"("192.168.1.65"|"Yard")");
    EXPECT_EQ(found(first, "02:4b:58:00:00:03"), R"("192.168.1.66"|"")") << "a name beyond ASCII shows empty";

    // The readdress request gives the MAC in upper case; the next search finds the camera at its
    // new address under the lower-case MAC.
    EXPECT_EQ(web.post_json("/2011", R"({"macAddr":"02:4B:58:00:00:02","oldIpcAddr":"192.168.1.65",)"
                                     R"("newIpcAddr":"192.168.1.80","netmask":"255.255.255.0","gateway":"192.168.1.1",)"
                                     R"("primaryDNS":"192.168.1.1","username":"admin","password":"x","port":80,)"
                                     R"("protocol":0})"),
              R"({"resultString":"OK"})");
    EXPECT_EQ(found(web.post_json("/2006", search), "02:4b:58:00:00:02"), R"("192.168.1.80"|"Yard")");

    // Several at once; their results are asked for afterwards.
    EXPECT_EQ(web.post_json("/2032", R"({"cnt":2,"oIPCAddr":[{"macAddr":"02:4b:58:00:00:03","newIpcAddr":"192.168.1.81",)"
                                     R"("username":"admin"},{"macAddr":"02:4b:58:00:00:09","username":"admin"}]})"),
              "OK");
    sim.wait_messages(5); // the two no-wait changes have arrived
    // The known camera 03 reports result 0, and the unknown 09 reports result 1.
    EXPECT_EQ(web.ok_body({web.url("/2033")}),
              R"({"IPC":[{"mac":"02:4b:58:00:00:03","result":0},{"mac":"02:4b:58:00:00:09","result":1}]})");

    // Adds the readdressed camera on channel 1 at its new address.
    EXPECT_EQ(web.post_json("/2004", R"({"id":1,"name":"Yard","enable":1,"ipAddr":"192.168.1.80","managePort":80,)"
                                     R"("camProtocol":0,"transmitProtocol":0,"userName":"admin","password":"x"})"),
              "OK");
    EXPECT_EQ(listed(web.ok_body({web.url("/2001")}), 1), "192.168.1.80|1|Yard");

    const std::string streams = web.ok_body({web.url("/2009?1")});
    EXPECT_EQ(main_stream(streams, "curRes"), "1") << streams; // 1920*1080 of 2560*1440, 1920*1080, 1280*720
    EXPECT_EQ(streams.find("admin"), std::string::npos) << "no camera login in the stream answer";
    // 1280*720 is the third resolution in the list, so curRes changes from 1 to 2.
    EXPECT_EQ(web.post_json("/2010", R"({"id":1,"mainFramerate":15,"mainBitrate":2048,"mainResWidth":1280,)"
                                     R"("mainResHeight":720,"subEnable":1,"audioEnable":1})"),
              "OK");
    const std::string changed = web.ok_body({web.url("/2009?1")});
    EXPECT_EQ(main_stream(changed, "curRes"), "2") << changed;
    EXPECT_EQ(main_stream(changed, "framerate"), "15");
    // Channel 2 holds no camera, so the stream answer is only stateCode 1.
    EXPECT_EQ(web.ok_body({web.url("/2009?2")}), R"({"stateCode":1})") << "no camera on channel 2";
}

// A camera's image settings and its exposure schedule, changed through the
// web server and read back from the simulated camera.
TEST(EndToEnd, ChangeAndReadBackImageSettingsAndExposureSchedule)
{
    TempRoot root;
    CoreSim sim(root, {"--recorder"});
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root, {TEST_TIME_SCALE});
    ASSERT_TRUE(web.ok());

    // A camera never written returns defaults, such as a modestophour of 18.
    json_owner fresh = parse(web.post_json("/2021", R"({"id":3})"));
    EXPECT_EQ(member_json(fresh.get(), "id"), "3");
    EXPECT_EQ(member_json(fresh.get(), "modestophour"), "18");
    EXPECT_EQ(member_json(fresh.get(), "productmodel"), R"("SIM-IPC-4M")");

    // The productmodel sent is ignored, since the read-back keeps SIM-IPC-4M. The whiteLedLevel of
    // 80 reads back as smartwhitestrength.
    EXPECT_EQ(web.post_json("/2022", R"({"id":3,"colorkiller":2,"modestophour":19,"whiteLedLevel":80,)"
                                     R"("productmodel":"not the client's"})"),
              "OK");
    json_owner changed = parse(web.post_json("/2021", R"({"id":3})"));
    EXPECT_EQ(member_json(changed.get(), "colorkiller"), "2");
    EXPECT_EQ(member_json(changed.get(), "modestophour"), "19");
    EXPECT_EQ(member_json(changed.get(), "smartwhitestrength"), "80");
    EXPECT_EQ(member_json(changed.get(), "productmodel"), R"("SIM-IPC-4M")");

    // Writes one day's schedule with two periods to channels 3 and 4 in a single request.
    EXPECT_EQ(web.post_json("/2044", R"({"channel":[3,4],"schedule":[[["00:00","06:00",1,2000,30],)"
                                     R"(["06:00","24:00",0,500,10]]]})"),
              "OK");
    sim.wait_messages(4); // the write is not waited for: let it arrive
    // Both channels must read back the same schedule.
    for (const char *channel : {R"({"id":3})", R"({"id":4})"}) {
        json_owner week = parse(web.post_json("/2043", channel));
        json_object *days = nullptr;
        ASSERT_TRUE(json_object_object_get_ex(week.get(), "schedule", &days)) << channel;
        json_object *day = json_object_array_get_idx(days, 0);
        // A day reads back as 12 entries, of which entry 1 is the second period as sent.
        ASSERT_EQ(json_object_array_length(day), 12u);
        EXPECT_EQ(json_object_to_json_string_ext(json_object_array_get_idx(day, 1), JSON_C_TO_STRING_PLAIN),
                  std::string(R"({"startTime":"06:00","endTime":"24:00","actionType":0,"exposureTime":500,"gainLevel":10})"))
            << channel;
    }
}
