// A channel's tour through the real web server and the simulated recorder:
// store it, list it, delete it, list it again.
#include <string>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "lighttpd_runner.h"
#include "recorder_site.h"

using namespace testing_nvr;

namespace {

// Tour n (from 1) of a "/5005" answer as compact JSON text.
std::string tour_of(const std::string &body, int n)
{
    json_object *root = json_tokener_parse(body.c_str());
    json_object *tours = nullptr;
    std::string found = "(none)";
    if (root && json_object_object_get_ex(root, "TOUR", &tours))
        found = json_object_to_json_string_ext(json_object_array_get_idx(tours, static_cast<size_t>(n - 1)),
                                               JSON_C_TO_STRING_PLAIN);
    json_object_put(root);
    return found;
}

// Waits until coresim has logged a message of id: the recorder acts on it
// right after.
void wait_for(const CoreSim &sim, uint32_t id)
{
    for (size_t n = 1;; ++n) {
        const std::vector<LoggedMessage> log = sim.wait_messages(n);
        if (log.size() < n)
            return;
        for (const LoggedMessage &m : log)
            if (m.id == id)
                return;
    }
}

} // namespace

TEST(EndToEnd, TourStoredListedDeletedListed)
{
    RecorderSite site;
    ASSERT_TRUE(site.ready());
    CoreSim &sim = site.sim;
    LighttpdRunner &web = site.web;
    auto list = [&] { return web.post_json("/5005", R"({"chn": 1, "fisheyeType": 0})"); };

    EXPECT_EQ(tour_of(list(), 3), "[]");
    EXPECT_EQ(web.post_json("/6055", R"({"chn": 1, "tourid": 3, "rowsize": 2, "path": [)"
                                     R"({"preset": 4, "speed": 2, "time": 20}, {"preset": 1, "speed": 6, "time": 5}]})"),
              "OK");
    // The store notice reaches the recorder after the answer.
    wait_for(sim, 1264);
    EXPECT_EQ(tour_of(list(), 3), R"([{"preset_id":4,"speed":2,"timeout":20},{"preset_id":1,"speed":6,"timeout":5}])");

    EXPECT_EQ(web.post_json("/6057", R"({"chn": 1, "tourid": 3})"), "OK");
    wait_for(sim, 1257);
    EXPECT_EQ(tour_of(list(), 3), "[]");
    // The recorder's own first tour is still there.
    EXPECT_NE(tour_of(list(), 1), "[]");
}
