// The demo's recorder answers searches and drives sessions: sections on the
// days its record calendar shows, pages, a session that plays on from where
// it started or jumped to, and its end.
#include "playback_test.h"

using namespace testing_nvr;

namespace {

std::string search_body(int channel, const char *from, const char *to)
{
    return R"({"channelId": )" + std::to_string(channel) + R"(, "sid": -1, "streamType": 0, "time": ")" + from +
           R"(", "endTime": ")" + to + R"("})";
}

int32_t member_int(json_object *o, const char *key)
{
    return json_object_get_int(json_object_object_get(o, key));
}

std::string member_text(json_object *o, const char *key)
{
    const char *text = json_object_get_string(json_object_object_get(o, key));
    return text ? text : "";
}

// "type start end" of every section of a search answer.
std::vector<std::string> sections_of(json_object *answer)
{
    std::vector<std::string> out;
    json_object *sections = json_object_object_get(answer, "section");
    for (size_t i = 0; i < json_object_array_length(sections); ++i) {
        json_object *s = json_object_array_get_idx(sections, i);
        out.push_back(std::to_string(member_int(s, "recordType")) + " " + member_text(s, "startTime") + " " +
                      member_text(s, "endTime"));
    }
    return out;
}

} // namespace

TEST_F(PlaybackTest, RecorderModeSearchesAndPlays)
{
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());

    json_ptr day = json_answer(post("/4000", search_body(0, "2020-02-10 00:00:00", "2020-02-10 23:59:59")));
    EXPECT_EQ(member_text(day.get(), "status"), "OK");
    EXPECT_EQ(member_int(day.get(), "camId"), 0);
    EXPECT_EQ(sections_of(day.get()), (std::vector<std::string>{
                                          "1 2020-02-10 00:00:00 2020-02-10 07:00:00",
                                          "2 2020-02-10 07:00:00 2020-02-10 07:25:00",
                                          "1 2020-02-10 07:25:00 2020-02-10 18:00:00",
                                          "2 2020-02-10 18:00:00 2020-02-10 18:40:00",
                                          "1 2020-02-10 18:40:00 2020-02-10 23:59:59",
                                      }));
    const int32_t sid = member_int(day.get(), "sid");
    EXPECT_GT(sid, 0);

    // The calendar has channel 3 off that day, and nothing is recorded yet tomorrow.
    EXPECT_EQ(plain(json_answer(post("/4000", search_body(3, "2020-02-10 00:00:00", "2020-02-10 23:59:59"))).get()),
              R"({"status":"NO MATCHES"})");
    EXPECT_EQ(plain(json_answer(post("/4000", search_body(0, "2999-01-01 00:00:00", "2999-01-02 00:00:00"))).get()),
              R"({"status":"NO MATCHES"})");

    // A week in pages: six recorded days (the 4th is off) of five sections.
    json_ptr week = json_answer(post("/4000", search_body(0, "2020-02-01 00:00:00", "2020-02-07 23:59:59")));
    EXPECT_EQ(member_int(week.get(), "sectionNum"), 20);
    const std::string week_sid = std::to_string(member_int(week.get(), "sid"));
    json_ptr second = json_answer(post("/4023", R"({"sid": )" + week_sid + R"(, "page": 1})"));
    EXPECT_EQ(member_int(second.get(), "sectionNum"), 10);
    EXPECT_EQ(sections_of(second.get()).back(), "1 2020-02-07 18:40:00 2020-02-07 23:59:59");
    EXPECT_EQ(plain(json_answer(post("/4023", R"({"sid": )" + week_sid + R"(, "page": 2})")).get()),
              R"({"status":"NO MATCHES"})");

    const std::string s = std::to_string(sid);
    json_ptr opened = json_answer(post("/4001", R"({"channelId": 0, "sid": )" + s +
                                                    R"(, "startTime": "2020-02-10 00:00:00", "endTime":)"
                                                    R"( "2020-02-10 23:59:59", "playTime": "2020-02-10 08:00:00"})"));
    EXPECT_EQ(member_text(opened.get(), "status"), "OK");
    EXPECT_EQ(member_int(opened.get(), "sessionId"), sid);
    EXPECT_EQ(member_text(opened.get(), "sourcePath"), "/playback/session" + s);
    EXPECT_EQ(member_text(opened.get(), "realPlayTime"), "2020-02-10 08:00:00");
    // Playback runs at normal speed: a few seconds at most have passed.
    EXPECT_EQ(member_text(json_answer(get("/4002", s)).get(), "curPlayTime").substr(0, 18), "2020-02-10 08:00:0");

    EXPECT_EQ(plain(json_answer(post("/4009", R"({"jumpTime": "2020-02-10 12:00:00", "sid": [)" + s +
                                                  R"(], "chnid": [0], "num": 1})"))
                        .get()),
              R"({"status":"OK"})");
    EXPECT_EQ(member_text(json_answer(get("/4002", s)).get(), "curPlayTime").substr(0, 18), "2020-02-10 12:00:0");

    // Releasing the search, stopping and closing: three notices, which may
    // reach the recorder a little after the answer.
    const size_t before = sim.messages().size();
    EXPECT_EQ(post("/4003", R"({"close": 1, "num": 1, "sid": [)" + s + "]}").out, TEXT_OK);
    EXPECT_EQ(sim.wait_messages(before + 3).back().id, 1160u);
    EXPECT_EQ(get("/4002", s).out, JSON_CGI_ERROR);

    json_ptr masked = json_answer(post("/4020", R"({"mask0": 0, "mask1": 4, "mask2": 0, "mask3": 0, "mask4": 0,)"
                                                   R"( "mask5": 0, "mask6": 0, "mask7": 0,)"
                                                   R"( "playTime": "2020-02-10 09:00:00"})"));
    EXPECT_EQ(member_text(masked.get(), "status"), "OK");
    EXPECT_GT(member_int(masked.get(), "sessionId"), sid);
    EXPECT_EQ(member_text(masked.get(), "realPlayTime"), "2020-02-10 09:00:00");

    // No channel to play.
    EXPECT_EQ(post("/4020", R"({"mask0": 0, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 0,)"
                            R"( "mask7": 0, "playTime": "2020-02-10 09:00:00"})")
                  .out,
              JSON_CGI_ERROR);
}
