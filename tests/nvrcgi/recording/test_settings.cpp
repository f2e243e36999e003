// Record settings, ANR, stream list and the record calendar through the
// built nvrcgi.
#include "module_test.h"

#include "oplog.h"
#include "records/camera.h"
#include "records/record.h"
#include "wire/recording.h"

using namespace testing_nvr;

using RecordingTest = ModuleTest;

namespace {

// Read-modify-write of one camera record in the store, so only these four fields change and the
// rest keep their stored values.
void store_camera(int channel, int32_t enable, int32_t protocol, int32_t poe, int32_t anr)
{
    camera_record cam;
    read_camera(PATH_CONFIG_DB, channel, &cam);
    cam.enable = enable;
    cam.camProtocol = protocol;
    cam.poechannel = poe;
    cam.cameraAnr = anr;
    write_camera(PATH_CONFIG_DB, &cam);
}

camera_record stored_camera(int channel)
{
    camera_record cam;
    read_camera(PATH_CONFIG_DB, channel, &cam);
    return cam;
}

// Builds a full 6045 body for the given chnid text and count. It uses durations 10 before and 20
// after, recordExpDate 7, and recordStreamType defaulting to 1. chnid is pasted raw, so it may be
// any JSON value.
std::string settings_body(const std::string &chnid, int cnt, int cam_anr, int stream = 1)
{
    return R"({"cnt": )" + std::to_string(cnt) + R"(, "chnid": )" + chnid + R"(, "camAnr": )" +
           std::to_string(cam_anr) + R"(, "prevRecordOn": 1, "prevRecordDuration": 10, "postRecordOn": 0,)"
           R"( "postRecordDuration": 20, "audioEnable": 1, "recordExpDate": 7, "recordStreamType": )" +
           std::to_string(stream) + "}";
}

// Builds the 7285 ANR reply frame. The results fill the leading slots of the result array and the
// rest stay zero. count is written as given, even past the array.
std::string anr_reply(int32_t anr, int32_t count, std::vector<int32_t> results)
{
    anr_result r{};
    r.anr = anr;
    r.count = count;
    for (size_t i = 0; i < results.size(); ++i)
        r.results[i] = results[i];
    return reply_frame(7285, r);
}

// Returns the channels a list names, with its count clamped to 0 to 64 so a wild count never reads
// past the slots. A count of 1000 gives all 64, and a count of -3 gives none.
std::vector<int32_t> listed(const channel_list_msg &list)
{
    return std::vector<int32_t>(list.channels, list.channels + std::clamp(list.count, 0, 64));
}

} // namespace

TEST_F(RecordingTest, RecordSettingsAnrGate)
{
    store_camera(0, 1, 2, 0, 0); // may switch ANR on
    store_camera(1, 1, 2, 3, 0); // on a PoE port
    store_camera(2, 1, 0, 0, 0); // another protocol
    store_camera(3, 0, 2, 0, 0); // not in use
    store_camera(4, 1, 0, 5, 1); // ANR on where it could not be switched on
    {
        // The reply reports one channel with a nonzero result, which still answers resp 0, as the
        // next test shows.
        CoreSim sim(root(), answer_script(2285, anr_reply(1, 1, {5})));
        ASSERT_TRUE(sim.ready());
        // Channel 0 twice and 64 (no channel): each channel is listed once.
        ProcResult r = post("/6045", settings_body("[0, 1, 2, 3, 0, 64]", 6, 1));
        EXPECT_EQ(r.out, std::string(JSON_HEADER) + R"({"resp":0})");
        auto log = sent(sim, 3);
        // The messages are 1310, listing the channels whose record stream changes, then log record
        // 3485 with param_type 906, then the ANR request 2285.
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1310, 3485, 2285}));
        ASSERT_EQ(log[0].payload.size(), sizeof(channel_list_msg));
        // Channel 0's duplicate and channel 64 are gone, and each of 0 to 3 moves to stream 1.
        EXPECT_EQ(listed(payload_as<channel_list_msg>(log[0])), (std::vector<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(payload_as<op_log_record>(log[1]).param_type, 906);
        ASSERT_EQ(log[2].payload.size(), sizeof(anr_request));
        anr_request asked = payload_as<anr_request>(log[2]);
        // Of the four, only camera 0 passes the gate for switching ANR on: it is enabled, uses
        // protocol 2 and has no PoE port.
        EXPECT_EQ(listed(asked.list), (std::vector<int32_t>{0}));
        EXPECT_EQ(asked.cam_anr, 1);
    }
    // The store follows the request. Only camera 0 gets ANR on, all four named cameras take stream
    // 1, and camera 4, which was not named, keeps stream 0.
    EXPECT_EQ(stored_camera(0).cameraAnr, 1);
    for (int c : {1, 2, 3})
        EXPECT_EQ(stored_camera(c).cameraAnr, 0) << c;
    for (int c : {0, 1, 2, 3})
        EXPECT_EQ(stored_camera(c).recordStream, 1) << c;
    EXPECT_EQ(stored_camera(4).recordStream, 0);
    EXPECT_EQ(stored_camera(0).camProtocol, 2); // the rest of the camera is kept
    record_settings rec;
    read_record(PATH_CONFIG_DB, 3, &rec);
    EXPECT_EQ(rec.prev_record_duration, 10);
    EXPECT_EQ(rec.post_record_on, 0);
    EXPECT_EQ(rec.audio_enable, 1);
    EXPECT_EQ(rec.record_exp_date, 7);
    read_record(PATH_CONFIG_DB, 4, &rec);
    EXPECT_EQ(rec.post_record_on, 1); // not named: factory values

    // The 6044 answer joins channel 0's record settings with fields of its camera record.
    EXPECT_EQ(plain(json_answer(get("/6044", "0")).get()),
              R"({"id":0,"prevRecordOn":1,"prevRecordDuration":10,"postRecordOn":0,"postRecordDuration":20,)"
              R"("audioEnable":1,"recordStreamType":1,"recordExpDate":7,"cameraAnr":1,"camEnable":1,)"
              R"("camProtocol":2,"poeChannel":0})");

    // Switching off needs no check: any camera whose ANR is on.
    CoreSim sim(root(), answer_script(2285, anr_reply(0, 2, {1, 1})));
    ASSERT_TRUE(sim.ready());
    // This body names 0, 1 and 4. The ANR request lists 0 and 4, the two with ANR on. 1310 lists
    // only 4, the one camera whose stream was not yet 1.
    EXPECT_EQ(post("/6045", settings_body("[0, 1, 4]", 3, 0)).out, std::string(JSON_HEADER) + R"({"resp":0})");
    auto log = sent(sim, 3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(listed(payload_as<anr_request>(log[2]).list), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(listed(payload_as<channel_list_msg>(log[0])), (std::vector<int32_t>{4}));
    EXPECT_EQ(stored_camera(0).cameraAnr, 0);
    EXPECT_EQ(stored_camera(4).cameraAnr, 0);
}

TEST_F(RecordingTest, RecordSettingsAnswerFollowsTheAnrResult)
{
    // A result list whose only failure is in the last of the 64 slots.
    std::vector<int32_t> last_fails(64, 0);
    last_fails[63] = 1;
    // A failure among two or more counted channels answers resp -1, but one failed channel out of
    // one answers 0. Switching off answers 0 whatever the results. A count of 100000 is cut to the
    // 64 slots, so the failure in slot 63 is seen. A failure in slot 2 with count 2 is not seen.
    struct Case {
        const char *what;
        std::string frames;
        std::string want;
    } cases[] = {
        {"one channel, failed", anr_reply(1, 1, {5}), R"({"resp":0})"},
        {"two channels, one failed", anr_reply(1, 2, {0, 3}), R"({"resp":-1})"},
        {"two channels, both done", anr_reply(1, 2, {0, 0}), R"({"resp":0})"},
        {"switched off", anr_reply(0, 2, {1, 1}), R"({"resp":0})"},
        {"count past the results", anr_reply(1, 100000, last_fails), R"({"resp":-1})"},
        {"failure past the count", anr_reply(1, 2, {0, 0, 9}), R"({"resp":0})"},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(2285, c.frames));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6045", settings_body("[1]", 1, 1)).out, std::string(JSON_HEADER) + c.want) << c.what;
    }
    // No reply at all, and a 4-byte reply too short for an ANR result, both give the JSON error
    // answer.
    for (std::string frames : {std::string(), reply_frame(7285, int32_t{1})}) {
        CoreSim sim(root(), answer_script(2285, frames));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6045", settings_body("[1]", 1, 1)).out, JSON_CGI_ERROR) << frames;
    }
}

TEST_F(RecordingTest, RecordSettingsRefusalsAndChannels)
{
    // Each body is refused with no output. They are: record stream 3 or -1 in an otherwise full
    // body, bodies lacking fields the full one has, and a JSON list instead of an object.
    const std::string refused[] = {
        settings_body("[1]", 1, 1, 3),
        settings_body("[1]", 1, 1, -1),
        R"({"chnid": [1], "camAnr": 0, "prevRecordOn": 1, "prevRecordDuration": 1, "postRecordOn": 1,)"
        R"( "postRecordDuration": 1, "audioEnable": 1, "recordStreamType": 0})",
        R"({"cnt": 1, "chnid": [1], "camAnr": 0, "prevRecordOn": 2, "prevRecordDuration": 1, "postRecordOn": 1,)"
        R"( "postRecordDuration": 1, "audioEnable": 1, "recordStreamType": 0})",
        R"({"cnt": 1, "chnid": [1], "camAnr": 0, "prevRecordOn": 1, "prevRecordDuration": -1, "postRecordOn": 1,)"
        R"( "postRecordDuration": 1, "audioEnable": 1, "recordStreamType": 0})",
        R"({"cnt": 1, "chnid": [1], "camAnr": 0, "prevRecordOn": 1, "prevRecordDuration": 1, "postRecordOn": 1,)"
        R"( "audioEnable": 1, "recordStreamType": 0})",
        R"({"cnt": 1, "camAnr": 0, "prevRecordOn": 1, "prevRecordDuration": 1, "postRecordOn": 1,)"
        R"( "postRecordDuration": 1, "audioEnable": 1, "recordStreamType": 0})",
        "[]",
    };
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        for (const std::string &body : refused)
            EXPECT_EQ(post("/6045", body).out, "") << body;
        // 6044 refuses an empty query, channels outside 0 to 63, and a query that is not a number.
        for (const char *query : {"", "64", "-1", "x"})
            EXPECT_EQ(get("/6044", query).out, "") << query;
        EXPECT_TRUE(sim.messages().empty());
    }
    CoreSim sim(root(), answer_script(2285, anr_reply(0, 0, {})));
    ASSERT_TRUE(sim.ready());
    // chnid 64 is skipped, so channel 2 alone is saved, listed and sent. Channel 1 was not named
    // and keeps its factory prevRecordDuration of 5.
    post("/6045", settings_body("[64, 2]", 2, 0));
    auto log = sent(sim, 3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(listed(payload_as<channel_list_msg>(log[0])), (std::vector<int32_t>{2}));
    record_settings rec;
    read_record(PATH_CONFIG_DB, 2, &rec);
    EXPECT_EQ(rec.prev_record_duration, 10);
    read_record(PATH_CONFIG_DB, 1, &rec);
    EXPECT_EQ(rec.prev_record_duration, 5);
}

TEST_F(RecordingTest, AnrSupportAndStreamList)
{
    {
        // The reply carries channel 5 with support 1, and the answer passes these on as chnid and
        // support.
        CoreSim sim(root(), answer_script(2286, reply_frame(7286, anr_support{5, 1})));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(get("/6046", "5").out, std::string(JSON_HEADER) + R"({"chnid":5,"support":1})");
        auto log = sim.messages();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].id, 2286u);
        // The 2286 request carries only the channel, as a 4-byte payload.
        ASSERT_EQ(log[0].payload.size(), 4u);
        EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 5);
        // Channel 64 is refused before any message is sent, so the log still holds one.
        EXPECT_EQ(get("/6046", "64").out, "");
        EXPECT_EQ(sim.messages().size(), 1u);
    }
    // Each primary holds its channel number and each secondary holds 100 plus it. So the last
    // listed secondary shows how many entries were read.
    stream_list full{};
    for (int c = 0; c < 64; ++c) {
        full.primary[c] = c;
        full.secondary[c] = 100 + c;
    }
    full.count = 2;
    stream_list lying = full;
    lying.count = 1000;
    // size is the expected entry count, or 0 for the JSON error. A count of 1000 is cut to the 64
    // array slots. A frame cut to 512 bytes, or no reply at all, gives the error.
    struct Case {
        const char *what;
        std::string frames;
        size_t size;
    } cases[] = {
        {"two", reply_frame(8218, full), 2},
        {"count past the arrays", reply_frame(8218, lying), 64},
        {"short", reply_frame(8218, full, 512), 0},
        {"none", "", 0},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(3218, c.frames));
        ASSERT_TRUE(sim.ready());
        ProcResult r = get("/6047", "");
        if (c.size == 0) {
            EXPECT_EQ(r.out, JSON_CGI_ERROR) << c.what;
            continue;
        }
        json_ptr answer = json_answer(r);
        EXPECT_EQ(json_object_get_int(json_object_object_get(answer.get(), "size")), static_cast<int>(c.size));
        json_object *secondary = json_object_object_get(answer.get(), "secondary");
        ASSERT_EQ(json_object_array_length(secondary), c.size) << c.what;
        // With size 64, the last secondary is 100 + 63 = 163.
        EXPECT_EQ(json_object_get_int(json_object_array_get_idx(secondary, c.size - 1)),
                  100 + static_cast<int>(c.size) - 1);
        EXPECT_EQ(json_object_array_length(json_object_object_get(answer.get(), "primary")), c.size);
        // The 3218 request carries no payload.
        EXPECT_EQ(sim.messages().at(0).length, 0u);
    }
}

TEST_F(RecordingTest, RecordCalendarAsksForTheMonthOfTheChannel)
{
    calendar_reply reply{};
    reply.channel = 5;
    reply.days[0] = 1;
    reply.days[9] = 7;
    reply.days[30] = -1;
    CoreSim sim(root(), answer_script(3493, reply_frame(8493, reply)));
    ASSERT_TRUE(sim.ready());
    ProcResult r = post("/2013", R"({"time": "2024-02-10 12:00:00", "chnid": 5, "streamType": 1})");
    // Days 0, 9 and 30 held 1, 7 and -1. Each nonzero day reads back as 1 and every other day as
    // 0, 31 entries in all.
    EXPECT_EQ(plain(json_answer(r).get()), "[1,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1]");
    auto log = sim.messages();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].payload.size(), sizeof(calendar_request));
    calendar_request asked = payload_as<calendar_request>(log[0]);
    // streamType 1 asks for the sub stream, and the year and month come from the time text.
    EXPECT_EQ(asked.sub_stream, 1);
    EXPECT_EQ(asked.year, 2024);
    EXPECT_EQ(asked.month, 2);
    // The channel mask is 64 characters of '0' with a single '1' at the channel's index.
    EXPECT_EQ(std::string(asked.channel_mask, 64), std::string(5, '0') + "1" + std::string(58, '0'));
    EXPECT_EQ(asked.reserved, 0);

    // streamType 2 and 0 both ask with sub_stream 0.
    for (const char *other : {R"({"time": "2023-12-31 23:59:59", "chnid": 63, "streamType": 2})",
                              R"({"time": "2023-12-31 23:59:59", "chnid": 0, "streamType": 0})"}) {
        post("/2013", other);
        calendar_request next = payload_as<calendar_request>(sim.messages().back());
        EXPECT_EQ(next.sub_stream, 0);
        EXPECT_EQ(next.year, 2023);
        EXPECT_EQ(next.month, 12);
    }
    // This checks the raw payload: for chnid 0, byte 12 holds the mask's '1'. The chnid 63 request
    // set the mask's last character.
    EXPECT_EQ(sim.messages().back().payload[12], '1');
    EXPECT_EQ(payload_as<calendar_request>(sim.messages()[1]).channel_mask[63], '1');
}

TEST_F(RecordingTest, RecordCalendarRefusesBadChannelsAndTimes)
{
    // Refused: channels 64, -1 and INT_MAX, a date with no time, words, a number instead of text,
    // month 13, each missing field, and text that is not JSON.
    const char *bodies[] = {
        R"({"time": "2024-02-10 12:00:00", "chnid": 64, "streamType": 0})",
        R"({"time": "2024-02-10 12:00:00", "chnid": -1, "streamType": 0})",
        R"({"time": "2024-02-10 12:00:00", "chnid": 2147483647, "streamType": 0})",
        R"({"time": "2024-02-10", "chnid": 1, "streamType": 0})",
        R"({"time": "yesterday", "chnid": 1, "streamType": 0})",
        R"({"time": 2024, "chnid": 1, "streamType": 0})",
        R"({"time": "2024-13-01 00:00:00", "chnid": 1, "streamType": 0})",
        R"({"chnid": 1, "streamType": 0})",
        R"({"time": "2024-02-10 12:00:00", "streamType": 0})",
        R"({"time": "2024-02-10 12:00:00", "chnid": 1})",
        "garbage",
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const char *body : bodies) {
        ProcResult r = post("/2013", body);
        EXPECT_EQ(r.status, 0) << body;
        EXPECT_EQ(r.out, "") << body;
    }
    // None of the refusals reached coresim.
    EXPECT_TRUE(sim.messages().empty());
    // A good request without an answer.
    EXPECT_EQ(post("/2013", R"({"time": "2024-02-10 12:00:00", "chnid": 1, "streamType": 0})").out, JSON_CGI_ERROR);
}

// The demo's recorder answers the recording questions from the store.
TEST_F(RecordingTest, RecorderModeAnswers)
{
    // Camera 6 gets the fields that passed the ANR gate above. Camera 7 keeps its factory values,
    // and support is answered 1 for 6 and 0 for 7.
    store_camera(6, 1, 2, 0, 0);
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    // A month in the past: its recorded days are summed, and more than 20 must be set.
    json_ptr past = json_answer(post("/2013", R"({"time": "2020-02-10 12:00:00", "chnid": 3, "streamType": 0})"));
    ASSERT_EQ(json_object_array_length(past.get()), 31u);
    int recorded = 0;
    for (size_t d = 0; d < 31; ++d)
        recorded += json_object_get_int(json_object_array_get_idx(past.get(), d));
    EXPECT_GT(recorded, 20);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(past.get(), 29)), 0); // February 2020 has 29 days
    // A month far in the future has no recording on any of its 31 days.
    EXPECT_EQ(plain(json_answer(post("/2013", R"({"time": "2999-01-10 12:00:00", "chnid": 3, "streamType": 0})"))
                        .get()),
              "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]");

    EXPECT_EQ(get("/6046", "6").out, std::string(JSON_HEADER) + R"({"chnid":6,"support":1})");
    EXPECT_EQ(get("/6046", "7").out, std::string(JSON_HEADER) + R"({"chnid":7,"support":0})");
    json_ptr streams = json_answer(get("/6047", ""));
    // The recorder lists 32 streams, with primary stream 1 for channel 6.
    EXPECT_EQ(json_object_get_int(json_object_object_get(streams.get(), "size")), 32);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(json_object_object_get(streams.get(), "primary"), 6)), 1);
    EXPECT_EQ(plain(json_answer(post("/6045", settings_body("[6]", 1, 1))).get()), R"({"resp":0})");
}
