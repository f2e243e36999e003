// The recorder's alarm inputs in the events module: single schedules
// ("/6128", "/6129", "/6168", "/6169", "/6170") and the changes applied to
// many inputs ("/6125", "/6126", "/6127", "/6167").  The recorder has 16
// inputs; list entries 16 to 63 name none and leave no trace.
#include "events_test.h"

#include "oplog.h"
#include "records/alarm_in.h"
#include "wire/alarms.h"

using namespace testing_nvr;

namespace {

// SCHEDULE gives only day 2 a span: week_with(2, span) builds "[[],[],[[\"08:00\", \"09:00\",
// 4]]]", where two empty days come before the one holding the span.
const std::string SCHEDULE = week_with(2, R"(["08:00", "09:00", 4])");
// SPAN is how first_span prints that span, and EMPTY_SPAN is how it prints a span that was never
// set.
const std::string SPAN = R"({"startTime":"08:00","endTime":"09:00","actionType":4})";
const std::string EMPTY_SPAN = R"({"startTime":"","endTime":"","actionType":0})";

// The three inputs of every batch: 5 and 2, and 40, which the recorder lacks.
const std::string LIST = R"("cnt": 3, "chnid": [5, 2, 40])";
// There is one bit for each listed input the recorder has: (1 << 5) | (1 << 2) = 36. Input 40 gets
// no bit.
constexpr uint32_t LISTED = (1u << 5) | (1u << 2);

// SCHEDULE as stored.
weekly_schedule stored_schedule()
{
    // The zero start leaves every other day and span empty, matching what a post of SCHEDULE
    // stores.
    weekly_schedule s{};
    copy_text(s.days[2].spans[0].start_time, "08:00");
    copy_text(s.days[2].spans[0].end_time, "09:00");
    s.days[2].spans[0].action_type = 4;
    return s;
}

// Gives every input's record as one byte string, or "" when the store returns fewer than
// MAX_ALARM_INS records, so a size check shows whether rows went missing.
std::string records()
{
    alarm_in_record inputs[MAX_ALARM_INS];
    int count = 0;
    read_alarm_ins(PATH_CONFIG_DB, inputs, MAX_ALARM_INS, &count);
    return count == MAX_ALARM_INS ? std::string(reinterpret_cast<const char *>(inputs), sizeof inputs) : "";
}

alarm_in_record input(int i)
{
    alarm_in_record r;
    read_alarm_in(PATH_CONFIG_DB, i, &r);
    return r;
}

// Reads one input's schedule of the given kind and prints the first span of a day. The default day
// 2 is the day where SCHEDULE puts its span.
std::string span_of(const RecordKind &kind, int input, int day = 2)
{
    weekly_schedule schedule;
    store_read(PATH_CONFIG_DB, kind, input, &schedule);
    return first_span(schedule, day);
}

// Posts under a simulated core daemon that answers nothing and returns the first `expected`
// messages the request sent. It also checks that no extra message follows.
std::vector<LoggedMessage> post_logged(const std::string &path, const std::string &body, size_t expected,
                                       std::string *answer = nullptr)
{
    // The simulator is started before the post so it receives what the request sends. It ends when
    // this helper returns.
    CoreSim sim(EventsTest::root(), "{}");
    EXPECT_TRUE(sim.ready());
    const std::string out = EventsTest::post(path, body).out;
    if (answer)
        *answer = out;
    std::vector<LoggedMessage> log = sent(sim, expected);
    // Waiting for one message more than expected and getting exactly `expected` shows that nothing
    // extra arrived within the wait.
    EXPECT_EQ(sim.wait_messages(expected + 1, 200).size(), expected) << path;
    return log;
}

// Every input's record but those of mask, as bytes.
std::string others(uint32_t mask)
{
    // Bytes of each input whose bit in mask is clear. With LISTED this is every input except 2 and
    // 5.
    std::string bytes;
    for (int i = 0; i < MAX_ALARM_INS; ++i)
        if (!((mask >> i) & 1u))
            bytes += bytes_of(input(i));
    return bytes;
}

} // namespace

TEST_F(EventsTest, AlarmInputBatchesServeTheListedInputsOnly)
{
    // ids are the message ids expected in send order. schedule is the kind each page writes for
    // the listed inputs.
    struct Case {
        const char *path;
        std::string body;
        const RecordKind &schedule;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"/6125", R"({"enable": 1, "interval": 30, "schedule": )" + SCHEDULE + ", " + LIST + "}",
         alarmin_audible_schedule_kind, {1415}},
        {"/6126", R"({"enable": 1, "interval": 30, "triSnapshot": "01", "schedule": )" + SCHEDULE + ", " + LIST + "}",
         alarmin_email_schedule_kind, {1415}},
        {"/6127", R"({"camId": 0, "type": 1, "triAlarms": 6, )" + LIST + "}", alarmin_effective_schedule_kind,
         {1415, 3509}},
        {"/6167", R"({"camId": 0, "schedule": )" + SCHEDULE + ", " + LIST + "}", alarmin_ptz_schedule_kind, {1415}},
    };
    for (const Case &c : cases) {
        SetUp(); // a fresh store per case
        const weekly_schedule source = stored_schedule();
        // The schedule of input 0 is the one "/6127" copies to the listed inputs, so inputs 5 and
        // 2 then expect SPAN in the effective kind. The other pages carry their schedule in the
        // body.
        write_alarmin_effective_schedule(PATH_CONFIG_DB, 0, &source); // the source of "/6127"
        // Taken before the post and compared after it, to show that no unlisted input changed.
        const std::string untouched = others(LISTED);

        std::string answer;
        auto log = post_logged(c.path, c.body, c.ids.size(), &answer);
        EXPECT_EQ(answer, TEXT_OK) << c.path;
        // This is an ASSERT because log[0] and log[1] are indexed below.
        ASSERT_EQ(ids_of(log), c.ids) << c.path;
        // The first message carries the mask of listed inputs: bits 2 and 5, with nothing for 40.
        EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg(LISTED))) << c.path;
        // Only "/6127" sends a second message. Its op log batch repeats the same mask as its
        // channels.
        if (log.size() > 1) {
            const op_log_batch batch = payload_as<op_log_batch>(log[1]);
            EXPECT_EQ(batch.record.sub_type, 204);
            EXPECT_EQ(batch.record.param_type, 909);
            EXPECT_EQ(batch.record.channel, 0);
            EXPECT_EQ(bytes_of(batch.channels), bytes_of(mask_msg(LISTED)));
        }
        for (int i : {5, 2})
            EXPECT_EQ(span_of(c.schedule, i), SPAN) << c.path << " input " << i;
        // Inputs 1 and 3 sit beside the listed ones and must keep an empty schedule.
        for (int i : {1, 3})
            EXPECT_EQ(span_of(c.schedule, i), EMPTY_SPAN) << c.path << " input " << i;
        EXPECT_EQ(others(LISTED), untouched) << c.path;
        // The store still holds exactly MAX_ALARM_INS records, so the absent input 40 added no
        // row. records() would be "" otherwise.
        EXPECT_EQ(records().size(), sizeof(alarm_in_record) * MAX_ALARM_INS) << c.path;
    }
}

TEST_F(EventsTest, AlarmInputBatchesSetTheirFields)
{
    // "/6125": enable and interval, only where they differ.
    alarm_in_record r = input(2);
    // Input 2 already holds the posted values, so its bytes must come out identical. Input 5 shows
    // the change.
    r.enable = 1;
    r.interval = 30;
    write_alarm_in(PATH_CONFIG_DB, &r);
    post_logged("/6125", R"({"enable": 1, "interval": 30, )" + LIST + "}", 1);
    EXPECT_EQ(input(5).enable, 1);
    EXPECT_EQ(input(5).interval, 30);
    EXPECT_EQ(bytes_of(input(2)), bytes_of(r));

    // "/6126": the e-mail switch is the e-mail interval mode; the snapshot
    // channels keep 64 characters.
    post_logged("/6126", R"({"enable": 1, "interval": 45, "triSnapshot": ")" + std::string(70, '1') + R"(", )" + LIST +
                             "}",
                1);
    // The body's enable lands in email_interval_mode and its interval 45 in email_interval. The
    // 70-character triSnapshot comes back cut to 64.
    for (int i : {5, 2}) {
        EXPECT_EQ(input(i).email_interval_mode, 1);
        EXPECT_EQ(input(i).email_interval, 45);
        EXPECT_EQ(std::string(input(i).tri_snapshot), std::string(64, '1'));
    }
    EXPECT_EQ(input(5).enable, 1); // the alarm switch stays

    // "/6127": type 0 takes the trigger channels and their mask, any other
    // type the alarm outputs; the source is served when listed.
    post_logged("/6127", R"({"camId": 5, "type": 0, "triChannels": "0101", "triAlarms": 9, )" + LIST + "}", 2);
    // In "0101", a '1' at position i sets bit i: bits 1 and 3 give a mask of 10. tri_alarms stays
    // 0 under type 0 although the body carries 9.
    for (int i : {5, 2}) {
        EXPECT_EQ(std::string(input(i).tri_channels), "0101");
        EXPECT_EQ(input(i).tri_channels_mask, (1u << 1) | (1u << 3));
        EXPECT_EQ(input(i).tri_alarms, 0);
    }
    // Type 2 stores triAlarms 9 and leaves the "0101" of the previous post in place, even though
    // this body carries "1".
    post_logged("/6127", R"({"camId": 5, "type": 2, "triChannels": "1", "triAlarms": 9, )" + LIST + "}", 2);
    EXPECT_EQ(input(2).tri_alarms, 9);
    EXPECT_EQ(std::string(input(2).tri_channels), "0101");
}

TEST_F(EventsTest, PtzScheduleBatchCopiesTheSourcesLinkage)
{
    // These are two linkage entries of input 4, the source input of the posts below.
    const ptz_linkage entries[] = {{4, 9, 0, PTZ_ACTION_PRESET, 6, 0, 0}, {4, 11, 0, PTZ_ACTION_PATTERN, 0, 0, 2}};
    for (const ptz_linkage &e : entries)
        write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_ALARM_IN, &e);
    // Input 3 is a target, and this entry is its own. Afterwards it holds only the two copied
    // entries.
    const ptz_linkage other{3, 12, 0, PTZ_ACTION_PATROL, 0, 1, 0};
    write_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_ALARM_IN, &other);
    // This gives the source a ptz schedule unlike SCHEDULE, with day 0 starting at "01:00", so a
    // rewrite of the source would show.
    weekly_schedule before{};
    copy_text(before.days[0].spans[0].start_time, "01:00");
    write_alarmin_ptz_schedule(PATH_CONFIG_DB, 4, &before);

    // The source's own list and schedule are not rewritten unless listed.
    post_logged("/6167", R"({"camId": 4, "schedule": )" + SCHEDULE + R"(, "cnt": 3, "chnid": [3, 7, 20]})", 1);
    // Targets 3 and 7 each get both source entries with chn_id changed to the target. Input 20 is
    // past the sixteen inputs and is not checked.
    for (int target : {3, 7}) {
        ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
        int count = 0;
        read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_ALARM_IN, target, linkage, &count);
        // This is an ASSERT because both entries are indexed below.
        ASSERT_EQ(count, 2) << target;
        for (int i = 0; i < 2; ++i) {
            ptz_linkage expected = entries[i];
            expected.chn_id = target;
            EXPECT_EQ(bytes_of(linkage[i]), bytes_of(expected)) << target;
        }
        EXPECT_EQ(span_of(alarmin_ptz_schedule_kind, target), SPAN) << target;
    }
    // The source was not listed, so its day-0 span is still the one written above.
    EXPECT_EQ(span_of(alarmin_ptz_schedule_kind, 4, 0), R"({"startTime":"01:00","endTime":"","actionType":0})");
    // When the source lists itself, its schedule becomes SCHEDULE, the mask holds bit 4 only, and
    // its two linkage entries stay.
    auto log = post_logged("/6167", R"({"camId": 4, "schedule": )" + SCHEDULE + R"(, "cnt": 1, "chnid": [4]})", 1);
    EXPECT_EQ(bytes_of(log[0]), bytes_of(mask_msg(1u << 4)));
    EXPECT_EQ(span_of(alarmin_ptz_schedule_kind, 4), SPAN);
    ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
    int count = 0;
    read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_ALARM_IN, 4, linkage, &count);
    EXPECT_EQ(count, 2);
}

TEST_F(EventsTest, AlarmInputSingleSchedules)
{
    // "/6170" stores one input's effective schedule and sends one message carrying that input's
    // channel id: 15, the last of the sixteen inputs.
    auto log = post_logged("/6170", R"({"camId": 15, "schedule": )" + SCHEDULE + "}", 1);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1404}));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(channel_id_msg{15}));
    EXPECT_EQ(span_of(alarmin_effective_schedule_kind, 15), SPAN);

    // This gives input 1 an audible schedule for the "/6129" reads below.
    const weekly_schedule audible = stored_schedule();
    write_alarmin_audible_schedule(PATH_CONFIG_DB, 1, &audible);
    // An empty span marks a refused query, for which the page prints nothing. Query 40, past the
    // inputs, still prints an empty schedule.
    struct Case {
        const char *path;
        const char *query;
        std::string span; // "": nothing printed
    } cases[] = {
        {"/6169", "15", SPAN},        {"/6169", "14", EMPTY_SPAN}, {"/6129", "1", SPAN},
        {"/6129", "40", EMPTY_SPAN},  {"/6129", "64", ""},         {"/6128", "70", EMPTY_SPAN},
        {"/6168", "1", EMPTY_SPAN},   {"/6168", "-1", ""},         {"/6169", "x", ""},
    };
    for (const Case &c : cases) {
        // The query string is the input number.
        const ProcResult r = get(c.path, c.query);
        if (c.span.empty()) {
            EXPECT_EQ(r.out, "") << c.path << " " << c.query;
            continue;
        }
        // The answer is an array of days, and the first span of day 2 is compared.
        json_ptr days = json_answer(r);
        EXPECT_EQ(plain(json_object_array_get_idx(json_object_array_get_idx(days.get(), 2), 0)), c.span)
            << c.path << " " << c.query;
    }
}

TEST_F(EventsTest, AlarmInputPagesRefuseMissingSources)
{
    // A snapshot of every input record plus input 2's ptz schedule. Nothing refused below may
    // change it.
    const std::string before = records() + span_of(alarmin_ptz_schedule_kind, 2);
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string list = R"("schedule": )" + SCHEDULE + R"(, "cnt": 1, "chnid": [2])";
    // Source 16, one past the last input, and source -1 are refused with TEXT_CGI_ERROR even
    // though the listed target 2 exists.
    for (const char *path : {"/6127", "/6167", "/6170"})
        for (const char *source : {"16", "-1"})
            EXPECT_EQ(post(path, std::string(R"({"camId": )") + source + ", " + list + "}").out, TEXT_CGI_ERROR)
                << path << " " << source;
    // A body that is not JSON gets no output at all.
    for (const char *path : {"/6125", "/6126", "/6127", "/6167", "/6170"})
        EXPECT_EQ(post(path, "x").out, "") << path;
    // None of the refused posts sent a message to the daemon.
    EXPECT_TRUE(sim.wait_messages(1, 300).empty());
    EXPECT_EQ(records() + span_of(alarmin_ptz_schedule_kind, 2), before);
}
