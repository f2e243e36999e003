// The trigger alarm list: "/6999" reads it, "/6998" saves all six values.
#include "events_test.h"

using namespace testing_nvr;

TEST_F(EventsTest, TriggerAlarmsAreSavedWholeOrNotAtAll)
{
    EXPECT_EQ(get("/6999", "").out, std::string(JSON_HEADER) + "[0,0,0,0,0,0]");
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // Keys may come in any order and the extra key "6" is ignored: the read after the save
        // shows 10 to 60 and no 70.
        EXPECT_EQ(post("/6998", R"({"5": 60, "0": 10, "1": 20, "2": 30, "3": 40, "4": 50, "6": 70})").out,
                  std::string(JSON_HEADER) + "{}");
        auto log = sent(sim, 1);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{2104}));
        EXPECT_EQ(log[0].length, 0u);
    }
    EXPECT_EQ(get("/6999", "anything").out, std::string(JSON_HEADER) + "[10,20,30,40,50,60]");

    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // A body that lacks key "5", a JSON array and text that is not JSON are each refused with no
    // output, no message and the saved list unchanged.
    for (const char *body : {R"({"0": 1, "1": 1, "2": 1, "3": 1, "4": 1})", "[1, 1, 1, 1, 1, 1]", "x"})
        EXPECT_EQ(post("/6998", body).out, "") << body;
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(get("/6999", "").out, std::string(JSON_HEADER) + "[10,20,30,40,50,60]");
}
