// The recorder's on-screen display ("/6000", "/6001", "/6002"), the
// camera's own overlay and fisheye settings read and set through the core
// daemon ("/6996", "/6997", "/6130"), and privacy masks ("/6018", "/6019",
// "/6115", "/6116", "/6173").
#include "events_test.h"

#include <chrono>
#include <thread>

#include "json_read.h"
#include "records/osd.h"
#include "records/privacy_mask.h"

using namespace testing_nvr;

namespace {

// Every key of a valid OSD save; a case replaces one.
std::string osd_body(const std::string &replace_key = "", const std::string &with = "")
{
    // A valid body, in key order. Replacing one value, or dropping one key, makes each failing
    // case.
    const std::pair<const char *, const char *> keys[] = {
        {"camId", "3"},       {"camName", R"("Gate")"}, {"showName", "1"},     {"showDate", "0"},
        {"showWeek", "1"},    {"dateFormat", "3"},      {"timeFormat", "1"},   {"datePosX", "0.25"},
        {"datePosY", "0.5"},  {"namePosX", "12.125"},   {"namePosY", "0"},     {"alpha", "40"},
    };
    std::string body = "{";
    // A key that matches replace_key is skipped when `with` is empty, or given `with` as its value
    // otherwise. For example, osd_body("alpha", "-1") ends with "alpha": -1}. The first key gets
    // no leading comma because body then holds only "{".
    for (const auto &[key, value] : keys) {
        if (key == replace_key && with.empty())
            continue;
        body += (body.size() > 1 ? ", \"" : "\"") + std::string(key) + "\": " + (key == replace_key ? with : value);
    }
    return body + "}";
}

} // namespace

TEST_F(EventsTest, OsdSaveChecksEveryKeyAndStoresNothingOnAFailure)
{
    struct Case {
        const char *key;
        const char *value; // "" drops the key
    } cases[] = {
        {"camId", "64"},      {"camId", "-1"},        {"camName", ""},       {"showName", "2"},
        {"showDate", "-1"},   {"showWeek", ""},       {"dateFormat", "4"},   {"timeFormat", "2"},
        {"datePosX", "-0.5"}, {"datePosY", "1e999"},  {"namePosX", "NaN"},   {"namePosY", ""},
        {"alpha", "-1"},      {"alpha", ""},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string before = store_rows();
    // Each case makes one key invalid or removes it: a channel of 64 or -1, a flag of 2 or -1,
    // dateFormat 4, timeFormat 2, a negative, overflowing (1e999) or NaN position, or alpha -1.
    // Every case must get an empty answer.
    for (const Case &c : cases)
        EXPECT_EQ(post("/6001", osd_body(c.key, c.value)).out, "") << c.key << " " << c.value;
    EXPECT_EQ(post("/6001", "not json").out, "");
    // Comparing all store rows shows that no failing save wrote part of a record.
    EXPECT_EQ(store_rows(), before);
    EXPECT_TRUE(sim.messages().empty());

    ASSERT_EQ(post("/6001", osd_body()).out, TEXT_OK);
    const auto log = sent(sim, 1);
    expect_sent(log, {msg(MSG_OSD_CHANGED, osd_change_msg{3, 1, 0})}, "1007");
    // namePosY, sent as 0, prints as 0.0, and the other positions print with the digits they were
    // sent with.
    EXPECT_EQ(get("/6000", "3").out,
              std::string(JSON_HEADER) +
                  R"({"camId":3,"camName":"Gate","showName":1,"showDate":0,"showWeek":1,"dateFormat":3,)"
                  R"("timeFormat":1,"datePosX":0.25,"datePosY":0.5,"namePosX":12.125,"namePosY":0.0,"alpha":40})");
    // Bad queries: out-of-range channels, an empty query, and a number followed by text.
    for (const char *bad : {"64", "-1", "", "3x"})
        EXPECT_EQ(get("/6000", bad).out, "") << bad;
    // The factory positions print as written, not as their nearest doubles.
    json_ptr factory = json_answer(get("/6000", "0"));
    EXPECT_EQ(member(factory.get(), "datePosY"), "0.92");
}

// Renaming cuts the name to 31 characters; a channel the recorder lacks
// stores nothing and prints nothing.
TEST_F(EventsTest, OsdRenameCutsTheNameAndRefusesForeignChannels)
{
    const std::string name(40, 'n');
    // The 40-character name is stored as its first 31.
    ASSERT_EQ(post("/6002", R"({"camId": 7, "camName": ")" + name + R"("})").out, TEXT_OK);
    osd_record r;
    read_osd(PATH_CONFIG_DB, 7, &r);
    EXPECT_EQ(std::string(r.camName), name.substr(0, 31));
    EXPECT_EQ(r.showName, 1) << "the rest of the record stays";

    const std::string before = store_rows();
    // Channels 64 and -1 and the unclosed "{" leave every store row unchanged.
    for (const char *body : {R"({"camId": 64, "camName": "x"})", R"({"camId": -1, "camName": "x"})", "{"})
        EXPECT_EQ(post("/6002", body).out, "") << body;
    EXPECT_EQ(store_rows(), before);
}

TEST_F(EventsTest, CameraOsdRepliesArePrintedWithinTheirFields)
{
    // The reply block's text_name is filled to its end; the printed answer holds 256 'm', so
    // printing stops at the field's end.
    camera_osd osd{};
    osd.ch = 2;
    osd.enable_text = 1;
    std::memset(osd.text_name, 'm', sizeof osd.text_name); // no terminator
    osd.textpos = 3;
    osd.enable_date = 1;
    osd.datepos = 4;
    osd.dateformat = 5;
    copy_text(osd.text_name_sub, "sub");
    osd.dateformat_sub = 6;
    // A reply whose ch is -1 is printed as {"disconnect":0} alone.
    camera_osd none{};
    none.ch = -1;

    // Short replies are given byte lengths below their block's size (835 for a read, 3 for a
    // result), and they must yield TEXT_CGI_ERROR, as a silent daemon does. For results, 0 prints
    // OK, -1 prints NO_SUPPORT, and 3 prints ERROR.
    struct Case {
        const char *what;
        uint32_t id;
        std::string frames;
        std::string answer;
    } cases[] = {
        {"full text", 3211, reply_frame(8211, osd),
         std::string(JSON_HEADER) + R"({"enable_text":1,"text_name":")" + std::string(256, 'm') +
             R"(","textpos":3,"enable_date":1,"datepos":4,"dateformat":5,"enable_text_sub":0,)"
             R"("text_name_sub":"sub","textpos_sub":0,"enable_date_sub":0,"datepos_sub":0,"dateformat_sub":6,)"
             R"("disconnect":1})"},
        {"no camera", 3211, reply_frame(8211, none), std::string(JSON_HEADER) + R"({"disconnect":0})"},
        {"short read", 3211, reply_frame(8211, osd, 835), TEXT_CGI_ERROR},
        {"read silence", 3211, "", TEXT_CGI_ERROR},
        {"set", 3210, reply_frame(8210, int32_t{0}), TEXT_HEADER + std::string("OK")},
        {"unsupported", 3210, reply_frame(8210, int32_t{-1}), TEXT_HEADER + std::string("NO_SUPPORT")},
        {"refused", 3210, reply_frame(8210, int32_t{3}), TEXT_HEADER + std::string("ERROR")},
        {"short result", 3210, reply_frame(8210, int32_t{0}, 3), TEXT_CGI_ERROR},
        {"set silence", 3210, "", TEXT_CGI_ERROR},
    };
    const std::string set_body = R"({"ch": 2, "enable_text": 1, "text_name": ")" + std::string(300, 'm') +
                                 R"(", "textpos": 3, "enable_date": 1, "datepos": 4, "dateformat": 5,)"
                                 R"( "text_name_sub": "sub", "dateformat_sub": 6})";
    // The simulator answers c.id with c.frames. Message 3211 is posted to /6997 with an id body,
    // and message 3210 to /6996 with set_body.
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(c.id, c.frames));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.id == 3211 ? "/6997" : "/6996", c.id == 3211 ? R"({"id": 2})" : set_body).out, c.answer)
            << c.what;
        const auto log = sim.messages();
        // Each case sends exactly one message, the request itself.
        ASSERT_EQ(ids_of(log), std::vector<uint32_t>{c.id}) << c.what;
        if (c.id == 3210) {
            // The sent block must equal osd with position 255 ended: the 300 'm' in set_body reach
            // the camera as 255 characters and a terminator.
            camera_osd sent_block = osd;
            sent_block.text_name[255] = '\0'; // cut to 255 characters
            EXPECT_EQ(bytes_of(log[0]), bytes_of(sent_block)) << c.what;
        }
    }

    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // Without dateformat, the set gets an empty answer and sends nothing.
    EXPECT_EQ(post("/6996", R"({"ch": 2, "enable_text": 1, "text_name": "x", "textpos": 3, "enable_date": 1,)"
                            R"( "datepos": 4})")
                  .out,
              "")
        << "dateformat missing";
    EXPECT_TRUE(sim.messages().empty());
}

TEST_F(EventsTest, FisheyeAndCameraMaskRepliesArePrinted)
{
    camera_privacy_mask mask{};
    mask.channel = 1;
    mask.enable = 1;
    mask.num = 2;
    std::memset(mask.sdk_version, 'v', sizeof mask.sdk_version); // no terminator
    mask.area_enable = 2;
    // Area 1 is set; the answer prints its start and size again as left/top/right/bottom (10, 20,
    // 30, 40).
    mask.areas[1] = {1, 1, 10, 20, 30, 40, 7, {}};
    std::string area0 = R"({"area_id":0,"enable":0,"start_x":0,"start_y":0,"area_width":0,"area_height":0,)"
                        R"("width":460,"height":260,"fill_color":0,"left":0,"top":0,"right":0,"bottom":0})";
    std::string areas = "[" + area0 + R"(,{"area_id":1,"enable":1,"start_x":10,"start_y":20,"area_width":30,)"
                                      R"("area_height":40,"width":460,"height":260,"fill_color":7,"left":10,"top":20,)"
                                      R"("right":30,"bottom":40})";
    // The other six areas print like area 0, which makes eight areas in each mask.
    for (int k = 2; k < 8; ++k)
        areas += "," + area0;
    areas += "]";
    // sdk_version has no terminator and prints as exactly 36 'v'.
    const std::string one = R"({"id":1,"num":2,"areaEnable":2,"enable":1,"sdkversion":")" + std::string(36, 'v') +
                            R"(","area":)" + areas + "}";

    // Short replies, 823 bytes for a mask and 19 for fisheye, must yield TEXT_CGI_ERROR, as a
    // silent daemon does. Two mask frames print as a two-entry array.
    struct Case {
        const char *what, *path;
        uint32_t id;
        std::string frames;
        std::string answer;
    } cases[] = {
        {"masks", "/6115", 2502, frames(7502, std::vector{mask, mask}),
         std::string(JSON_HEADER) + "[" + one + "," + one + "]"},
        {"short masks", "/6115", 2502, reply_frame(7502, mask, 823), TEXT_CGI_ERROR},
        {"device type", "/6116", 2503, reply_frame(7503, int32_t{9}), std::string(JSON_HEADER) + R"({"result":9})"},
        {"fisheye", "/6130", 3232, reply_frame(8232, fisheye_settings{1, 2, 3, 4, 5}),
         std::string(JSON_HEADER) + R"({"chnid":1,"result":5,"fishmount":2,"fishdisplay":3,"fishcorrect":4})"},
        {"short fisheye", "/6130", 3232, reply_frame(8232, fisheye_settings{}, 19), TEXT_CGI_ERROR},
        {"fisheye silence", "/6130", 3232, "", TEXT_CGI_ERROR},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(c.id, c.frames));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.path, R"({"id": 1})").out, c.answer) << c.what;
        EXPECT_EQ(ids_of(sim.messages()), std::vector<uint32_t>{c.id}) << c.what;
    }
}

TEST_F(EventsTest, PrivacyMaskBlockCarriesAreasAndTargets)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // Area 0 on, area 1 off (its values still go), area 2 on with id 40
    // (no bit for it), a ninth area ignored; channels 63 and 2 listed, 70
    // and a text skipped, the fifth entry beyond cnt.
    const std::string area = R"("start_x": 1, "start_y": 2, "area_width": 3, "area_height": 4, "fill_color": 5)";
    std::string areas = R"([{"area_id": 0, "enable": 1, )" + area + R"(}, {"area_id": 1, "enable": 0, )" + area +
                        R"(}, {"area_id": 40, "enable": 1, )" + area + "}";
    // Six areas with id 3 are added, so nine are sent, and the block takes only the first eight.
    for (int k = 3; k < 9; ++k)
        areas += R"(, {"area_id": 3, "enable": 1})";
    areas += "]";
    ASSERT_EQ(post("/6019", R"({"enable": 1, "cnt": 4, "chnid": [63, 70, "2", 2, 5], "area": )" + areas + "}").out,
              TEXT_OK);
    const auto log = sent(sim, 1);
    ASSERT_EQ(ids_of(log), std::vector<uint32_t>{2509});
    privacy_mask_block want{};
    want.enable = 1;
    // Bits are set by area_id for areas that are on: area 0 sets bit 0, area 1 is off, id 40 has
    // no bit, and areas 3..7 (all id 3) set bit 3, so the value is 1 | 8 = 9.
    want.area_enable = (1 << 0) | (1 << 3);
    // Channel 63 falls in the high half of the mask. Channel 2 comes from the numeric 2 only; the
    // text "2" and the out-of-range 70 are skipped, and the 5 lies beyond cnt.
    want.targets = mask_msg((uint64_t{1} << 63) | (1u << 2));
    want.areas[0] = {0, 1, 1, 2, 3, 4, 5, {}};
    want.areas[1] = {1, 0, 1, 2, 3, 4, 5, {}};
    want.areas[2] = {40, 1, 1, 2, 3, 4, 5, {}};
    // Areas given only an id and enable carry zeros for position, size and color.
    for (int k = 3; k < 8; ++k)
        want.areas[k] = {3, 1, 0, 0, 0, 0, 0, {}};
    EXPECT_EQ(bytes_of(log[0]), bytes_of(want));

    // Each body lacks one of area, cnt or chnid and gets an empty answer.
    for (const char *body : {R"({"cnt": 1, "chnid": [1]})", R"({"area": [], "chnid": [1]})", R"({"cnt": 1, "area": []})"})
        EXPECT_EQ(post("/6019", body).out, "") << body;
    // Asking for two messages within 200 ms and getting one shows that the refused bodies sent
    // nothing.
    EXPECT_EQ(sim.wait_messages(2, 200).size(), 1u) << "nothing more sent";
}

TEST_F(EventsTest, PrivacyAreaSelectChecksChannelAndArea)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // Channel 63 with area 16 is accepted, and area 17, channel 64 or area -1 are refused, which
    // bounds the area at 0..16 and the channel at 0..63.
    EXPECT_EQ(post("/6173", R"({"chan_id": 63, "area_id": 16})").out, TEXT_OK);
    for (const char *body : {R"({"chan_id": 63, "area_id": 17})", R"({"chan_id": 64, "area_id": 0})",
                             R"({"chan_id": 0, "area_id": -1})", "x"})
        EXPECT_EQ(post("/6173", body).out, JSON_CGI_ERROR) << body;
    const auto log = sim.wait_messages(2, 200);
    ASSERT_EQ(log.size(), 1u);
    // Only the accepted selection is sent, as a block of channel 63 and area 16.
    EXPECT_EQ(bytes_of(log[0]), bytes_of(privacy_area_msg{63, 16}));
}

// The daemon owns the stored masks: the simulated recorder stores what a
// page sets, and the list and the camera's read-back show it.
TEST_F(EventsTest, SimulatedRecorderStoresThePrivacyMasksItIsSent)
{
    enable_camera(2);
    // With --recorder, the simulator stores the masks it is sent, so the pages read them back from
    // it.
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(post("/6019", R"({"enable": 1, "cnt": 1, "chnid": [2], "area": [{"area_id": 0, "enable": 1,)"
                            R"( "start_x": 5, "start_y": 6, "area_width": 7, "area_height": 8, "fill_color": 9}]})")
                  .out,
              TEXT_OK);
    ASSERT_EQ(sim.wait_messages(1).size(), 1u);
    json_ptr list;
    // The daemon stores after nvrcgi has answered: look until it has (the
    // limit only ends a broken run).
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < end;) {
        list = json_answer(get("/6018"));
        // List entry 2 holds channel 2's masks; the loop stops once its first area shows start_x
        // 5.
        if (member(json_at(json_member(json_at(list.get(), 2), "area"), 0), "start_x") == "5")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(plain(json_at(json_member(json_at(list.get(), 2), "area"), 0)),
              R"({"area_id":0,"enable":1,"start_x":5,"start_y":6,"area_width":7,"area_height":8,"width":0,)"
              R"("height":0,"fill_color":9})");
    json_ptr camera_masks = json_answer(post("/6115", R"({"id": 2})"));
    // The camera read-back reports areaEnable 1, since only area 0 was turned on.
    EXPECT_EQ(member(json_at(camera_masks.get(), 0), "areaEnable"), "1");
}
