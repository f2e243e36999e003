// Holidays, record schedules and record modes through the built nvrcgi.
#include "module_test.h"

#include "oplog.h"
#include "params.h"
#include "records/holiday.h"
#include "records/record.h"
#include "wire/recording.h"

using namespace testing_nvr;

using RecordingTest = ModuleTest;

namespace {

// Decodes an operation-log message. It must carry id 3485 and exactly one op_log_record. The
// checks are non-fatal, so a short payload still returns a record, zero-filled past its end by
// payload_as.
op_log_record log_record(const LoggedMessage &m)
{
    EXPECT_EQ(m.id, 3485u);
    EXPECT_EQ(m.payload.size(), sizeof(op_log_record));
    return payload_as<op_log_record>(m);
}

// Checks a channel mask message of 8 bytes, read as low and high words. Low holds channels 0 to 31
// and high holds channels 32 to 63. For example, channels 3 and 40 give low 1<<3 = 8 and high
// 1<<(40-32) = 256. A failed ASSERT leaves only this helper, not the calling test.
void expect_mask(const LoggedMessage &m, uint32_t id, uint32_t low, uint32_t high)
{
    EXPECT_EQ(m.id, id);
    ASSERT_EQ(m.payload.size(), 8u) << id;
    channel_mask_msg mask = payload_as<channel_mask_msg>(m);
    EXPECT_EQ(mask.low, low) << id;
    EXPECT_EQ(mask.high, high) << id;
}

// Builds a JSON list of count plans. Each is a 00:00 to 00:00 plan with action 0, except the last,
// which is the given text. So plans_text(3, X) gives [filler, filler, X].
std::string plans_text(int count, const char *last)
{
    std::string plans = "[";
    for (int p = 0; p < count; ++p)
        plans += std::string(p ? "," : "") + (p == count - 1 ? last : R"(["00:00","00:00",0])");
    return plans + "]";
}

} // namespace

TEST_F(RecordingTest, HolidayChangeIsStoredNoticedLoggedAndListed)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // The name is longer than the stored field. It is still accepted, and it reads back cut to its
    // first 255 characters.
    const std::string name(300, 'n');
    ProcResult r = post("/6031", R"({"id": 3, "enable": 1, "type": 2, "name": ")" + name +
                                     R"(", "startYear": 2024, "startMon": 12, "startMDay": 24, "endWDay": 6})");
    EXPECT_EQ(r.out, std::string(TEXT_HEADER) + "OK");
    auto log = sent(sim, 2);
    // The notice 1401 carries no payload. The log record follows it, and its channel is the
    // holiday id plus one: id 3 gives channel 4.
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1401, 3485}));
    EXPECT_EQ(log[0].length, 0u);
    op_log_record rec = log_record(log[1]);
    EXPECT_EQ(rec.sub_type, 204);
    EXPECT_EQ(rec.param_type, 920);
    EXPECT_EQ(rec.channel, 4);

    json_ptr list = json_answer(get("/6030", ""));
    json_object *holidays = json_object_object_get(list.get(), "holidays");
    // The list holds 32 slots here, each at the index of its id, so slot 31 is listed though it
    // was never saved. Fields absent from the body, such as endYear or startMWeek, read back as 0.
    ASSERT_EQ(json_object_array_length(holidays), 32u);
    EXPECT_EQ(plain(json_object_array_get_idx(holidays, 3)),
              R"({"id":3,"enable":1,"name":")" + name.substr(0, 255) +
                  R"(","type":2,"startYear":2024,"startMon":12,"startMDay":24,"startMWeek":0,"startWDay":0,)"
                  R"("endYear":0,"endMon":0,"endMDay":0,"endMWeek":0,"endWDay":6})");
    EXPECT_EQ(json_object_get_int(json_object_object_get(json_object_array_get_idx(holidays, 31), "id")), 31);
}

TEST_F(RecordingTest, HolidayChangeRefusals)
{
    // Each body is refused: ids 32 and -1, enable 2, type -1, a missing id, enable or type, and
    // text that is not JSON.
    const char *bodies[] = {
        R"({"id": 32, "enable": 1, "type": 0})", R"({"id": -1, "enable": 1, "type": 0})",
        R"({"id": 5, "enable": 2, "type": 0})",  R"({"id": 5, "enable": 1, "type": -1})",
        R"({"enable": 1, "type": 0})",           R"({"id": 5, "type": 0})",
        R"({"id": 5, "enable": 1})",             "not json",
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const char *body : bodies) {
        ProcResult r = post("/6031", body);
        // A refusal exits with status 0 and writes nothing, not even a header.
        EXPECT_EQ(r.status, 0) << body;
        EXPECT_EQ(r.out, "") << body;
    }
    // No refusal reaches coresim, and holiday 5, named by most of the bodies, is still disabled in
    // the store.
    EXPECT_TRUE(sim.messages().empty());
    holiday_record h;
    ASSERT_EQ(read_holiday(PATH_CONFIG_DB, 5, &h), 0);
    EXPECT_EQ(h.enable, 0);
}

TEST_F(RecordingTest, RecordScheduleRoundTripToAChannelSet)
{
    // Day 0 whole day; day 1 not (its action type is dropped) with a plan at
    // the last of its 48 places; day 2 brings more plans than a day holds.
    const std::string body =
        R"({"cnt": 2, "chnid": [3, 40], "recordplanmode": 1, "schedule": [)"
        R"({"wholedayEnable": 1, "wholedayActionType": 2, "plans": [["00:00", "12:00", 1]]},)"
        R"({"wholedayEnable": 0, "wholedayActionType": 5, "plans": )" +
        plans_text(48, R"(["23:00","23:59",3])") + "}," + R"({"wholedayEnable": 0, "plans": )" +
        plans_text(50, R"(["01:00","02:00",4])") + "}]}";
    {
        // The block ends this coresim before the reads below, and a fresh one is started for the
        // second save.
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6041", body).out, std::string(TEXT_HEADER) + "OK");
        auto log = sent(sim, 3);
        // One save sends three messages in order: the 1413 mask, the 1411 schedule mask, then the
        // log record. The second save below shows that 1413 names only the channels whose record
        // mode changes.
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1413, 1411, 3485}));
        expect_mask(log[0], 1413, 8, 256);
        expect_mask(log[1], 1411, 8, 256);
        op_log_record rec = log_record(log[2]);
        EXPECT_EQ(rec.param_type, 907);
        // The log record's channel is the last channel read from chnid plus one, so 40 gives 41.
        EXPECT_EQ(rec.channel, 41);
    }
    for (const char *channel : {"3", "40"}) {
        json_ptr answer = json_answer(get("/6040", channel));
        ASSERT_TRUE(answer) << channel;
        EXPECT_EQ(json_object_get_int(json_object_object_get(answer.get(), "id")), std::atoi(channel));
        json_object *days = json_object_object_get(answer.get(), "schedule");
        // Eight day entries are read back, though the body brought three.
        ASSERT_EQ(json_object_array_length(days), 8u);
        json_object *day0 = json_object_array_get_idx(days, 0), *day1 = json_object_array_get_idx(days, 1);
        json_object *plans0 = json_object_object_get(day0, "plans"), *plans1 = json_object_object_get(day1, "plans");
        ASSERT_EQ(json_object_array_length(plans1), 48u);
        EXPECT_EQ(plain(json_object_object_get(day0, "wholedayEnable")), "1");
        EXPECT_EQ(plain(json_object_object_get(day0, "wholedayActionType")), "2");
        EXPECT_EQ(plain(json_object_array_get_idx(plans0, 0)),
                  R"({"startTime":"00:00","endTime":"12:00","actionType":1})");
        // Day 1 was not whole-day, so its action type 5 reads back as 0.
        EXPECT_EQ(plain(json_object_object_get(day1, "wholedayActionType")), "0");
        EXPECT_EQ(plain(json_object_array_get_idx(plans1, 47)),
                  R"({"startTime":"23:00","endTime":"23:59","actionType":3})");
        // Day 2 brought 50 plans, with its own plan at index 49. Only 48 are kept, so index 47 is
        // still a filler and the 49th and 50th plans are dropped.
        EXPECT_EQ(plain(json_object_array_get_idx(json_object_object_get(json_object_array_get_idx(days, 2), "plans"),
                                                  47)),
                  R"({"startTime":"00:00","endTime":"00:00","actionType":0})");
    }
    // Channel 4 was not named, so its schedule keeps the store's empty start and end times.
    json_ptr untouched = json_answer(get("/6040", "4"));
    EXPECT_EQ(plain(json_object_array_get_idx(
                  json_object_object_get(json_object_array_get_idx(json_object_object_get(untouched.get(), "schedule"), 0),
                                         "plans"),
                  0)),
              R"({"startTime":"","endTime":"","actionType":0})");
    record_settings rec;
    read_record(PATH_CONFIG_DB, 3, &rec);
    // recordplanmode lands only in the records of the named channels.
    EXPECT_EQ(rec.mode, 1);
    read_record(PATH_CONFIG_DB, 4, &rec);
    EXPECT_EQ(rec.mode, 0);

    // Saved again: the modes already match, only the schedule mask is sent.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    post("/6041", body);
    auto log = sent(sim, 3);
    ASSERT_EQ(log.size(), 3u);
    // Both modes are already 1, so the 1413 mask is empty, while 1411 still names channels 3 and
    // 40.
    expect_mask(log[0], 1413, 0, 0);
    expect_mask(log[1], 1411, 8, 256);
}

TEST_F(RecordingTest, RecordScheduleChannelListsAndRefusals)
{
    // Each body is answered OK with three messages. low and high give the expected 1411 mask, and
    // log_channel gives the log record's channel. A chnid entry outside 0 to 63 is skipped but
    // still counts as the last one read. So [70, 2, -1] gives mask 1<<2 = 4 and log channel -1 + 1
    // = 0. When nothing is read, as with cnt 0 or a chnid that is not a list, the log channel is
    // 1.
    struct Case {
        const char *body;
        uint32_t low, high;
        int32_t log_channel;
    } cases[] = {
        {R"({"cnt": 9, "chnid": [5]})", 1u << 5, 0, 6},        // a count past the array
        {R"({"cnt": 3, "chnid": [70, 2, -1]})", 1u << 2, 0, 0}, // skipped, yet the last entry read names the log
        {R"({"cnt": 0, "chnid": [5]})", 0, 0, 1},
        {R"({"cnt": 2, "chnid": "5"})", 0, 0, 1},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6041", c.body).out, std::string(TEXT_HEADER) + "OK") << c.body;
        auto log = sent(sim, 3);
        ASSERT_EQ(log.size(), 3u) << c.body;
        expect_mask(log[1], 1411, c.low, c.high);
        EXPECT_EQ(log_record(log[2]).channel, c.log_channel) << c.body;
    }
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // Without cnt, and with broken JSON, the save is refused with no output. The same holds for
    // 6040 queries that are empty, outside 0 to 63, not wholly a number, or twenty digits long.
    EXPECT_EQ(post("/6041", R"({"chnid": [1]})").out, "");
    EXPECT_EQ(post("/6041", "{").out, "");
    for (const char *query : {"", "64", "-1", "abc", "3x", "99999999999999999999"})
        EXPECT_EQ(get("/6040", query).out, "") << query;
    // None of these refusals sent a message.
    EXPECT_TRUE(sim.messages().empty());
}

TEST_F(RecordingTest, RecordModesListFollowsMaxCameras)
{
    // max_cameras sets how many records the list holds: 16 here, so the last index is 15.
    set_param_int(PATH_CONFIG_DB, "max_cameras", 16);
    record_settings rec{};
    // Channel 2's mode is changed in the store directly, so the list is seen to read the store.
    read_record(PATH_CONFIG_DB, 2, &rec);
    rec.mode = 2;
    write_record(PATH_CONFIG_DB, &rec);
    json_ptr answer = json_answer(get("/6042", ""));
    json_object *records = json_object_object_get(answer.get(), "records");
    ASSERT_EQ(json_object_array_length(records), 16u);
    EXPECT_EQ(plain(json_object_array_get_idx(records, 2)), R"({"id":2,"mode":2})");
    EXPECT_EQ(plain(json_object_array_get_idx(records, 15)), R"({"id":15,"mode":0})");
}

TEST_F(RecordingTest, RecordModesPositionDecidesAndOneBadElementRefusesAll)
{
    // Builds a body of n identical elements, each naming id 0 with mode 1.
    auto many = [](int n) {
        std::string list = R"({"records": [)";
        for (int k = 0; k < n; ++k)
            list += std::string(k ? "," : "") + R"({"id": 0, "mode": 1})";
        return list + "]}";
    };
    // The first case shows that position, not id, picks the channel: id 5 at position 0 sets
    // channel 0 and leaves channel 5 at 0. A bad element (mode 3, id 64, no mode, or a non-object)
    // gives ERROR. So do more than 64 elements. In each of these cases every record is left as it
    // was, the good first element included.
    struct Case {
        std::string body;
        const char *answer;
        int elements; // notices 1407 0 .. elements - 1 after an "OK"
    } cases[] = {
        {R"({"records": [{"id": 5, "mode": 1}]})", "OK", 1},
        {R"({"records": [{"id": 0, "mode": 1}, {"id": 1, "mode": 3}]})", "ERROR", 0},
        {R"({"records": [{"id": 64, "mode": 1}]})", "ERROR", 0},
        {R"({"records": [{"id": 0}]})", "ERROR", 0},
        {R"({"records": [7]})", "ERROR", 0},
        {many(65), "ERROR", 0}, // more elements than channels
        {many(64), "OK", 64},
    };
    for (const Case &c : cases) {
        // Resets the store before each case, so modes written by an earlier case do not carry
        // over.
        SetUp();
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6043", c.body).out, std::string(TEXT_HEADER) + c.answer) << c.body.substr(0, 60);
        record_settings rec;
        read_record(PATH_CONFIG_DB, 0, &rec);
        EXPECT_EQ(rec.mode, c.elements ? 1 : 0) << c.body.substr(0, 60);
        read_record(PATH_CONFIG_DB, 5, &rec);
        // Channel 5 is set only when 64 elements reach its position.
        EXPECT_EQ(rec.mode, c.elements == 64 ? 1 : 0);
        EXPECT_EQ(rec.prev_record_on, 1); // the rest of the record is kept
        if (c.elements == 0) {
            EXPECT_TRUE(sim.messages().empty());
            continue;
        }
        // An accepted save sends the log record first (param_type 905, channel 0). Then it sends
        // one 1407 per element, carrying the element's position as its channel.
        auto log = sent(sim, static_cast<size_t>(c.elements) + 1);
        ASSERT_EQ(log.size(), static_cast<size_t>(c.elements) + 1);
        op_log_record op = log_record(log[0]);
        EXPECT_EQ(op.param_type, 905);
        EXPECT_EQ(op.channel, 0);
        for (int k = 0; k < c.elements; ++k) {
            EXPECT_EQ(log[static_cast<size_t>(k) + 1].id, 1407u);
            EXPECT_EQ(payload_as<channel_id_msg>(log[static_cast<size_t>(k) + 1]).channel, k);
        }
    }
}
