// Image settings, profiles, areas, camera schedules and camera-side
// detection: the requests sent to the core daemon, byte for byte, and the
// requests refused or cut without sending more than fits.
#include <algorithm>
#include <chrono>
#include <memory>

#include "camera_test.h"
#include "wire/cameras.h"
#include "wire/ptz.h"

using namespace camera_testing;

namespace {

// A JSON array of count copies of value.
std::string repeated(int count, const std::string &value)
{
    // The refusal test calls this with 65 copies of "1" for its too-long channel list.
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + value;
    return "[" + list + "]";
}

// A schedule body of 7 days of 11 spans: span s of day d runs from
// "d:s" to "d:s+" with action s, the exposure forms adding 100 + s and 200 + s.
std::string schedule_body(bool exposure)
{
    // Day d's span s is the array [start, end, action]: day 2 span 3 is ["2:3","2:3+",3], or
    // ["2:3","2:3+",3,103,203] in the exposure form.
    std::string days;
    for (int d = 0; d < 7; ++d) {
        std::string spans;
        for (int s = 0; s < 11; ++s) {
            const std::string t = std::to_string(d) + ":" + std::to_string(s);
            spans += (s ? "," : "") + std::string("[\"") + t + "\",\"" + t + "+\"," + std::to_string(s);
            if (exposure)
                spans += "," + std::to_string(100 + s) + "," + std::to_string(200 + s);
            spans += "]";
        }
        days += (d ? "," : "") + std::string("[") + spans + "]";
    }
    return "[" + days + "]";
}

// What schedule_body fills: spans 0 to 9 only (span 10 is not sent).
template <typename Week, typename Times>
void fill_sent_spans(Week &week, Times times_of)
{
    // Days 0 to 6 and spans 0 to 9 are filled; schedule_body's eleventh span, s == 10, has nothing
    // set here.
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 10; ++s) {
            // times_of maps each span element to its schedule_span, so the plain week passes an
            // identity lambda and the exposure week returns the inner span member.
            schedule_span &span = times_of(week.days[d].spans[s]);
            const std::string t = std::to_string(d) + ":" + std::to_string(s);
            copy_text(span.start_time, t);
            copy_text(span.end_time, t + "+");
            span.action_type = s;
        }
}

std::string first_bytes(const std::string &bytes, size_t n)
{
    // Keeps only the prefix of a schedule record that a request sends, CAMERA_SCHEDULE_SENT or
    // EXPOSURE_SCHEDULE_SENT bytes.
    return bytes.substr(0, n);
}

template <typename Record>
std::string heap_bytes(const std::unique_ptr<Record> &record)
{
    // Copies exactly sizeof(Record) bytes, padding included, so records passed here are cleared
    // first.
    return std::string(reinterpret_cast<const char *>(record.get()), sizeof(Record));
}

// One POST and the messages it must send, in order; want holds two entries when one request names
// two channels.
struct RequestCase {
    const char *what;
    const char *path;
    std::string body;
    std::vector<Sent> want;
};

std::vector<RequestCase> request_cases()
{
    std::vector<RequestCase> cases;
    // Each text is longer than its field: region 70 against the 63 kept, value 200 against 127,
    // mask 400 against 299.
    const std::string region(70, 'r'), value(200, 'v'), mask(400, 'm');

    // Block A: channels 2 and 7 then -1; aflevel where reading shows
    // wdraflevel; the read-only slots sent as 0; the region cut to 63.
    image_a_request a{};
    // Unused channel slots are -1, and the listed channels fill the first slots in order.
    std::fill(std::begin(a.channels), std::end(a.channels), -1);
    a.channels[0] = 2;
    a.channels[1] = 7;
    // Of the body's keys only these reach the record; wdraflevel, dismode, exposurectrl and
    // sdkversion are in the body yet stay 0 here.
    a.block.smartir = 1;
    a.block.aflevel = 33;
    a.block.modelType = 4;
    a.block.reduceVideoStuttering = 1;
    copy_text(a.block.exposeregion, region);
    cases.push_back({"block A", "/2020",
                     R"({"channel":[2,7],"smartir":1,"aflevel":33,"wdraflevel":44,"dismode":9,"exposurectrl":9,)"
                     R"("sdkversion":"x","modelType":4,"reduceVideoStuttering":1,"exposeregion":")" + region + "\"}",
                     {msg(3280, a)}});
    // An empty list is still sent, every slot -1, while a list of [-1] is refused in the refusal
    // test.
    image_a_request none_listed{};
    std::fill(std::begin(none_listed.channels), std::end(none_listed.channels), -1);
    cases.push_back({"block A, no channels", "/2020", R"({"channel":[]})", {msg(3280, none_listed)}});

    // Zeroed, so smartwhitestrength, chipninterface and structuretype from the body stay 0 in the
    // expected message.
    image_b_message b{};
    b.channel = 5;
    b.block.colorkiller = 1;
    b.block.saveCorridor = 1;
    b.block.whiteLedLevel = 50;
    b.block.keepCorrectAspectRatio = 1;
    cases.push_back({"block B", "/2022",
                     R"({"id":5,"colorkiller":1,"saveCorridor":1,"whiteLedLevel":50,"smartwhitestrength":9,)"
                     R"("chipninterface":"x","structuretype":3,"keepCorrectAspectRatio":1})",
                     {msg(3224, b)}});

    // An empty pagename gives flag 1, and the body's value "5" is not part of the read request.
    camera_param_request read_param{};
    read_param.channel = 3;
    copy_text(read_param.web_page, "vsetting.html");
    copy_text(read_param.key, "brightness");
    read_param.flag = 1;
    cases.push_back({"parameter read, no page", "/2023",
                     R"({"id":3,"pagename":"","httpname":"vsetting.html","key":"brightness","value":"5"})",
                     {msg(3225, read_param)}});
    // With a page named, the same request carries flag 0.
    copy_text(read_param.page, "image");
    read_param.flag = 0;
    cases.push_back({"parameter read with a page", "/2023",
                     R"({"id":3,"pagename":"image","httpname":"vsetting.html","key":"brightness"})",
                     {msg(3225, read_param)}});
    // The write copies the read, with its page and flag 0, then adds the value.
    camera_param_request write_param = read_param;
    copy_text(write_param.value, value);
    cases.push_back({"parameter write, value cut to 127", "/2024",
                     R"({"id":3,"pagename":"image","httpname":"vsetting.html","key":"brightness","value":")" + value +
                         "\"}",
                     {msg(3226, write_param)}});

    // Profiles: only the one named is marked.
    image_profiles_request one{};
    one.channel = 4;
    // The values are marker, enable, startHour, startMinute, endHour, endMinute, exposureLevel,
    // minShutter, maxShutter, then the rest; marker 1 marks profile 3 as the one set.
    one.profiles[3] = {1, 1, 6, 30, 18, 0, 7, 2, 8, 9, 10, 11, 12, 13};
    cases.push_back({"one profile", "/2038",
                     R"({"channel":4,"id":3,"enable":1,"startHour":6,"startMinute":30,"endHour":18,"endMinute":0,)"
                     R"("exposureLevel":7,"minShutter":2,"maxShutter":8,"gainLevel":9,"irCutLatency":10,)"
                     R"("irCutState":11,"irLedState":12,"colorMode":13})",
                     {msg(3279, one)}});
    // Several: the count far past the list, ids out of range skipped; the
    // null profile stays unmarked.
    image_profiles_request many{};
    // Entries 0 and 2 are marked; entry 1, null in the body, is not.
    many.profiles[0].marker = 1;
    many.profiles[0].enable = 1;
    many.profiles[2].marker = 1;
    many.profiles[2].gainLevel = 5;
    many.channel = 1;
    // The same profiles go to channel 1, then to channel 5; -1 and 70 are skipped, and a cnt of
    // 1000000 stops nothing because the list ends first.
    const Sent first = msg(3279, many);
    many.channel = 5;
    cases.push_back({"profiles for several", "/2047",
                     R"({"cnt":1000000,"chnid":[1,-1,5,70],"image":[{"enable":1},null,{"gainLevel":5}]})",
                     {first, msg(3279, many)}});

    image_areas_request areas{};
    // With cnt 2 and the list 70, 2 and 9, only channel 2 ends up set, and count is 1.
    areas.channels[0] = 2;
    areas.enable = 1;
    areas.count = 1;
    areas.areas[0] = {1, 10, 20, 30, 40};
    // Seventeen areas are listed: area 15 takes bottom 16 from the body, and the seventeenth, with
    // bottom 17, is dropped.
    areas.areas[15] = {0, 0, 0, 0, 16};
    std::string area_list;
    for (int i = 0; i < 17; ++i)
        area_list += (i ? "," : "") + std::string(i == 0 ? R"({"enable":1,"left":10,"top":20,"right":30,"bottom":40})"
                                                         : i >= 15 ? R"({"bottom":)" + std::to_string(i + 1) + "}"
                                                                   : "{}");
    cases.push_back({"areas: one of three listed, 16 areas", "/2040",
                     R"({"enable":1,"cnt":2,"chnid":[70,2,9],"area":[)" + area_list + "]}", {msg(3288, areas)}});
    // area_id 16 is accepted here, while 17 is refused in the refusal test.
    cases.push_back({"area command", "/2050", R"({"chan_id":2,"area_id":16})", {msg(3284, image_area_command{2, 16})}});

    // Camera schedules: 26180 or 29188 bytes, spans 0 to 9 of days 0 to 6.
    auto week = std::make_unique<camera_schedule_request>();
    *week = {};
    std::fill(std::begin(week->channels), std::end(week->channels), -1);
    week->channels[0] = 3;
    fill_sent_spans(week->week, [](schedule_span &s) -> schedule_span & { return s; });
    // Only the first CAMERA_SCHEDULE_SENT bytes are compared, and schedules A and C send these
    // same bytes under ids 3281 and 3283.
    const std::string week_bytes = first_bytes(heap_bytes(week), CAMERA_SCHEDULE_SENT);
    cases.push_back({"schedule A", "/2042", R"({"channel":[3],"schedule":)" + schedule_body(false) + "}",
                     {{3281, week_bytes}}});
    cases.push_back({"schedule C", "/2046", R"({"channel":[3],"schedule":)" + schedule_body(false) + "}",
                     {{3283, week_bytes}}});
    auto exposure = std::make_unique<exposure_schedule_request>();
    *exposure = {};
    std::fill(std::begin(exposure->channels), std::end(exposure->channels), -1);
    exposure->channels[0] = 3;
    // The exposure form needs the inner span; its exposure time and gain are set next to 100 + s
    // and 200 + s, as schedule_body(true) writes them.
    fill_sent_spans(exposure->week, [](exposure_span &s) -> schedule_span & { return s.span; });
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 10; ++s) {
            exposure->week.days[d].spans[s].exposure_time = 100 + s;
            exposure->week.days[d].spans[s].gain_level = 200 + s;
        }
    cases.push_back({"exposure schedule", "/2044", R"({"channel":[3],"schedule":)" + schedule_body(true) + "}",
                     {{3282, first_bytes(heap_bytes(exposure), EXPOSURE_SCHEDULE_SENT)}}});

    // Camera motion: chnid 5 and copy channel 7 (80 ignored), every day
    // marked, the mask cut to 299.
    auto motion = std::make_unique<camera_motion_request>();
    *motion = {};
    // Two 32-bit words of channel bits, the first covering channels 0 to 31: bit 5 is chnid itself
    // and bit 7 is the copy channel.
    motion->channels = {(1u << 5) | (1u << 7), 0};
    motion->settings.chnid = 5;
    motion->settings.enable = 1;
    motion->settings.sensitivity = 60;
    motion->settings.minsize = 3;
    motion->settings.mintime = 2;
    motion->settings.adaptability = 1;
    copy_text(motion->settings.map_mask, mask);
    copy_text(motion->settings.effective.days[0].spans[0].start_time, "00:00");
    copy_text(motion->settings.effective.days[0].spans[0].end_time, "12:00");
    motion->settings.effective.days[0].spans[0].action_type = 1;
    // Every day is marked, though the body lists a span only for day 0.
    for (schedule_day &day : motion->settings.effective.days)
        day.wholeday_enable = 1;
    cases.push_back({"camera motion", "/2052",
                     R"({"chnid":5,"enable":1,"sensitivity":60,"minsize":3,"mintime":2,"adaptability":1,"map_mask":")" +
                         mask + R"(","copyCnt":2,"copyChn":[7,80],"effective":[[["00:00","12:00",1]]]})",
                     {{3366, heap_bytes(motion)}}});
    // With no effective key, no day is marked, and the whole record is still sent.
    auto no_schedule = std::make_unique<camera_motion_request>();
    *no_schedule = {};
    // Channel 63 is bit 31 of the second word.
    no_schedule->channels = {0, 1u << (63 - 32)};
    no_schedule->settings.chnid = 63;
    cases.push_back({"camera motion without a schedule", "/2052", R"({"chnid":63})", {{3366, heap_bytes(no_schedule)}}});

    camera_event_query query{2, 1, 4, {}};
    // The expected time field is built by the same copy_text call the other texts use, from 80
    // 't's.
    copy_text(query.time, std::string(80, 't'));
    cases.push_back({"event query", "/2053", R"({"chnid":2,"mainType":1,"subType":4,"time":")" + std::string(80, 't') + "\"}",
                     {msg(3360, query)}});
    cases.push_back({"PTZ capability", "/2056", R"({"chnid":9})", {msg(1262, ptz_channel_msg{9})}});
    return cases;
}

// A reply of the right type but too short ends every wait at once.
std::string short_replies()
{
    return script({{3224, hex_frame(8224, "\1")},
                   {3225, hex_frame(8225, "\1")},
                   {3226, hex_frame(8226, "\1")},
                   {3360, hex_frame(8360, "x")},
                   {3366, hex_frame(8366, "\1")},
                   {1262, hex_frame(6262, "\1")}});
}

} // namespace

TEST_F(CameraTest, ImageAndDetectionRequestBytes)
{
    // The short replies are scripted so that each request that waits gets its reply at once.
    CoreSim sim(root(), short_replies());
    ASSERT_TRUE(sim.ready());
    // logged counts every message expected so far across cases, because the simulator's log keeps
    // growing.
    size_t logged = 0;
    for (const RequestCase &c : request_cases()) {
        post(c.path, c.body);
        logged += c.want.size();
        // The current case's messages are the last want.size() entries of the log.
        const auto log = sent(sim, logged);
        ASSERT_EQ(log.size(), logged) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            const LoggedMessage &m = log[logged - c.want.size() + i];
            EXPECT_EQ(m.id, c.want[i].id) << c.what;
            // Sizes are compared first so a length mismatch is reported plainly before the byte
            // comparison.
            EXPECT_EQ(m.payload.size(), c.want[i].payload.size()) << c.what;
            // Compared as a boolean, so a mismatch names the case and message index without
            // printing the raw bytes.
            EXPECT_TRUE(bytes_of(m) == c.want[i].payload) << c.what << ": message " << i;
        }
    }
    // Waits 300 for one more message than expected; getting back only logged messages shows no
    // request sent an extra one.
    EXPECT_EQ(sim.wait_messages(logged + 1, 300).size(), logged) << "no request sent more than it should";
}

// Channels the requests cannot name, and bodies that are not JSON: the
// endpoint's refusal, and nothing sent.
TEST_F(CameraTest, ImageAndDetectionRefusalsSendNothing)
{
    const std::string too_many = repeated(65, "1");
    struct Case {
        const char *path;
        std::string body;
        std::string answer;
    } cases[] = {
        {"/2020", R"({"channel":)" + too_many + "}", ""},
        {"/2020", R"({"channel":[1,64]})", ""},
        {"/2020", R"({"channel":[-1]})", ""},
        {"/2020", "[", ""},
        {"/2042", R"({"channel":)" + too_many + "}", JSON_CGI_ERROR},
        {"/2044", R"({"channel":[3,64]})", JSON_CGI_ERROR},
        {"/2046", R"({"channel":[-1]})", JSON_CGI_ERROR},
        {"/2042", "[", ""},
        {"/2019", R"({"id":64})", ""},
        {"/2021", R"({"id":-1})", ""},
        {"/2022", R"({"id":64})", ""},
        {"/2023", R"({"id":64,"key":"k"})", ""},
        {"/2024", R"({"id":64,"key":"k","value":"v"})", ""},
        {"/2019", "{", ""},
        {"/2038", R"({"channel":1,"id":7})", JSON_CGI_ERROR},
        {"/2038", R"({"channel":1,"id":-1})", JSON_CGI_ERROR},
        {"/2038", R"({"channel":64,"id":0})", JSON_CGI_ERROR},
        {"/2038", "{", ""},
        {"/2047", "{", ""},
        {"/2047", R"({"cnt":0,"chnid":[1]})", TEXT_OK},
        {"/2040", "{", ""},
        {"/2050", R"({"chan_id":2,"area_id":17})", JSON_CGI_ERROR},
        {"/2050", R"({"chan_id":64,"area_id":0})", JSON_CGI_ERROR},
        {"/2050", "{", JSON_CGI_ERROR},
        {"/2037", R"({"id":64})", JSON_CGI_ERROR},
        {"/2037", "{", ""},
        {"/2039", R"({"id":-1})", JSON_CGI_ERROR},
        {"/2041", R"({"id":64})", JSON_CGI_ERROR},
        {"/2043", R"({"id":64})", JSON_CGI_ERROR},
        {"/2045", "{", ""},
        {"/2051", R"({"chnid":64})", JSON_CGI_ERROR},
        {"/2051", "{", JSON_CGI_ERROR},
        {"/2052", R"({"chnid":64})", JSON_CGI_ERROR},
        {"/2052", "{", JSON_CGI_ERROR},
        {"/2053", R"({"chnid":64})", TEXT_CGI_ERROR},
        {"/2053", "{", TEXT_CGI_ERROR},
        {"/2054", R"({"chnid":-1})", JSON_CGI_ERROR},
        {"/2055", R"({"chnid":64})", JSON_CGI_ERROR},
        {"/2056", R"({"chnid":64})", JSON_CGI_ERROR},
    };
    // No reply is scripted for any request id.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases) {
        // An empty answer means the endpoint printed nothing; the others print a failure text,
        // except /2047 with cnt 0, which prints TEXT_OK.
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
        // Checked after every case, so the first request that sends anything is the one reported.
        EXPECT_TRUE(sim.messages().empty()) << c.path << " " << c.body;
    }
    // A last wait catches a message that arrives late.
    EXPECT_TRUE(sim.wait_messages(1, 300).empty());
}

// The camera needs a moment after its rate control changed.
TEST_F(CameraTest, RateControlWaitsTwoSecondsBeforeSending)
{
    // The reply is a zero int32, which /2024 prints as TEXT_OK.
    CoreSim sim(root(), answer_script(3226, R"({"hex": "00000000"})"));
    ASSERT_TRUE(sim.ready());
    // steady_clock is monotonic, so a change of the wall clock cannot alter the measured time.
    const auto start = std::chrono::steady_clock::now();
    // The key ratecontrol1 is what makes the endpoint wait before sending.
    EXPECT_EQ(post("/2024", R"({"id":0,"key":"ratecontrol1","value":"1"})").out, TEXT_OK);
    // Only a lower bound of two seconds is checked.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
