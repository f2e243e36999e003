// Plate recognition: the camera's settings (the posting password never shown
// and kept when a save leaves it empty) and the plate lists in their own
// database.
#include "events_test.h"

#include "json_read.h"
#include "records/anpr_list.h"
#include "wire/analytics.h"

using namespace testing_nvr;

namespace {

// These are the settings the simulated camera answers with. post_http_url and region[0] fill their
// whole buffers with no terminator, so the printed answer shows how much of each buffer is read
// (512 and 32 characters).
anpr_settings_block camera_settings()
{
    anpr_settings_block block{};
    block.channel = 2;
    block.enable = 1;
    block.resolution_width = 1920;
    block.confidence = 80;
    copy_text(block.post_http_user, "poster");
    copy_text(block.post_http_password, "camera-pass");
    std::memset(block.post_http_url, 'u', sizeof block.post_http_url); // no terminator
    std::memset(block.region[0], 'g', sizeof block.region[0]);
    copy_text(block.cur_area, "area1");
    // Filled entries at roi[0] and preset[3][3] show the nested arrays printed in place.
    block.roi[0] = {"roi0", 1, 2, 3, 4};
    block.preset[3][3] = {"p33", 5, 6, 7, 8};
    return block;
}

// Gives the list type stored for a plate, or "(none)" when the read returns non-zero.
std::string list_type(const char *plate)
{
    anpr_list_entry entry;
    return read_anpr_list_plate(PATH_ANPR_DB, plate, &entry) == 0 ? entry.type : "(none)";
}

} // namespace

TEST_F(EventsTest, PlateSettingsAnswerWithoutThePassword)
{
    // The simulator answers a read request with a frame whose id is the request id plus 5000.
    CoreSim sim(root(), answer_script(MSG_ANPR_SETTINGS_READ,
                                      reply_frame(MSG_ANPR_SETTINGS_READ + 5000, camera_settings())));
    ASSERT_TRUE(sim.ready());
    json_ptr answer = json_answer(post("/6181", R"({"chnid": 2})"));
    ASSERT_TRUE(answer);
    // Both the key order and the values are checked.
    EXPECT_EQ(key_order(answer.get()),
              "chnid enable resolution_width resolution_height area_x area_y area_width area_height "
              "day_night_mode_enable scene direction_enable region_enable roiid_enable process_mode "
              "repeat_check_time_value repeat_check_time_unit post_enable post_type post_tcp_port post_http_user "
              "post_http_password post_http_url confidence region cur_area roi preset");
    // The password comes out empty although the camera sent "camera-pass".
    EXPECT_EQ(member(answer.get(), "post_http_password"), R"("")");
    EXPECT_EQ(member(answer.get(), "post_http_user"), R"("poster")");
    // The unterminated 512-byte url is printed whole.
    EXPECT_EQ(member(answer.get(), "post_http_url"), '"' + std::string(512, 'u') + '"');
    json_object *region = json_member(answer.get(), "region");
    // region is always printed with 32 entries, however many the camera filled.
    EXPECT_EQ(json_count(region), 32u);
    EXPECT_EQ(plain(json_at(region, 0)), '"' + std::string(32, 'g') + '"');
    EXPECT_EQ(plain(json_at(json_member(answer.get(), "roi"), 0)),
              R"({"name":"roi0","startX":1,"startY":2,"endX":3,"endY":4})");
    // preset objects spell their last key "endy", while roi objects use "endY".
    EXPECT_EQ(plain(json_at(json_at(json_member(answer.get(), "preset"), 3), 3)),
              R"({"name":"p33","startX":5,"startY":6,"endX":7,"endy":8})");
}

TEST_F(EventsTest, PlateSettingsSaveKeepsTheCameraPassword)
{
    // The body stops at the password key so each case can append its own value and the closing
    // brace.
    const std::string body = R"({"chnid": 2, "enable": 1, "confidence": 70, "post_http_user": ")" +
                             std::string(70, 'n') + R"(", "region": ["r0", "r1"], "cur_area": "a",)"
                             R"( "roi": [{"name": "x", "startX": 1, "endY": 6}],)"
                             R"( "preset": [[], [{}, {}, {"name": "p12", "endy": 5}]], "post_http_password": )";
    // This is the block the write must carry. Keys missing from the body, such as startY and endX
    // of the roi, stay 0.
    anpr_settings_block want{};
    want.channel = 2;
    want.enable = 1;
    want.confidence = 70;
    copy_text(want.post_http_user, std::string(70, 'n'));
    copy_text(want.region[0], "r0");
    copy_text(want.region[1], "r1");
    copy_text(want.cur_area, "a");
    want.roi[0] = {"x", 1, 0, 0, 6};
    want.preset[1][2] = {"p12", 0, 0, 0, 5};

    // The camera's current settings, from which an empty password is filled.
    const std::string kept_reply = reply_frame(MSG_ANPR_SETTINGS_READ + 5000, camera_settings());
    // A write reply carrying 0.
    const std::string done = reply_frame(MSG_ANPR_SETTINGS_WRITE + 5000, int32_t{0});
    anpr_settings_block with_camera_password = want;
    copy_text(with_camera_password.post_http_password, "camera-pass");
    anpr_settings_block with_given = want;
    copy_text(with_given.post_http_password, "given");

    // With an empty password the page reads the camera first and writes the camera's password.
    // With a given one it writes straight away. An unanswered read, or a read reply cut to 3639
    // bytes, ends with JSON_CGI_ERROR and no write.
    const struct {
        const char *what;
        std::string password;
        std::string script;
        std::string answer;
        std::vector<Sent> messages;
    } cases[] = {
        {"kept", R"("")", script({{MSG_ANPR_SETTINGS_READ, kept_reply}, {MSG_ANPR_SETTINGS_WRITE, done}}), TEXT_OK,
         {msg(MSG_ANPR_SETTINGS_READ, channel_id_msg{2}), msg(MSG_ANPR_SETTINGS_WRITE, with_camera_password)}},
        {"given", R"("given")", script({{MSG_ANPR_SETTINGS_WRITE, done}}), TEXT_OK,
         {msg(MSG_ANPR_SETTINGS_WRITE, with_given)}},
        {"unknown", R"("")", "{}", JSON_CGI_ERROR, {msg(MSG_ANPR_SETTINGS_READ, channel_id_msg{2})}},
        {"half a reply", R"("")",
         script({{MSG_ANPR_SETTINGS_READ, reply_frame(MSG_ANPR_SETTINGS_READ + 5000, camera_settings(), 3639)}}),
         JSON_CGI_ERROR, {msg(MSG_ANPR_SETTINGS_READ, channel_id_msg{2})}},
    };
    // Each case gets its own simulator, and the exact messages it sent are compared.
    for (const auto &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6182", body + c.password + "}").out, c.answer) << c.what;
        auto log = sent(sim, c.messages.size());
        EXPECT_EQ(log.size(), c.messages.size()) << c.what;
        expect_sent(log, c.messages, c.what);
    }
}

TEST_F(EventsTest, PlateListsAreReplacedEditedAndDeleted)
{
    // "AB%31" is percent-decoded to "AB1". Only two entries are stored although cnt is 5.
    EXPECT_EQ(post("/6184", R"({"cnt": 5, "plate": [["black", "AB%31"], ["white", "XY9"], ["x"], ["white", "Z"]]})").out,
              std::string(JSON_HEADER) + R"({"count":2})");
    EXPECT_EQ(list_type("AB1"), "black");
    EXPECT_EQ(list_type("XY9"), "white");
    EXPECT_EQ(count_anpr_lists(PATH_ANPR_DB), 2); // the list ended at the malformed entry

    // Each "/6185" entry is [old plate, new type, new plate]. AB1 keeps its plate as white, and
    // XY9 becomes "NEW X" (%20 decoded) as black.
    EXPECT_EQ(post("/6185", R"({"cnt": 2, "plate": [["AB1", "white", "AB1"], ["XY9", "black", "NEW%20X"]]})").out,
              TEXT_OK);
    EXPECT_EQ(list_type("AB1"), "white");
    EXPECT_EQ(list_type("XY9"), "(none)");
    EXPECT_EQ(list_type("NEW X"), "black");

    // "/6183" deletes by plate, decoding each name the same way. cnt 3 with two names still
    // deletes both.
    EXPECT_EQ(post("/6183", R"({"cnt": 3, "plate": ["AB%31", "NEW X"]})").out, TEXT_OK);
    EXPECT_EQ(count_anpr_lists(PATH_ANPR_DB), 0);
}

TEST_F(EventsTest, PlateListsRefuseBadCountsAndShapes)
{
    // This is the only plate. Every refused case below must leave it as it is.
    ASSERT_EQ(post("/6184", R"({"cnt": 1, "plate": [["black", "KEEP"]]})").out,
              std::string(JSON_HEADER) + R"({"count":1})");
    // Counts of 0 and 10001 are refused, as are wrong shapes and broken JSON. The error text
    // depends on the page. A short "/6185" entry answers TEXT_OK yet changes nothing.
    const struct {
        const char *path;
        const char *body;
        std::string answer;
    } cases[] = {
        {"/6183", R"({"cnt": 0, "plate": ["KEEP"]})", TEXT_CGI_ERROR},
        {"/6183", R"({"cnt": 10001, "plate": ["KEEP"]})", TEXT_CGI_ERROR},
        {"/6183", R"({"cnt": 1, "plate": "KEEP"})", TEXT_CGI_ERROR},
        {"/6183", R"({"cnt": 2, "plate": [5, "KEEP"]})", TEXT_CGI_ERROR},
        {"/6183", "{", JSON_CGI_ERROR},
        {"/6184", R"({"cnt": 10001, "plate": [["white", "KEEP"]]})", JSON_CGI_ERROR},
        {"/6184", R"({"cnt": 1, "plate": [["white", 5]]})", JSON_CGI_ERROR},
        {"/6184", R"({"cnt": 1, "plate": [["white", "KEEP", "x"]]})", JSON_CGI_ERROR},
        {"/6185", R"({"cnt": 0, "plate": [["KEEP", "white", "KEEP"]]})", TEXT_CGI_ERROR},
        {"/6185", R"({"cnt": 1, "plate": [["KEEP", "white"]]})", TEXT_OK},
        {"/6185", R"({"cnt": 1, "plate": {"0": ["KEEP", "white", "KEEP"]}})", TEXT_CGI_ERROR},
        {"/6185", "{", TEXT_CGI_ERROR},
        {"/6185", "", JSON_CGI_ERROR},
    };
    for (const auto &c : cases)
        EXPECT_EQ(post(c.path, c.body).out, c.answer) << c.path << " " << c.body;
    // KEEP is still black and is still the only row.
    EXPECT_EQ(list_type("KEEP"), "black");
    EXPECT_EQ(count_anpr_lists(PATH_ANPR_DB), 1);
}
