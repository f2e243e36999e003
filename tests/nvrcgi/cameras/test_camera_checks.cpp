// Requests that fail their checks: nothing printed, nothing stored, nothing sent.
#include <json-c/json.h>

#include "camera_test.h"

using namespace camera_testing;

namespace {

// The base body from which each bad camera case changes or drops exactly one key.
const char VALID_CAMERA[] = R"({"id":3,"name":"Door","enable":1,"ipAddr":"192.168.1.64","managePort":80,)"
                            R"("camProtocol":0,"transmitProtocol":0,"userName":"admin","password":"pw"})";

// The valid camera body with one key set to a JSON value, or removed (value nullptr).
std::string camera_body_with(const char *key, const char *value)
{
    return json_with(VALID_CAMERA, key, value);
}

struct Refused {
    std::string method;
    std::string path;
    std::string arg;  // the body of a POST, the query of a GET
};

std::vector<Refused> refused_requests()
{
    std::vector<Refused> cases;
    // Each pair sets one key to an out-of-range value or removes it with nullptr; ids 65 and -1
    // lie outside the 0 to 64 that other tests accept.
    const std::pair<const char *, const char *> bad_camera_keys[] = {
        {"id", "-1"}, {"id", "65"}, {"id", nullptr},
        {"name", nullptr},
        {"enable", "2"}, {"enable", "-1"}, {"enable", nullptr},
        {"ipAddr", "\"\""}, {"ipAddr", nullptr},
        {"managePort", "-1"}, {"managePort", nullptr},
        {"camProtocol", "7"}, {"camProtocol", "-1"}, {"camProtocol", nullptr},
        {"transmitProtocol", "2"}, {"transmitProtocol", "-1"}, {"transmitProtocol", nullptr},
    };
    // /2003 and /2004 get the same bad bodies, plus a truncated JSON text and an empty body.
    for (const char *path : {"/2003", "/2004"}) {
        for (auto [key, value] : bad_camera_keys)
            cases.push_back({"POST", path, camera_body_with(key, value)});
        cases.push_back({"POST", path, R"({"id":3,"name":"Door")"});
        cases.push_back({"POST", path, ""});
    }
    // /2017 is refused for an out-of-range id and for an empty or missing user name or password.
    for (const char *body : {R"({"id":65,"userName":"u","password":"p"})", R"({"id":-1,"userName":"u","password":"p"})",
                             R"({"id":3,"userName":"","password":"p"})", R"({"id":3,"password":"p"})",
                             R"({"id":3,"userName":"u","password":""})", "not json"})
        cases.push_back({"POST", "/2017", body});
    for (const char *body : {R"({"id":65,"transmitProtocol":1})", R"({"id":-1,"syncTime":1})", "{"})
        cases.push_back({"POST", "/2031", body});
    // The queries of /2005 and /2000 cover out-of-range, empty and non-numeric ids, including a
    // number followed by other characters.
    for (const char *path : {"/2005", "/2000"})
        for (const char *query : {"65", "-1", "", "abc", "3x"})
            cases.push_back({"GET", path, query});
    return cases;
}

} // namespace

TEST_F(CameraTest, RefusedRequestsPrintStoreAndSendNothing)
{
    // A marked channel 3 means a stray write would replace marker values rather than zeros, so the
    // unchanged snapshot proves something.
    store_marked_channel(3);
    const std::string before = snapshot_channels();
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Refused &c : refused_requests()) {
        ProcResult r = c.method == "POST" ? post(c.path, c.arg) : get(c.path, c.arg);
        EXPECT_EQ(r.status, 0) << c.path << " " << c.arg;
        EXPECT_EQ(r.out, "") << c.path << " " << c.arg;
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing the whole binary
        // snapshot.
        EXPECT_TRUE(snapshot_channels() == before) << c.path << " " << c.arg;
        // The log is checked right after each request; the final wait below catches a notice that
        // arrives late.
        EXPECT_TRUE(sim.messages().empty()) << c.path << " " << c.arg;
    }
    // Notices go out without waiting: give a late one the time to arrive.
    EXPECT_TRUE(sim.wait_messages(1, 500).empty());
}
