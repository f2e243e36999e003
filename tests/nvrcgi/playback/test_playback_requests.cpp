// What each playback endpoint sends to the daemon, byte for byte, and the
// requests it refuses without sending anything.
#include "playback_test.h"

#include "oplog.h"

using namespace testing_nvr;

namespace {

// Builds an expected message whose whole payload is one session_id_msg, such as session_msg(1903,
// 5), which the search case expects when it releases session 5.
Sent session_msg(uint32_t id, int32_t session)
{
    return msg(id, session_id_msg{session});
}

// Expected search payload. channel_mask has one character per index 0..31, '1' only at the given
// channel. Channel 40 matches no index and leaves all 32 as '0', which is what the "channel the
// device lacks" case expects.
search_request search(int channel, int32_t sub, const char *from, const char *to)
{
    search_request r{};
    for (int i = 0; i < 32; ++i) // the default channel count
        r.channel_mask[i] = i == channel ? '1' : '0';
    r.one = 1;
    r.sub_stream = sub;
    r.minus_one[0] = r.minus_one[1] = -1;
    set_text(r.start_time, from);
    set_text(r.end_time, to);
    return r;
}

// Expected play payload. The three times are fixed to the same texts as the body of the "play"
// case.
play_request play(int32_t channel, int32_t sid)
{
    play_request r{};
    r.channel = channel;
    r.session_id = sid;
    set_text(r.start_time, "2024-03-05 00:00:00");
    set_text(r.end_time, "2024-03-05 23:59:59");
    set_text(r.play_time, "2024-03-05 10:00:00");
    return r;
}

// Expected payload for the "play by masks" case. masks holds mask0..mask7 from that JSON in order:
// 2147483648 is 0x80000000 (bit 31 alone) and 4294967295 is 0xffffffff (every bit).
mask_play_request mask_play()
{
    mask_play_request r{};
    r.play_time = 1709632800; // 2024-03-05 10:00:00 UTC
    set_text(r.play_time_text, "2024-03-05 10:00:00");
    const uint32_t masks[MASK_WORDS] = {1, 0, 0x80000000u, 0, 0, 0, 0xffffffffu, 7};
    std::copy(std::begin(masks), std::end(masks), r.masks);
    return r;
}

// Expected channel-mask command: every mask byte is '0', then '1' at each index in set. Each index
// must lie inside c.mask. With {5, 63}, positions 5 and 63 become '1'. In the "speed 2" cases,
// single is 1 when num is 1 and 0 when num is 2.
channel_mask_command mask_command(std::vector<int> set, int32_t speed, int32_t single)
{
    channel_mask_command c{};
    std::memset(c.mask, '0', sizeof c.mask);
    for (int i : set)
        c.mask[i] = '1';
    c.speed = speed;
    c.single_session = single;
    return c;
}

// Expected jump payload: pairs fill channels and session_ids at the same index, and count is the
// number of pairs. {{3, 1}, {4, 2}} gives channels 3, 4, sessions 1, 2 and count 2. The number of
// pairs must fit the fixed arrays.
jump_request jump(std::vector<std::pair<int32_t, int32_t>> channel_sessions, const char *time)
{
    jump_request r{};
    for (size_t i = 0; i < channel_sessions.size(); ++i) {
        r.channels[i] = channel_sessions[i].first;
        r.session_ids[i] = channel_sessions[i].second;
    }
    r.count = static_cast<int32_t>(channel_sessions.size());
    set_text(r.jump_time, time);
    return r;
}

// Answers every question the endpoints wait for, so that each request
// runs to its end.
std::string answering_script()
{
    // The opened and started replies both carry 21. The mask cases therefore expect
    // session_msg(3502, 21), though no session id appears in their request body.
    session_opened opened{21, 554, 0, 0, {}};
    set_text(opened.source_path, "/p");
    session_started started{21, {}, 0};
    set_text(started.start_time, "2024-03-05 10:00:00");
    const std::string one_section = reply_frame(6159, section(3, 9, 1, 0, "a", "b"));
    // Each entry pairs a request id with its canned reply frame, for example 1159 answered by a
    // 6159 frame holding one section.
    return script({
        {1159, one_section},
        {1161, reply_frame(6161, section(3, 9, 1, 0, "a", "b"))},
        {1162, reply_frame(6162, int32_t{0})},
        {3502, reply_frame(8502, opened)},
        {3109, reply_frame(8103, started)},
        {1153, reply_frame(6153, int32_t{1000})},
        {1171, reply_frame(6171, int32_t{0})},
    });
}

} // namespace

TEST_F(PlaybackTest, RequestBytes)
{
    // A 40-character time text. The expected payload is built with set_text from the same text, so
    // the endpoint must store it the way set_text does.
    const std::string long_time(40, '9');
    // Some cases check how counts and arrays disagree. "pause" sends only the first num=2 of three
    // sids. "stop: num past the array" sends only the one sid that is present. "sessions without a
    // count" sends count 0. "speed of channels" drops 70 and -1 and keeps only channel 3.
    struct Case {
        const char *what;
        const char *path;
        std::string body; // POST body, or the query of a GET when get is set
        bool get;
        // Messages in the order they must reach the daemon, compared by id and by exact payload
        // bytes.
        std::vector<Sent> want;
        // Only "play" (3) and "play by masks" (0) expect an operation log; every other case uses
        // -1.
        int32_t log_channel; // an operation log of playback follows, with this channel; -1 none
    } cases[] = {
        {"search without an earlier one", "/4000",
         R"({"channelId": 3, "sid": -1, "streamType": 1, "time": "2024-03-05 00:00:00", "endTime": "2024-03-05 23:59:59"})",
         false, {msg(1159, search(3, 1, "2024-03-05 00:00:00", "2024-03-05 23:59:59"))}, -1},
        {"search releasing session 5", "/4000",
         R"({"channelId": 31, "sid": 5, "streamType": 2, "time": ")" + long_time + R"(", "endTime": ""})", false,
         {msg(1160, session_list({5}, 1)), session_msg(1903, 5), msg(1159, search(31, 0, long_time.c_str(), ""))},
         -1},
        {"search of a channel the device lacks", "/4000",
         R"({"channelId": 40, "sid": -1, "streamType": 0, "time": "a", "endTime": "b"})", false,
         {msg(1159, search(40, 0, "a", "b"))}, -1},
        {"next page", "/4023", R"({"sid": 7, "page": 2})", false, {msg(1161, search_page_request{7, 2})}, -1},
        {"play", "/4001",
         R"({"channelId": 2, "sid": 9, "startTime": "2024-03-05 00:00:00", "endTime": "2024-03-05 23:59:59",)"
         R"( "playTime": "2024-03-05 10:00:00"})",
         false, {msg(1162, play(2, 9)), session_msg(3502, 9)}, 3},
        {"play by masks: all 32 bits of every word", "/4020",
         R"({"mask0": 1, "mask1": 0, "mask2": 2147483648, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 4294967295,)"
         R"( "mask7": 7, "playTime": "2024-03-05 10:00:00"})",
         false, {msg(3109, mask_play()), session_msg(3502, 21)}, 0},
        {"play time", "/4002", "12", true, {session_msg(1153, 12)}, -1},
        {"stop and close, searches released", "/4003", R"({"close": 1, "num": 3, "sid": [4, -1, 6]})", false,
         {session_msg(1903, 4), session_msg(1903, 6), msg(1164, session_list({4, -1, 6}, 3)),
          msg(1160, session_list({4, -1, 6}, 3))},
         -1},
        {"stop: num past the array", "/4003", R"({"num": 5, "sid": [4]})", false,
         {session_msg(1903, 4), msg(1164, session_list({4}, 1))}, -1},
        {"stop: nothing named", "/4003", "not json", false, {msg(1164, session_list({}, 0))}, -1},
        {"pause", "/4004", R"({"num": 2, "sid": [1, 2, 3]})", false, {msg(1165, session_list({1, 2}, 2))}, -1},
        {"one session", "/4005", "9", true, {session_msg(1166, 9)}, -1},
        {"resume", "/4006", R"({"num": 1, "sid": [8]})", false, {msg(1170, session_list({8}, 1))}, -1},
        {"sessions without a count", "/3003", R"({"sessionId": [3, 4]})", false, {msg(1113, session_list({3, 4}, 0))},
         -1},
        {"speed per session", "/4007", R"({"chind": 0, "num": 3, "sessionId": [1, 2, 3], "speed": [4, 5]})", false,
         {msg(1112, session_list({1, 2}, 2, {4, 5}))}, -1},
        {"speed per session, chind an array", "/4007", R"({"chind": [1], "num": 1, "sessionId": [1], "speed": [4]})",
         false, {msg(1112, session_list({1}, 1, {4}))}, -1},
        {"speed of channels", "/4008", R"({"chind": [3, 70, -1], "num": 3, "speed": 3})", false,
         {msg(1149, mask_command({3}, 3, 0))}, -1},
        {"speed 2 of one session", "/4022", R"({"num": 1, "sid": [5], "speed": 2})", false,
         {msg(1167, mask_command({5}, 2, 1))}, -1},
        {"speed 2 of two sessions", "/4022", R"({"num": 2, "sid": [5, 63], "speed": 2})", false,
         {msg(1167, mask_command({5, 63}, 2, 0))}, -1},
        {"jump", "/4009", R"({"jumpTime": "2024-03-05 11:00:00", "sid": [1, 2], "chnid": [3, 4], "num": 2})", false,
         {msg(1171, jump({{3, 1}, {4, 2}}, "2024-03-05 11:00:00"))}, -1},
        {"jump: num past the arrays", "/4009", R"({"jumpTime": "t", "sid": [1, 2, 3], "chnid": [3], "num": 100})",
         false, {msg(1171, jump({{3, 1}}, "t"))}, -1},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh simulator, so the message log holds only what this request sent.
        CoreSim sim(root(), answering_script());
        ASSERT_TRUE(sim.ready());
        // For GET cases, body is passed as the query string.
        ProcResult r = c.get ? get(c.path, c.body) : post(c.path, c.body);
        // Only checks that something was printed; this test is about the bytes sent, not the reply
        // text.
        EXPECT_NE(r.out, "") << c.what;
        // The operation log is one extra message after the expected ones. For "play": 2 + 1 = 3.
        const size_t count = c.want.size() + (c.log_channel >= 0 ? 1 : 0);
        std::vector<LoggedMessage> log = sent(sim, count);
        // Waits for one more message than expected and requires exactly count, so any extra
        // message fails the case.
        EXPECT_EQ(sim.wait_messages(count + 1, 100).size(), count) << c.what;
        // Asserted rather than expected, because the loop below indexes log up to c.want.size().
        ASSERT_EQ(log.size(), count) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(log[i].id, c.want[i].id) << c.what << " #" << i;
            EXPECT_EQ(bytes_of(log[i]), c.want[i].payload) << c.what << " #" << i;
        }
        if (c.log_channel < 0)
            continue;
        // The operation log is the last message, with id 3485.
        ASSERT_EQ(log.back().id, 3485u) << c.what;
        const op_log_record rec = payload_as<op_log_record>(log.back());
        // Both logging cases expect main type 4, sub type 209 and param type 900; only the channel
        // differs.
        EXPECT_EQ(rec.main_type, 4) << c.what;
        EXPECT_EQ(rec.sub_type, 209) << c.what;
        EXPECT_EQ(rec.param_type, 900) << c.what;
        EXPECT_EQ(rec.channel, c.log_channel) << c.what;
    }
}

// Nothing should be sent, so one simulator with an empty script ("{}") serves every request.
TEST_F(PlaybackTest, RefusedRequestsPrintAndSendNothing)
{
    // Each /4000 and /4001 body lacks one required field, or is not JSON. The /4020 bodies lack
    // mask3, lack playTime, have an unparseable time, or have a time before 1970. /4007 and /4008
    // lack chind or give a negative one. Each /4009 body lacks one of its four fields.
    const char *posts[][2] = {
        {"/4000", R"({"sid": -1, "streamType": 0, "time": "a", "endTime": "b"})"},
        {"/4000", R"({"channelId": 1, "streamType": 0, "time": "a", "endTime": "b"})"},
        {"/4000", R"({"channelId": 1, "sid": -1, "time": "a", "endTime": "b"})"},
        {"/4000", R"({"channelId": 1, "sid": -1, "streamType": 0, "endTime": "b"})"},
        {"/4000", R"({"channelId": 1, "sid": -1, "streamType": 0, "time": "a"})"},
        {"/4000", "garbage"},
        {"/4001", R"({"sid": 1, "startTime": "a", "endTime": "b", "playTime": "c"})"},
        {"/4001", R"({"channelId": 1, "startTime": "a", "endTime": "b", "playTime": "c"})"},
        {"/4001", R"({"channelId": 1, "sid": 1, "endTime": "b", "playTime": "c"})"},
        {"/4001", R"({"channelId": 1, "sid": 1, "startTime": "a", "playTime": "c"})"},
        {"/4001", R"({"channelId": 1, "sid": 1, "startTime": "a", "endTime": "b"})"},
        {"/4020", R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask4": 0, "mask5": 0, "mask6": 0, "mask7": 0,)"
                  R"( "playTime": "2024-03-05 10:00:00"})"},
        {"/4020", R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 0,)"
                  R"( "mask7": 0})"},
        {"/4020", R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 0,)"
                  R"( "mask7": 0, "playTime": "tomorrow"})"},
        {"/4020", R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 0,)"
                  R"( "mask7": 0, "playTime": "1969-12-31 23:00:00"})"},
        {"/4007", R"({"num": 1, "sessionId": [1], "speed": [1]})"},
        {"/4007", R"({"chind": -1, "num": 1, "sessionId": [1], "speed": [1]})"},
        {"/4008", R"({"num": 1, "speed": 1})"},
        {"/4008", R"({"chind": -2, "num": 1, "speed": 1})"},
        {"/4009", R"({"sid": [1], "chnid": [1], "num": 1})"},
        {"/4009", R"({"jumpTime": "t", "chnid": [1], "num": 1})"},
        {"/4009", R"({"jumpTime": "t", "sid": [1], "num": 1})"},
        {"/4009", R"({"jumpTime": "t", "sid": [1], "chnid": [1]})"},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const auto &[path, body] : posts) {
        ProcResult r = post(path, body);
        // A refusal still ends with status 0 and prints nothing at all, not even a header.
        EXPECT_EQ(r.status, 0) << path << " " << body;
        EXPECT_EQ(r.out, "") << path << " " << body;
    }
    for (const char *path : {"/4002", "/4005"}) {
        // The queries are empty, negative, non-numeric, numeric with trailing junk, and too large
        // for 32 bits.
        for (const char *query : {"", "-1", "x", "1x", "99999999999"})
            EXPECT_EQ(get(path, query).out, "") << path << " " << query;
    }
    // A jump of nothing is answered, but not sent.
    for (const char *body : {R"({"jumpTime": "t", "sid": [1], "chnid": [1], "num": 0})",
                             R"({"jumpTime": "t", "sid": [], "chnid": [], "num": 2})"})
        EXPECT_EQ(post("/4009", body).out, JSON_CGI_ERROR) << body;
    // A single check after all requests: not one of them reached the simulator.
    EXPECT_TRUE(sim.wait_messages(1, 100).empty());
}

// Accounts other than the administrator play back the channels of their
// session's "remoteplayback" text only: single-channel requests for another
// channel are refused, lists lose such channels, and a list of nothing else
// is refused.  Refusals send nothing.
TEST_F(PlaybackTest, ChannelsOfTheSessionsPlaybackText)
{
    // Exact refusal output: a 403 status line, the text header, then "CGI ERROR".
    const std::string forbidden = "Status: 403 Forbidden\r\n" + std::string(TEXT_HEADER) + "CGI ERROR";
    // Type 1 users: "some" may play back channels 0 and 2, "all" every channel of the device.
    for (const auto &[name, channels] : {std::pair<std::string, std::string>{"some", "1010"},
                                         std::pair<std::string, std::string>{"all", std::string(32, '1')}}) {
        // Adds each user through /6071 with the test's default session. In "1010" each character
        // stands for one channel, so '1' at positions 0 and 2 allows channels 0 and 2.
        ProcResult added = post("/6071", R"({"name": ")" + name + R"(", "password": "", "type": 1, "permission": 0,)"
                                         R"( "remotePermission": 0, "remoteplayback": ")" + channels + R"("})");
        // A created user is answered with the text header followed by "id=".
        ASSERT_EQ(added.out.rfind(std::string(TEXT_HEADER) + "id=", 0), 0u) << added.out;
    }
    // Creates a login session for the named user and keeps the first output line, which becomes
    // the sessionId cookie below.
    auto session = [](const char *name) {
        ProcResult r = run_process({bin_path("nvrctl"), "session", "new", name}, {root().env()});
        return r.out.substr(0, r.out.find('\n'));
    };
    const std::string some = session("some"), all = session("all");
    // The rest of a search body; each case prefixes its own channelId.
    const std::string search_body =
        R"(, "sid": -1, "streamType": 0, "time": "2024-03-05 00:00:00", "endTime": "2024-03-05 23:59:59"})";
    // Refused for "some", whose text lacks channels, and sent for "all", whose text has all 32.
    const std::string masks = R"({"mask0": 1, "mask1": 0, "mask2": 2147483648, "mask3": 0, "mask4": 0, "mask5": 0,)"
                              R"( "mask6": 4294967295, "mask7": 7, "playTime": "2024-03-05 10:00:00"})";
    struct Case {
        const char *what;
        // Bound by reference to some or all, which live until the loop ends.
        const std::string &session;
        const char *path;
        std::string body;
        std::vector<Sent> want; // empty: refused
    } cases[] = {
        {"search of an allowed channel", some, "/4000", R"({"channelId": 2)" + search_body,
         {msg(1159, search(2, 0, "2024-03-05 00:00:00", "2024-03-05 23:59:59"))}},
        {"search of another channel", some, "/4000", R"({"channelId": 1)" + search_body, {}},
        {"play of a channel past the text", some, "/4001",
         R"({"channelId": 5, "sid": 9, "startTime": "a", "endTime": "b", "playTime": "c"})", {}},
        {"calendar of another channel", some, "/2013",
         R"({"time": "2024-03-05 10:00:00", "chnid": 1, "streamType": 0})", {}},
        {"speed: other channels dropped", some, "/4008", R"({"chind": [0, 1, 2, 3], "num": 4, "speed": 3})",
         {msg(1149, mask_command({0, 2}, 3, 0))}},
        {"speed: other channels only", some, "/4008", R"({"chind": [1, 3], "num": 2, "speed": 3})", {}},
        {"jump: pairs of other channels dropped", some, "/4009",
         R"({"jumpTime": "t", "sid": [1, 2, 3], "chnid": [0, 1, 2], "num": 3})",
         {msg(1171, jump({{0, 1}, {2, 3}}, "t"))}},
        {"jump: other channels only", some, "/4009", R"({"jumpTime": "t", "sid": [2], "chnid": [1], "num": 1})",
         {}},
        {"masks without every channel", some, "/4020", masks, {}},
        {"clip download of another channel", some, "/4013",
         R"({"sessionId": 0, "id": 1, "streamType": 0, "startTime": "2024-03-05T10:00:00Z",)"
         R"( "endTime": "2024-03-05T10:00:01Z"})",
         {}},
        {"masks with every channel", all, "/4020", masks, {msg(3109, mask_play()), session_msg(3502, 21)}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), answering_script());
        ASSERT_TRUE(sim.ready());
        // admin_session is false, so only the cookie decides the account. TZ=UTC0 matches the
        // environment of the other tests.
        ProcResult r = run_nvrcgi(root(), {.method = "POST", .path = c.path, .content_type = "application/json",
                                           .body = c.body, .env = {"TZ=UTC0", "HTTP_COOKIE=sessionId=" + c.session},
                                           .admin_session = false});
        // A refusal must print the 403 text and send nothing.
        if (c.want.empty()) {
            EXPECT_EQ(r.out, forbidden) << c.what;
            EXPECT_TRUE(sim.wait_messages(1, 100).empty()) << c.what;
            continue;
        }
        // An allowed request must not print a Status line, which would mean an error status.
        EXPECT_NE(r.out.rfind("Status:", 0), 0u) << c.what << ": " << r.out;
        std::vector<LoggedMessage> log = sent(sim, c.want.size());
        expect_sent(log, c.want, c.what);
    }
}
