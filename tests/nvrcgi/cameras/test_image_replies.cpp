// Image settings, profiles, areas, camera schedules and camera-side
// detection: how the daemon's replies are printed, texts that fill their
// fields, and replies too short for their layout.
#include <memory>

#include "camera_test.h"
#include "wire/cameras.h"

using namespace camera_testing;

namespace {

// What a request answers when the daemon replies to msg_id with frame: a
// POST of body, or a GET when there is none.
std::string answer_with(const char *path, const std::string &body, uint32_t msg_id, const std::string &frame)
{
    // The simulator lives only for this call, so each answer comes from a fresh daemon holding
    // exactly one scripted reply; readiness is an EXPECT because gtest's fatal ASSERT macros need
    // a void function, and this one returns the output.
    CoreSim sim(ModuleTest::root(), script({{msg_id, frame}}));
    EXPECT_TRUE(sim.ready());
    // An empty body selects GET, as DetectionAnswers does for /2028; any other body is POSTed
    // unchanged.
    return body.empty() ? ModuleTest::get(path).out : ModuleTest::post(path, body).out;
}

std::string json(const std::string &text)
{
    // Expectations compare the whole CGI output, so the header is part of each expected string.
    return JSON_HEADER + text;
}

// Every int32 of a record holds its own offset; texts are set afterwards.
template <typename Record>
void number_by_offset(Record *r)
{
    // The record is treated as sizeof(Record) / 4 consecutive words, and word i gets 4 * i, so a
    // printed number names the byte offset it came from: the third word holds 8. Bytes past the
    // last whole word keep their old value.
    auto *words = reinterpret_cast<int32_t *>(r);
    for (size_t i = 0; i < sizeof(Record) / 4; ++i)
        words[i] = static_cast<int32_t>(4 * i);
}

template <size_t N>
void fill(char (&field)[N], char c)
{
    // All N bytes are set, the last one included, so the field holds no NUL; the answers checked
    // below must stop at N characters on their own, such as 64 'E's for exposeregion.
    std::memset(field, c, N);
}

std::string chars(size_t n, char c)
{
    return std::string(n, c);
}

// A day of twelve copies of one span object.
std::string repeated_span(const std::string &span)
{
    // The copies are joined with commas but get no brackets; the caller adds them to compare a
    // whole day.
    std::string day;
    for (int s = 0; s < 12; ++s)
        day += (s ? "," : "") + span;
    return day;
}

template <typename Record>
std::string heap_bytes(const std::unique_ptr<Record> &record)
{
    // Copies exactly sizeof(Record) bytes, padding included, so the records passed here are
    // cleared before their fields are set.
    return std::string(reinterpret_cast<const char *>(record.get()), sizeof(Record));
}

} // namespace

// Each key from its own offset, in the printed order: block A prints
// exposurectrl before hlclevel and aflevel as wdraflevel; write-only slots
// are not printed; texts that fill their field stay within it.
TEST_F(CameraTest, ImageBlockAnswers)
{
    // Not zeroed; number_by_offset writes every whole word before the record is framed.
    image_a_reply a;
    number_by_offset(&a);
    // Set after numbering, so "id" prints 7 instead of the channel's offset 0.
    a.channel = 7;
    // These writes replace the numbers inside the text fields, so only the non-text keys still
    // carry offsets.
    fill(a.block.exposeregion, 'E');
    fill(a.block.sdkversion, 'S');
    // Block offsets are reply offsets less 4.
    EXPECT_EQ(answer_with("/2019", R"({"id":7})", 3221, reply_frame(8221, a)),
              json(R"({"id":7,"smartir":4,"whiteblance":8,"focusmode":12,"antiblurry":16,"wdrenable":20,)"
                   R"("wdrlevel":24,"wdrstarthour":28,"wdrstartminute":32,"wdrstophour":36,"wdrstopminute":40,)"
                   R"("regiontype":44,"hlcmode":48,"exclude":52,"exposemode":56,"exposeregion":")" + chars(64, 'E') +
                   R"(","imageschemode":128,"hlcday":132,"hlcnight":136,"redgain":140,"bluegain":144,)"
                   R"("defogmode":148,"defoglevel":152,"dismode":156,"exposetime":160,"exposegain":164,)"
                   R"("wdraflevel":168,"exposurectrl":176,"hlclevel":172,"enblur":180,"deblur":184,"sdkversion":")" +
                   chars(32, 'S') + R"(","lensType":220,"reduceVideoStuttering":224})"));

    // Offsets 56 and 60 of this record print no key, and each text covers its whole range:
    // chipninterface follows smartIrLimit at 88 and runs 64 bytes, so nearSmartirValue shows 156.
    image_b_message b;
    number_by_offset(&b);
    b.channel = 9;
    fill(b.block.chipninterface, 'C');
    fill(b.block.sensortype, 'T');
    fill(b.block.productmodel, 'P');
    fill(b.block.softversion, 'V');
    fill(b.block.sdkversion, 'S');
    // Reply ids here are request ids plus 5000, 3223 answered by 8223; the short-reply test builds
    // its frames by the same rule.
    EXPECT_EQ(answer_with("/2021", R"({"id":9})", 3223, reply_frame(8223, b)),
              json(R"({"id":9,"colorkiller":4,"modestarthour":8,"modestartminute":12,"modestophour":16,)"
                   R"("modestopminute":20,"exposurectrl":24,"lighttype":28,"mirctrl":32,"localdisplay":36,)"
                   R"("ircutaddaytonight":40,"ircutadnighttoday":44,"corridormode":48,"imagerotation":52,)"
                   R"("smartIRType":64,"nearIRLevel":68,"farIRLevel":72,"midIRLevel":76,"lencorrect":80,)"
                   R"("smartIrMath":84,"smartIrLimit":88,"chipninterface":")" + chars(64, 'C') +
                   R"(","nearSmartirValue":156,"farSmartirValue":160,"midSmartirValue":164,"lenCorrectType":168,)"
                   R"("fovadjust":172,"sensortype":")" + chars(16, 'T') + R"(","productmodel":")" + chars(32, 'P') +
                   R"(","softversion":")" + chars(32, 'V') + R"(","smokeddomecover":256,"smartwhitestrength":260,)"
                   R"("dnRefocus":264,"sdkversion":")" + chars(32, 'S') +
                   R"(","structuretype":300,"keepCorrectAspectRatio":304})"));

    // Zeroed, unlike the numbered records, so page, web_page and value end in NULs after their
    // text while key's 128 'K's fill the field.
    camera_param_reply param{};
    param.channel = 3;
    copy_text(param.page, "image");
    copy_text(param.web_page, "vsetting.html");
    fill(param.key, 'K');
    copy_text(param.value, "42");
    // The printed key comes from the reply, not from the request's "k".
    EXPECT_EQ(answer_with("/2023", R"({"id":3,"key":"k"})", 3225, reply_frame(8225, param)),
              json(R"({"id":3,"pagename":"image","httpname":"vsetting.html","key":")" + chars(128, 'K') +
                   R"(","value":"42"})"));
}

TEST_F(CameraTest, ProfileAndAreaAnswers)
{
    // Zeroed, so every profile but the seventh prints zeros.
    image_profiles_reply profiles{};
    // The leading 99 never appears, since each entry's "id" is its array position. The eighth and
    // ninth values, 7 and 8, are minShutter and maxShutter, yet the keys print maxShutter first.
    profiles.profiles[6] = {99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const json_ptr image = [&] {
        ProcResult r;
        r.out = answer_with("/2037", R"({"id":1})", 3278, reply_frame(8278, profiles));
        return json_answer(r);
    }();
    json_object *list = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(image.get(), "image", &list));
    // Seven profiles, ids 0 to 6; the request test has /2038 refuse id 7.
    ASSERT_EQ(json_object_array_length(list), 7u);
    EXPECT_EQ(plain(json_object_array_get_idx(list, 6)),
              R"({"id":6,"enable":1,"startHour":2,"startMinute":3,"endHour":4,"endMinute":5,"exposureLevel":6,)"
              R"("maxShutter":8,"minShutter":7,"gainLevel":9,"irCutLatency":10,"irCutState":11,"irLedState":12,)"
              R"("colorMode":13})");
    // A zeroed profile still carries its position as id.
    EXPECT_EQ(member(json_object_array_get_idx(list, 0), "id"), "0");

    image_areas_reply areas{};
    areas.enable = 1;
    fill(areas.sdkversion, 'S');
    // The values are enable, left, top, right and bottom in order; index 15 is the last of the 16
    // areas printed.
    areas.areas[15] = {1, 2, 3, 4, 5};
    ProcResult r;
    r.out = answer_with("/2039", R"({"id":1})", 3271, reply_frame(8271, areas));
    const json_ptr answer = json_answer(r);
    EXPECT_EQ(member(answer.get(), "enable"), "1");
    // 32 bytes with no NUL print as exactly 32 characters.
    EXPECT_EQ(member(answer.get(), "sdkversion"), "\"" + chars(32, 'S') + "\"");
    json_object *area = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(answer.get(), "area", &area));
    ASSERT_EQ(json_object_array_length(area), 16u);
    EXPECT_EQ(plain(json_object_array_get_idx(area, 15)),
              R"({"id":15,"enable":1,"left":2,"top":3,"right":4,"bottom":5})");
}

// Schedule A shows 10 spans a day, C and the exposure schedule 12; days 0
// to 6 only.
TEST_F(CameraTest, CameraScheduleAnswers)
{
    auto week = std::make_unique<camera_schedule_reply>();
    *week = {};
    copy_text(week->week.days[6].spans[11].start_time, "23:00");
    // Day 7 exists in the layout but no answer prints it, since each answer holds days 0 to 6
    // only.
    copy_text(week->week.days[7].spans[0].start_time, "never shown");
    auto exposure = std::make_unique<exposure_schedule_reply>();
    *exposure = {};
    // An exposure span is the time span and action, then exposure time 500 and gain level 7.
    exposure->week.days[6].spans[11] = {{"23:00", "23:59", 1}, 500, 7};

    // Each case names the span count one day shows and the expected text of that day's last shown
    // span.
    struct Case {
        const char *path;
        uint32_t msg_id;
        std::string frame;
        size_t spans;
        std::string last_span;
    } cases[] = {
        {"/2041", 3273, hex_frame(8273, heap_bytes(week)), 10, R"({"startTime":"","endTime":"","actionType":0})"},
        {"/2045", 3277, hex_frame(8277, heap_bytes(week)), 12,
         R"({"startTime":"23:00","endTime":"","actionType":0})"},
        {"/2043", 3275, hex_frame(8275, heap_bytes(exposure)), 12,
         R"({"startTime":"23:00","endTime":"23:59","actionType":1,"exposureTime":500,"gainLevel":7})"},
    };
    // Schedules A and C are read from the same bytes: A stops after 10 spans, so its last is index
    // 9 and still empty, while C reaches index 11 and shows "23:00".
    for (const Case &c : cases) {
        ProcResult r;
        r.out = answer_with(c.path, R"({"id":2})", c.msg_id, c.frame);
        const json_ptr answer = json_answer(r);
        json_object *days = nullptr;
        // On failure, the path and the first 200 characters of the output show which endpoint
        // printed what.
        ASSERT_TRUE(json_object_object_get_ex(answer.get(), "schedule", &days)) << c.path << r.out.substr(0, 200);
        ASSERT_EQ(json_object_array_length(days), 7u) << c.path;
        json_object *last_day = json_object_array_get_idx(days, 6);
        ASSERT_EQ(json_object_array_length(last_day), c.spans) << c.path;
        // The last shown index is 9 for schedule A and 11 for the other two.
        EXPECT_EQ(plain(json_object_array_get_idx(last_day, c.spans - 1)), c.last_span) << c.path;
    }
}

// /2028 is fetched with a GET; its mask prints 64 characters, character i for channel i, with the
// low word's channels first.
TEST_F(CameraTest, DetectionAnswers)
{
    // Bits 0 of the low and of the high word: channels 0 and 32.
    EXPECT_EQ(answer_with("/2028", "", 3307, reply_frame(8307, channel_mask_msg{1, 1})),
              json(R"({"Motion":"1)" + chars(31, '0') + "1" + chars(31, '0') + "\"}"));

    // The camera's motion: a day not marked as twelve "00:00" placeholders;
    // the mask text within its field.
    auto motion = std::make_unique<camera_motion_settings>();
    *motion = {};
    motion->chnid = 4;
    motion->sensitivity = 60;
    fill(motion->map_mask, 'M');
    // Day 0 is marked whole-day, so its first span prints as it was set.
    copy_text(motion->effective.days[0].spans[0].start_time, "08:00");
    copy_text(motion->effective.days[0].spans[0].end_time, "18:00");
    motion->effective.days[0].wholeday_enable = 1;
    // Day 1 gets a start time but is not marked, so "09:00" never appears in the answer.
    copy_text(motion->effective.days[1].spans[0].start_time, "09:00");
    ProcResult r;
    r.out = answer_with("/2051", R"({"chnid":4})", 3358, hex_frame(8358, heap_bytes(motion)));
    const json_ptr answer = json_answer(r);
    // The 300 'M's carry no NUL and still print as exactly 300 characters.
    EXPECT_EQ(member(answer.get(), "map_mask"), "\"" + chars(300, 'M') + "\"");
    EXPECT_EQ(member(answer.get(), "sensitivity"), "60");
    json_object *effective = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(answer.get(), "effective", &effective));
    EXPECT_EQ(plain(json_object_array_get_idx(json_object_array_get_idx(effective, 0), 0)),
              R"({"startTime":"08:00","endTime":"18:00","actionType":0})");
    // Day 1 is compared whole, twelve spans inside the brackets added here.
    EXPECT_EQ(plain(json_object_array_get_idx(effective, 1)),
              "[" + repeated_span(R"({"startTime":"00:00","endTime":"00:00","actionType":0})") + "]");

    // The event query's text is as long as the payload, up to a NUL.
    EXPECT_EQ(answer_with("/2053", R"({"chnid":1})", 3360, hex_frame(8360, "no events")), TEXT_HEADER + std::string("no events"));
    // The payload is 5 bytes, but the text stops at the NUL after "ab".
    EXPECT_EQ(answer_with("/2053", R"({"chnid":1})", 3360, hex_frame(8360, std::string("ab\0cd", 5))),
              TEXT_HEADER + std::string("ab"));

    // One four-byte int32 payload, reused by both endpoints that print -1 as res.
    const std::string minus_one = bytes_of(int32_t{-1});
    EXPECT_EQ(answer_with("/2052", R"({"chnid":1})", 3366, hex_frame(8366, minus_one)), json(R"({"res":-1})"));
    EXPECT_EQ(answer_with("/2055", R"({"chnid":1})", 3295, hex_frame(8295, bytes_of(int32_t{3}))), json(R"({"res":3})"));
    EXPECT_EQ(answer_with("/2056", R"({"chnid":1})", 1262, hex_frame(6262, minus_one)), json(R"({"res":-1})"));
    // For /2022 a result of 0 prints TEXT_OK; for /2024 a result of 1 prints "ERROR" after the
    // text header.
    EXPECT_EQ(answer_with("/2022", R"({"id":1})", 3224, hex_frame(8224, bytes_of(int32_t{0}))), TEXT_OK);
    EXPECT_EQ(answer_with("/2024", R"({"id":1,"key":"k"})", 3226, hex_frame(8226, bytes_of(int32_t{1}))),
              TEXT_HEADER + std::string("ERROR"));
}

// A reply shorter than its layout: the endpoint's failure answer, and
// nothing read past the payload.
TEST_F(CameraTest, ShortRepliesGetTheFailureAnswer)
{
    // Each case gives the payload size its endpoint's layout needs and the failure text that
    // endpoint prints, in text form for some paths and JSON form for others.
    struct Case {
        const char *path;
        const char *body;
        uint32_t msg_id;
        size_t full;
        std::string answer;
    } cases[] = {
        {"/2019", R"({"id":1})", 3221, sizeof(image_a_reply), TEXT_CGI_ERROR},
        {"/2021", R"({"id":1})", 3223, sizeof(image_b_message), TEXT_CGI_ERROR},
        {"/2022", R"({"id":1})", 3224, sizeof(int32_t), TEXT_CGI_ERROR},
        {"/2023", R"({"id":1})", 3225, sizeof(camera_param_reply), TEXT_CGI_ERROR},
        {"/2024", R"({"id":1})", 3226, sizeof(int32_t), TEXT_CGI_ERROR},
        {"/2037", R"({"id":1})", 3278, sizeof(image_profiles_reply), JSON_CGI_ERROR},
        {"/2039", R"({"id":1})", 3271, sizeof(image_areas_reply), JSON_CGI_ERROR},
        {"/2041", R"({"id":1})", 3273, sizeof(camera_schedule_reply), JSON_CGI_ERROR},
        {"/2043", R"({"id":1})", 3275, sizeof(exposure_schedule_reply), JSON_CGI_ERROR},
        {"/2045", R"({"id":1})", 3277, sizeof(camera_schedule_reply), JSON_CGI_ERROR},
        {"/2051", R"({"chnid":1})", 3358, sizeof(camera_motion_settings), JSON_CGI_ERROR},
        {"/2052", R"({"chnid":1})", 3366, sizeof(int32_t), JSON_CGI_ERROR},
        {"/2054", R"({"chnid":1})", 3294, sizeof(auto_tracking), JSON_CGI_ERROR},
        {"/2055", R"({"chnid":1})", 3295, sizeof(int32_t), JSON_CGI_ERROR},
        {"/2056", R"({"chnid":1})", 1262, sizeof(int32_t), JSON_CGI_ERROR},
        {"/2028", "", 3307, sizeof(channel_mask_msg), TEXT_CGI_ERROR},
    };
    for (const Case &c : cases) {
        // The payload is exactly one byte below the layout's size, three bytes for the int32
        // replies, and every byte is the nonzero 0x7f.
        const std::string one_short(c.full - 1, '\x7f');
        // The reply id is msg_id + 5000, so the 1262 request is answered by 6262.
        EXPECT_EQ(answer_with(c.path, c.body, c.msg_id, hex_frame(c.msg_id + 5000, one_short)), c.answer) << c.path;
    }
}
