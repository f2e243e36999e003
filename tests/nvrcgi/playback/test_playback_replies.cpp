// How the playback module prints each reply of the daemon, and what the
// endpoints answer when a reply is missing, short or refuses.
#include "playback_test.h"

using namespace testing_nvr;

namespace {

// Channel 3 over one whole day, with sid -1; the replies cases reuse it for every search, so only
// the script decides what gets printed.
const std::string SEARCH_BODY =
    R"({"channelId": 3, "sid": -1, "streamType": 0, "time": "2024-03-05 00:00:00", "endTime": "2024-03-05 23:59:59"})";
const std::string PLAY_BODY = R"({"channelId": 2, "sid": 9, "startTime": "a", "endTime": "b", "playTime": "2024-03-05 10:00:00"})";
// Only mask0 is nonzero; with every mask at 0, /4020 answers the error and the daemon is never
// asked.
const std::string MASK_PLAY_BODY = R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0,)"
                                   R"( "mask6": 0, "mask7": 0, "playTime": "2024-03-05 10:00:00"})";
const std::string JUMP_BODY = R"({"jumpTime": "t", "sid": [1], "chnid": [1], "num": 1})";

// Expected outputs are the whole stdout of nvrcgi, so each JSON answer carries the header that
// nvrcgi prints first.
std::string json(const std::string &text)
{
    return std::string(JSON_HEADER) + text;
}

// A payload of zeros, shorter than the reply's record.
std::string short_frame(uint32_t type, size_t bytes)
{
    // Zero bytes with a valid frame type let a case show how the module treats a reply too short
    // for its record. Without a record it answers the error, "NO MATCHES", an empty list or
    // nothing at all, depending on the reply type.
    return hex_frame(type, std::string(bytes, '\0'));
}

// A day map of the given item size with type t in minutes [from, to),
// followed by a second item that must not be read.
struct run {
    int from, to;
    char type;
};
// The channel is copied in host byte order into the item's first four bytes, and byte 4 + m holds
// the type of minute m. For example, {60, 120, 1} fills bytes 64..123 and prints as
// 01:00:00-02:00:00. The item must be at least 4 + the last "to" bytes long: {1380, 1440} in a
// 1448-byte item writes bytes 1384..1443. The trailing item full of 0x09 would show up as extra
// sections if it were parsed.
std::string day_map_frame(uint32_t type, uint32_t item_size, int32_t channel, std::vector<run> runs)
{
    std::string item(item_size, '\0');
    std::memcpy(item.data(), &channel, sizeof channel);
    for (const run &r : runs)
        std::fill(item.begin() + 4 + r.from, item.begin() + 4 + r.to, r.type);
    return hex_frame(type, item + std::string(item_size, '\x09'));
}

// Sections from a day map carry no date, so they print on 1970-01-01. A run that reaches minute
// 1440 ends at "24:00:00", not at the next day.
std::string day_section(const char *start, const char *end, int type)
{
    return std::string(R"({"startTime":"1970-01-01 )") + start + R"(","endTime":"1970-01-01 )" + end +
           R"(","recordType":)" + std::to_string(type) + "}";
}

} // namespace

TEST_F(PlaybackTest, RepliesArePrinted)
{
    // Channel 4, session 11, type 2, locked. Its times are written directly below, so that neither
    // field is a plain terminated text.
    section_record full = section(4, 11, 2, 1, "", "");
    std::memset(full.start_time, 'S', sizeof full.start_time); // no NUL: the field ends the text
    // The 24 bytes are 19 characters of time, a NUL and "junk". The printed endTime stops at the
    // NUL, so the junk must not appear.
    std::memcpy(full.end_time, "2024-03-05 11:00:00\0junk", 24);
    // Session id, then seconds; in UTC, 3600 prints as 1970-01-01 01:00:00 and 7200 as 02:00:00.
    session_time t1{1, 3600}, t2{2, 7200};

    // Each case pairs one request with a script that maps the request id nvrcgi sends to the reply
    // coresim gives. When nothing at all is printed, want is "".
    struct Case {
        const char *what;
        const char *path;
        std::string body; // a query when get is set
        bool get;
        std::string script;
        std::string want;
    } cases[] = {
        {"sections", "/4000", SEARCH_BODY, false,
         script({{1159, frames<section_record>(6159, {section(3, 7, 1, 0, "2024-03-05 00:00:00", "2024-03-05 10:00:00"),
                                                      full})}}),
         json(R"({"status":"OK","camId":4,"sectionNum":2,"sid":7,"section":[)"
              R"({"startTime":"2024-03-05 00:00:00","endTime":"2024-03-05 10:00:00","recordType":1,"lock":0},)"
              R"({"startTime":")" + std::string(32, 'S') +
              R"(","endTime":"2024-03-05 11:00:00","recordType":2,"lock":1}]})")},
        {"sections: a part of an item is none", "/4000", SEARCH_BODY, false,
         script({{1159, hex_frame(6159, bytes_of(full) + std::string(50, '\0'))}}),
         json(R"({"status":"OK","camId":4,"sectionNum":1,"sid":11,"section":[)"
              R"({"startTime":")" + std::string(32, 'S') +
              R"(","endTime":"2024-03-05 11:00:00","recordType":2,"lock":1}]})")},
        {"no sections", "/4000", SEARCH_BODY, false, script({{1159, short_frame(6159, 103)}}),
         json(R"({"status":"NO MATCHES"})")},
        {"next page", "/4023", R"({"sid": 7, "page": 1})", false,
         script({{1161, frames<section_record>(6161, {section(5, 7, 1, 0, "a", "b")})}}),
         json(R"({"status":"OK","camId":5,"sectionNum":1,"sid":7,"section":[)"
              R"({"startTime":"a","endTime":"b","recordType":1,"lock":0}]})")},
        {"day map, nothing recorded", "/4000", SEARCH_BODY, false,
         script({{1159, day_map_frame(8101, 2888, 6, {})}}),
         json(R"({"status":"NO MATCHES","camId":6,"sectionNum":0,"section":[]})")},
        {"day map, one hour", "/4000", SEARCH_BODY, false,
         script({{1159, day_map_frame(8101, 2888, 6, {{60, 120, 1}})}}),
         json(R"({"status":"OK","camId":6,"sectionNum":1,"section":[)" + day_section("01:00:00", "02:00:00", 1) +
              "]}")},
        {"day map, to the end of the day", "/4000", SEARCH_BODY, false,
         script({{1159, day_map_frame(8501, 1448, 2, {{1380, 1440, 2}})}}),
         json(R"({"status":"OK","camId":2,"sectionNum":1,"section":[)" + day_section("23:00:00", "24:00:00", 2) +
              "]}")},
        {"day map, sections meet", "/4000", SEARCH_BODY, false,
         script({{1159, day_map_frame(8101, 2888, 0, {{0, 30, 1}, {30, 45, 2}, {100, 1439, 1}, {1439, 1440, 3}})}}),
         json(R"({"status":"OK","camId":0,"sectionNum":4,"section":[)" + day_section("00:00:00", "00:30:00", 1) +
              "," + day_section("00:30:00", "00:45:00", 2) + "," + day_section("01:40:00", "23:59:00", 1) + "," +
              day_section("23:59:00", "24:00:00", 3) + "]}")},
        {"day map shorter than an item", "/4000", SEARCH_BODY, false, script({{1159, short_frame(8501, 1447)}}),
         JSON_CGI_ERROR},
        {"play time", "/4002", "3", true, script({{1153, frames<int32_t>(6153, {1709632800})}}),
         json(R"({"status":"OK","curPlayTime":"2024-03-05 10:00:00"})")},
        {"current time", "/4002", "3", true, script({{1153, frames<int32_t>(8102, {86399})}}),
         json(R"({"status":"OK","curPlayTime":"1970-01-01 23:59:59"})")},
        {"play time not yet known", "/4002", "3", true, script({{1153, frames<int32_t>(6153, {0})}}), JSON_CGI_ERROR},
        {"play time too short", "/4002", "3", true, script({{1153, short_frame(6153, 3)}}), JSON_CGI_ERROR},
        {"status refused", "/4002", "3", true, script({{1153, frames<int32_t>(6148, {-1})}}),
         json(R"({"status":"ERROR"})")},
        {"status done", "/4002", "3", true, script({{1153, frames<int32_t>(6148, {5})}}), json(R"({"status":"OK"})")},
        {"jump done", "/4009", JUMP_BODY, false, script({{1171, frames<int32_t>(6171, {0})}}),
         json(R"({"status":"OK"})")},
        {"jump failed", "/4009", JUMP_BODY, false, script({{1171, frames<int32_t>(6171, {3})}}),
         json(R"({"status":"ERROR"})")},
        {"jump reply too short", "/4009", JUMP_BODY, false, script({{1171, short_frame(6171, 2)}}), JSON_CGI_ERROR},
        {"jump time", "/4009", JUMP_BODY, false, script({{1171, frames<int32_t>(8104, {60})}}),
         json(R"({"status":"OK","realJumpTime":"1970-01-01 00:01:00"})")},
        {"jump time too short", "/4009", JUMP_BODY, false, script({{1171, short_frame(8104, 3)}}), ""},
        {"session jump times", "/4009", JUMP_BODY, false,
         script({{1171, frames<session_time>(8115, {t1, t2})}}),
         json(R"({"status":"OK","JumpTime":[{"realJumpTime":"1970-01-01 01:00:00","sid":1},)"
              R"({"realJumpTime":"1970-01-01 02:00:00","sid":2}]})")},
        {"no session jump times", "/4009", JUMP_BODY, false, script({{1171, short_frame(8115, 7)}}), ""},
        {"session play times", "/4009", JUMP_BODY, false, script({{1171, frames<session_time>(8116, {t2})}}),
         json(R"({"status":"OK","curPlayTime":[{"PlayTime":"1970-01-01 02:00:00","sid":2}]})")},
        {"no session play times", "/4009", JUMP_BODY, false, script({{1171, short_frame(8116, 7)}}),
         json(R"({"status":"OK","curPlayTime":[]})")},
        {"a reply type the module does not print", "/4002", "3", true,
         script({{1153, frames<int32_t>(6154, {1709632800})}}), JSON_CGI_ERROR},
    };
    // A fresh CoreSim per case, so each script answers only that case's request and no earlier
    // reply leaks in.
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        ProcResult r = c.get ? get(c.path, c.body) : post(c.path, c.body);
        // Comparing the whole output also catches extra bytes after the JSON, such as a second
        // item being printed.
        EXPECT_EQ(r.out, c.want) << c.what;
    }
}

// With a script that answers nothing, every endpoint must give up waiting and print the error, not
// hang or print a partial answer.
TEST_F(PlaybackTest, MissingRepliesAnswerTheError)
{
    struct Case {
        const char *path;
        std::string body;
        bool get;
    } cases[] = {
        {"/4000", SEARCH_BODY, false},
        {"/4023", "", false},
        {"/4002", "3", true},
        {"/4009", JUMP_BODY, false},
        {"/4001", PLAY_BODY, false},
        {"/4020", MASK_PLAY_BODY, false},
    };
    // A single simulator serves every case, since it never replies and keeps no state between
    // requests.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases) {
        ProcResult r = c.get ? get(c.path, c.body) : post(c.path, c.body);
        EXPECT_EQ(r.out, JSON_CGI_ERROR) << c.path;
    }
}

// Starting playback: the daemon accepts, then opens the session; the
// answer is the opened session with the time playback starts from.
TEST_F(PlaybackTest, PlayStartAnswers)
{
    // Session 9 with port 554, external port 10554 and DDNS port 20554, as the expected JSON
    // shows.
    session_opened opened{9, 554, 10554, 20554, {}};
    // The path has no NUL, so all 128 bytes of the field are printed and nothing past it.
    std::memset(opened.source_path, 'p', sizeof opened.source_path);
    // The error field stays 0, so this reply counts as started; "refused" below differs only by
    // error = 1.
    session_started started{21, {}, 0};
    set_text(started.start_time, "2024-03-05 09:59:58");
    session_started refused = started;
    refused.error = 1;
    // The open reply, type 8502, answers request 3502 in both the /4001 and /4020 flows.
    const std::string open_reply = frames<session_opened>(8502, {opened});
    // realPlayTime is left as "%s" and filled per case. /4001 takes it from the body's playTime,
    // while /4020 takes it from the start time in the daemon's reply.
    const std::string opened_json = json(R"({"sessionId":9,"sourcePath":")" + std::string(128, 'p') +
                                         R"(","port":554,"status":"OK","realPlayTime":"%s","external_port":10554,)"
                                         R"("ddns_port":20554})");
    // Replaces the first "%s" only; the JSON above holds exactly one.
    auto with_time = [&](const char *time) {
        std::string s = opened_json;
        return s.replace(s.find("%s"), 2, time);
    };

    struct Case {
        const char *what;
        const char *path;
        std::string body;
        std::string script;
        std::string want;
        // 3485 follows 3502 only when an open reply arrived, even one without a whole session
        // record. A reply of the wrong type to 3109 stops the flow after that single message.
        std::vector<uint32_t> ids; // messages sent
    } cases[] = {
        {"accepted and opened", "/4001", PLAY_BODY,
         script({{1162, frames<int32_t>(6162, {0})}, {3502, open_reply}}), with_time("2024-03-05 10:00:00"),
         {1162, 3502, 3485}},
        {"refused", "/4001", PLAY_BODY, script({{1162, frames<int32_t>(6162, {-1})}}), JSON_CGI_ERROR, {1162}},
        {"result too short", "/4001", PLAY_BODY, script({{1162, short_frame(6162, 3)}}), JSON_CGI_ERROR, {1162}},
        {"accepted, not opened", "/4001", PLAY_BODY, script({{1162, frames<int32_t>(6162, {0})}}), JSON_CGI_ERROR,
         {1162, 3502}},
        {"opened without a session record", "/4001", PLAY_BODY,
         script({{1162, frames<int32_t>(6162, {0})}, {3502, short_frame(8502, 143)}}), "", {1162, 3502, 3485}},
        {"masks: started and opened", "/4020", MASK_PLAY_BODY,
         script({{3109, frames<session_started>(8103, {started})}, {3502, open_reply}}),
         with_time("2024-03-05 09:59:58"), {3109, 3502, 3485}},
        {"masks: refused", "/4020", MASK_PLAY_BODY, script({{3109, frames<session_started>(8103, {refused})}}),
         JSON_CGI_ERROR, {3109}},
        {"masks: accepted without a session", "/4020", MASK_PLAY_BODY,
         script({{3109, frames<int32_t>(6162, {0})}, {3502, open_reply}}), JSON_CGI_ERROR, {3109}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, c.body).out, c.want) << c.what;
        // sent(sim, n) waits for n messages and checks their order.
        EXPECT_EQ(ids_of(sent(sim, c.ids.size())), c.ids) << c.what;
        // Asking for one more than expected, with a 100 ms limit, shows that nothing beyond the
        // listed messages was sent.
        EXPECT_EQ(sim.wait_messages(c.ids.size() + 1, 100).size(), c.ids.size()) << c.what;
    }
}
