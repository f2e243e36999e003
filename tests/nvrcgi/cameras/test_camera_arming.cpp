// What the camera pages keep in the store: the motion and smart event
// arming schedules of a channel, and its exposure table.
#include <memory>

#include "camera_test.h"
#include "records/exposure.h"
#include "records/motion.h"
#include "records/smart_event_schedule.h"

using namespace camera_testing;

namespace {

const char *const MEMBERS[] = {
    "schedule_motion",          "schedule_region_entrance", "schedule_region_exit",
    "schedule_advanced_motion", "schedule_tamper_detection", "schedule_line_crossing",
    "schedule_loitering",       "schedule_human_detection", "schedule_people_counting",
};

// A body member of type t: day t's first span runs "0t:00" to "0t:30" with action t.
std::string member_of(int t)
{
    std::string days;
    for (int d = 0; d < 8; ++d) {
        days += d ? "," : "";
        days += d == t % 8 ? "[[\"0" + std::to_string(t) + ":00\",\"0" + std::to_string(t) + ":30\"," +
                                 std::to_string(t) + "]]"
                           : "[]";
    }
    return "\"" + std::string(MEMBERS[t]) + "\":[" + days + "]";
}

std::string body(int channel, long long start, long long end, int leave_out = -1)
{
    std::string b = R"({"channel":)" + std::to_string(channel) + R"(,"start":)" + std::to_string(start) +
                    R"(,"end":)" + std::to_string(end);
    for (int t = 0; t < 9; ++t)
        if (t != leave_out)
            b += "," + member_of(t);
    return b + "}";
}

// The first span of the stored schedule of type t, as "start-end/action".
std::string stored_span(int channel, int t)
{
    auto s = std::make_unique<weekly_schedule>();
    if (t == 0)
        read_motion_effective_schedule(PATH_CONFIG_DB, channel, s.get());
    else
        read_smart_event_effective_schedule(PATH_CONFIG_DB, channel, t - 1, s.get());
    const schedule_span &span = s->days[t % 8].spans[0];
    return std::string(span.start_time) + "-" + span.end_time + "/" + std::to_string(span.action_type);
}

std::string expected_span(int t)
{
    return "0" + std::to_string(t) + ":00-0" + std::to_string(t) + ":30/" + std::to_string(t);
}

} // namespace

TEST_F(CameraTest, ArmingSchedulesWriteTheTypesAskedFor)
{
    // Types 1 to 3: region entrance, region exit and advanced motion; motion
    // stays as it was.
    EXPECT_EQ(post("/2036", body(5, 1, 3)).out, TEXT_OK);
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(stored_span(5, t), t >= 1 && t <= 3 ? expected_span(t) : "-/0") << t;

    // The whole int32 range visits types 0 to 8 alone, and answers at once.
    EXPECT_EQ(post("/2036", body(63, -2147483648LL, 2147483647LL)).out, TEXT_OK);
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(stored_span(63, t), expected_span(t)) << t;
}

TEST_F(CameraTest, ArmingSchedulesStoreNothingOfAnIncompleteBody)
{
    struct Case {
        const char *what;
        std::string body;
    } cases[] = {
        {"a member of the range is missing", body(2, 0, 8, 6)},
        {"the full range with a member missing", body(2, -2147483648LL, 2147483647LL, 8)},
        {"channel 64", body(64, 0, 8)},
        {"channel -1", body(-1, 0, 8)},
        {"not JSON", "{\"channel\":2"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(post("/2036", c.body).out, "") << c.what;
        for (int t = 0; t < 9; ++t)
            EXPECT_EQ(stored_span(2, t), "-/0") << c.what << " " << t;
    }

    // A member outside the range need not be there.
    EXPECT_EQ(post("/2036", body(2, 0, 5, 6)).out, TEXT_OK);
    EXPECT_EQ(stored_span(2, 5), expected_span(5));
}

// What "/2036" stores, "/2035" shows: nine members in type order, free
// spans as "00:00" placeholders.
TEST_F(CameraTest, ArmingSchedulesRoundTrip)
{
    ASSERT_EQ(post("/2036", body(7, 0, 8)).out, TEXT_OK);
    ProcResult r = post("/2035", R"({"channel":7})");
    const json_ptr answer = json_answer(r);
    ASSERT_TRUE(answer) << r.out.substr(0, 200);
    size_t index = 0;
    json_object_object_foreach(answer.get(), key, value)
    {
        ASSERT_LT(index, std::size(MEMBERS));
        EXPECT_STREQ(key, MEMBERS[index]);
        const int t = static_cast<int>(index++);
        ASSERT_EQ(json_object_array_length(value), 8u) << key;
        json_object *day = json_object_array_get_idx(value, static_cast<size_t>(t % 8));
        ASSERT_EQ(json_object_array_length(day), 12u) << key;
        EXPECT_EQ(plain(json_object_array_get_idx(day, 0)),
                  R"({"startTime":"0)" + std::to_string(t) + R"(:00","endTime":"0)" + std::to_string(t) +
                      R"(:30","actionType":)" + std::to_string(t) + "}")
            << key;
        EXPECT_EQ(plain(json_object_array_get_idx(day, 1)), R"({"startTime":"00:00","endTime":"00:00","actionType":0})")
            << key;
    }
    EXPECT_EQ(index, std::size(MEMBERS));

    EXPECT_EQ(post("/2035", R"({"channel":64})").out, "");
    EXPECT_EQ(post("/2035", "{").out, "");
}

TEST_F(CameraTest, ExposureTable)
{
    // 150 pairs: the first 140 are kept.
    std::string pairs;
    for (int i = 0; i < 150; ++i)
        pairs += (i ? "," : "") + std::string(R"({"exposureTime":)") + std::to_string(i) + R"(,"gainLevel":)" +
                 std::to_string(1000 + i) + "}";
    EXPECT_EQ(post("/2048", R"({"channel":3,"exposure":[)" + pairs + "]}").out, TEXT_OK);
    ProcResult r = post("/2049", R"({"channel":3})");
    const json_ptr answer = json_answer(r);
    json_object *list = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(answer.get(), "exposure", &list)) << r.out.substr(0, 200);
    ASSERT_EQ(json_object_array_length(list), 140u);
    EXPECT_EQ(plain(json_object_array_get_idx(list, 139)), R"({"exposureTime":139,"gainLevel":1139})");

    // A count the store holds beyond the table prints the table's entries.
    exposure_table table{};
    table.id = 4;
    table.count = 100000;
    table.entries[139] = {7, 8};
    ASSERT_EQ(write_exposure(PATH_CONFIG_DB, &table), 0);
    r = post("/2049", R"({"channel":4})");
    const json_ptr bounded = json_answer(r);
    ASSERT_TRUE(json_object_object_get_ex(bounded.get(), "exposure", &list)) << r.out.substr(0, 200);
    EXPECT_EQ(json_object_array_length(list), 140u);

    struct Case {
        const char *path;
        const char *body;
        std::string answer;
    } refused[] = {
        {"/2049", R"({"channel":5})", JSON_CGI_ERROR}, // nothing stored
        {"/2048", R"({"channel":5,"exposure":[]})", TEXT_OK},
        {"/2049", R"({"channel":5})", JSON_CGI_ERROR}, // an empty table
        {"/2048", R"({"channel":64,"exposure":[{}]})", JSON_CGI_ERROR},
        {"/2049", R"({"channel":-1})", JSON_CGI_ERROR},
        {"/2048", "{", ""},
        {"/2049", "{", ""},
    };
    for (const Case &c : refused)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
}
