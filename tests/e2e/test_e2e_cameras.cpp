// A camera's life through the real web server and the simulated recorder:
// add it, see it listed with its live state, delete it, see the channel free;
// then the recorder's connection tests.
#include <string>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "factory_files.h"
#include "lighttpd_runner.h"

using namespace testing_nvr;

namespace {

// The list item of channel as "ipAddr|state|name", or "" when not listed.
std::string listed(const std::string &body, int channel)
{
    json_object *root = json_tokener_parse(body.c_str());
    json_object *items = nullptr;
    std::string found;
    if (root && json_object_object_get_ex(root, "IPC", &items)) {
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
    json_object_put(root);
    return found;
}

} // namespace

TEST(EndToEnd, AddListAndDeleteACamera)
{
    TempRoot root;
    ASSERT_TRUE(install_factory_defaults(root));
    CoreSim sim(root, {"--recorder"});
    ASSERT_TRUE(sim.ready());
    LighttpdRunner web(root, {TEST_TIME_SCALE});
    ASSERT_TRUE(web.ok());

    const std::string camera = R"({"id":2,"name":"Door","enable":1,"ipAddr":"192.168.1.64","managePort":80,)"
                               R"("camProtocol":0,"transmitProtocol":1,"userName":"admin","password":"cam-pass"})";

    EXPECT_EQ(listed(web.ok_body({web.url("/2001")}), 2), "|0|CAM3");
    EXPECT_EQ(web.post_json("/2004", camera), "OK");
    EXPECT_EQ(listed(web.ok_body({web.url("/2001")}), 2), "192.168.1.64|1|Door");
    const std::string channel = web.ok_body({web.url("/2000?2")});
    EXPECT_NE(channel.find(R"("password":"")"), std::string::npos) << channel;
    EXPECT_EQ(channel.find("cam-pass"), std::string::npos) << channel;
    EXPECT_EQ(web.ok_body({web.url("/2005?2")}), "OK");
    EXPECT_EQ(listed(web.ok_body({web.url("/2001")}), 2), "|0|CAM3");
    EXPECT_EQ(web.ok_body({web.url("/2016")}), "qv7788");

    // The simulated recorder's connection tests.
    EXPECT_EQ(web.post_json("/2014", R"({"ipAddr":"192.168.1.64","managePort":80,"camProtocol":0,"userName":"admin"})"), "OK");
    EXPECT_EQ(web.post_json("/2015", R"({"ipAddr":"camera.local","managePort":80,"camProtocol":0,"userName":"admin"})"),
              "NETWORKERROR");
    EXPECT_EQ(web.post_json("/2015", R"({"ipAddr":"192.168.1.64","managePort":80,"camProtocol":0})"), "USERERROR");
}
