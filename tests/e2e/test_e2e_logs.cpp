// The recorder's log and status through the real web server and the
// simulated recorder: add a camera, find its log entry in a search, export
// it as CSV, and see the camera on the status pages.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "cgi_runner.h"
#include "lighttpd_runner.h"
#include "recorder_site.h"

using namespace testing_nvr;

namespace {

const std::string SEARCH = R"({"language":"en-US","mainType":4,"subTypeArr":[210],"startTime":"2000-01-01 00:00:00",)"
                           R"("endTime":"2037-12-31 23:59:59","curPageNum":1})";
const std::string EXPORT = R"({"language":"en-US","mainType":4,"subTypeArr":[10],"startTime":"2000-01-01T00:00:00",)"
                           R"("endTime":"2037-12-31T23:59:59","curPageNum":1})";

// A member of the first element of an array member, as compact JSON text.
std::string first_of(const std::string &body, const char *array, const char *key)
{
    json_object *root = json_tokener_parse(body.c_str());
    json_object *items = nullptr, *value = nullptr;
    std::string found = "(none)";
    if (root && json_object_object_get_ex(root, array, &items) && json_object_array_length(items) > 0 &&
        json_object_object_get_ex(json_object_array_get_idx(items, 0), key, &value))
        found = json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN);
    json_object_put(root);
    return found;
}

} // namespace

TEST(EndToEnd, CameraAddFoundInTheLogAndExported)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    LighttpdRunner &web = site.web;

    const std::string camera = R"({"id":2,"name":"Door","enable":1,"ipAddr":"192.168.1.64","managePort":80,)"
                               R"("camProtocol":0,"transmitProtocol":0,"userName":"admin","password":"cam-pass"})";
    EXPECT_EQ(web.post_json("/2004", camera), "OK");

    // The entry travels without a reply: the search may come before the
    // recorder has taken it.
    std::string page;
    for (int attempt = 0; attempt < 50 && first_of(page, "log", "subTypeValue") != "210"; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        page = web.post_json("/1002", SEARCH);
    }
    EXPECT_EQ(first_of(page, "log", "subType"), R"("Add Camera")") << page;
    EXPECT_EQ(first_of(page, "log", "chanNo"), "3");
    EXPECT_EQ(first_of(page, "log", "user"), R"("admin")");
    EXPECT_EQ(first_of(page, "log", "ip"), R"("127.0.0.1")");
    EXPECT_EQ(first_of(page, "log", "detail"), R"("")");

    const ProcResult exported = web.curl({"-H", "Content-Type: application/json", "--data", EXPORT, web.url("/1003")});
    const HttpResponse csv = parse_http(exported.out);
    EXPECT_EQ(csv.status, 200);
    EXPECT_EQ(csv.body.substr(0, csv.body.find("\r\n")), "Number,Time,Main,Sub,Parameter,User,Ip,Channel,Log information,");
    EXPECT_NE(csv.body.find(",Operation,Add Camera,Camera,admin,127.0.0.1,3,\"Channel 3: ONVIF 192.168.1.64:80 over UDP\",\r\n"),
              std::string::npos)
        << csv.body;
    EXPECT_EQ(web.ok_body({web.url("/1022")}), "NO");

    // The status pages see the camera the recorder now streams.
    const std::string states = web.ok_body({web.url("/8002")});
    json_object *root_json = json_tokener_parse(states.c_str());
    json_object *items = nullptr;
    ASSERT_TRUE(root_json && json_object_object_get_ex(root_json, "IPC", &items));
    json_object *door = json_object_array_get_idx(items, 2);
    EXPECT_STREQ(json_object_get_string(json_object_object_get(door, "name")), "Door");
    EXPECT_EQ(json_object_get_int(json_object_object_get(door, "recordOn")), 1);
    json_object_put(root_json);
    EXPECT_EQ(first_of(web.ok_body({web.url("/8003")}), "cameras", "ioOn"), "1");
}
