// The shared JSON forms of schedules, copy sets, camera alarm pairs and
// white-light lists, in process.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "harness.h"
#include "json_read.h"
#include "json_util.h"
#include "paths.h"
#include "schedule_json.h"
#include "text.h"

using namespace testing_nvr;

namespace {

// All tests in this file share the process-wide root, so PATH_CONFIG_DB resolves inside it.
const TempRoot &root()
{
    return process_root();
}

// The EXPECT marks the test as failed when the text does not parse but lets it go on with an empty
// pointer.
json_ptr parse(const std::string &text)
{
    json_ptr value(json_parse_or_null(text.c_str()));
    EXPECT_TRUE(value) << text;
    return value;
}

// The plain form has no spaces or line breaks, so whole objects can be compared with literal
// strings.
std::string text_of(json_object *value)
{
    return json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN);
}

// copy_text writes into the span's fixed-size fields.
void set_span(schedule_span &span, const char *start, const char *end, int32_t action)
{
    copy_text(span.start_time, start);
    copy_text(span.end_time, end);
    span.action_type = action;
}

bool span_is(const schedule_span &span, const char *start, const char *end, int32_t action)
{
    return std::string(span.start_time) == start && std::string(span.end_time) == end && span.action_type == action;
}

bool span_empty(const schedule_span &span)
{
    return span_is(span, "", "", 0);
}

// This is how an unused span is written out in the default form.
constexpr const char EMPTY_SPAN[] = R"({"startTime":"","endTime":"","actionType":0})";

} // namespace

TEST(ScheduleJson, SpanInDayThreeComesOutInTheFourthDayArray)
{
    // The braces zero the schedule, so only the two spans set below hold data.
    weekly_schedule s{};
    set_span(s.days[3].spans[0], "08:00", "18:00", 1);
    // Span 20 exists in the stored form but is never written out, since each day array is cut to
    // 12 spans.
    set_span(s.days[3].spans[20], "20:00", "21:00", 2); // beyond the 12 the pages carry
    // The output is always 8 day arrays of 12 span objects each, in day order, so day index 3 is
    // the fourth array.
    json_ptr out(schedule_to_json(s));
    ASSERT_EQ(json_count(out.get()), 8u);
    for (size_t d = 0; d < 8; ++d) {
        json_object *day = json_object_array_get_idx(out.get(), d);
        ASSERT_EQ(json_object_array_length(day), 12u) << d;
        for (size_t i = 0; i < 12; ++i) {
            std::string want = d == 3 && i == 0 ? R"({"startTime":"08:00","endTime":"18:00","actionType":1})"
                                                : EMPTY_SPAN;
            EXPECT_EQ(text_of(json_object_array_get_idx(day, i)), want) << d << "/" << i;
        }
    }
}

TEST(ScheduleJson, TheAnswerSentBackUnchangedIsNotAChange)
{
    weekly_schedule s{};
    set_span(s.days[0].spans[0], "08:00", "18:00", 1);
    json_ptr body(json_object_new_object());
    // The output is placed under a key, because schedule_from_json reads a named member of a body.
    json_object_object_add(body.get(), "effective", schedule_to_json(s));

    weekly_schedule back;
    // Filling back with 0x55 first means the memcmp below proves that every byte was cleared, not
    // just the spans that were read.
    std::memset(&back, 0x55, sizeof back);
    ASSERT_EQ(schedule_from_json(body.get(), "effective", &back), 0);
    // Spans must come as [start, end, action] arrays: objects give nothing.
    weekly_schedule empty{};
    EXPECT_EQ(std::memcmp(&back, &empty, sizeof back), 0);
}

TEST(ScheduleJson, ShortWeeksAndDaysLeaveTheRestEmpty)
{
    // 7 days; day 0 has 5 spans, day 1 has 13 (one too many), day 2 is not an array.
    std::string week = "[";
    for (int d = 0; d < 7; ++d) {
        week += d ? "," : "";
        // Day 1 has 13 spans, so span 12 is dropped; day 2 is a string and is skipped, leaving
        // that day empty.
        int spans = d == 0 ? 5 : d == 1 ? 13 : 1;
        if (d == 2) {
            week += R"("not a day")";
            continue;
        }
        week += "[";
        for (int i = 0; i < spans; ++i)
            week += std::string(i ? "," : "") + R"([")" + std::to_string(i) + R"(:00","23:59",)" +
                    std::to_string(d + 1) + "]";
        week += "]";
    }
    week += "]";
    json_ptr body = parse(R"({"s": )" + week + "}");
    // s is not initialised, and the checks below only hold because schedule_from_json clears the
    // whole schedule before filling it.
    weekly_schedule s;
    ASSERT_EQ(schedule_from_json(body.get(), "s", &s), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(span_is(s.days[0].spans[i], (std::to_string(i) + ":00").c_str(), "23:59", 1)) << i;
    EXPECT_TRUE(span_empty(s.days[0].spans[5]));
    EXPECT_TRUE(span_is(s.days[1].spans[11], "11:00", "23:59", 2));
    EXPECT_TRUE(span_empty(s.days[1].spans[12]));
    EXPECT_TRUE(span_empty(s.days[2].spans[0]));
    EXPECT_TRUE(span_is(s.days[6].spans[0], "0:00", "23:59", 7));
    // Day 7 gets nothing from a 7-day array and stays empty.
    EXPECT_TRUE(span_empty(s.days[7].spans[0]));
    // The plain form clears the whole-day flag on every day.
    for (const schedule_day &day : s.days)
        EXPECT_EQ(day.wholeday_enable, 0);
}

TEST(ScheduleJson, SpanElementsAreCutAndConverted)
{
    const std::string long_text(40, 'x');
    // The span elements are cut and converted: 40 characters become 31, the number 7 becomes the
    // text "7", and the text "3" becomes action 3. An empty array gives an empty span, a single
    // element gives only a start, and an object gives an empty span.
    json_ptr body = parse(R"({"s": [[[")" + long_text + R"(", 7, "3"], [], ["a"], {"startTime": "b"}]]})");
    weekly_schedule s;
    ASSERT_EQ(schedule_from_json(body.get(), "s", &s), 0);
    EXPECT_TRUE(span_is(s.days[0].spans[0], std::string(31, 'x').c_str(), "7", 3));
    EXPECT_TRUE(span_empty(s.days[0].spans[1]));
    EXPECT_TRUE(span_is(s.days[0].spans[2], "a", "", 0));
    EXPECT_TRUE(span_empty(s.days[0].spans[3]));
}

TEST(ScheduleJson, MissingKeyOrArgument)
{
    json_ptr body = parse(R"({"s": []})");
    weekly_schedule s{};
    // The marker value 9 shows whether a failed call touched the schedule.
    s.days[0].spans[0].action_type = 9;
    EXPECT_EQ(schedule_from_json(body.get(), "other", &s), -1);
    EXPECT_EQ(s.days[0].spans[0].action_type, 9); // untouched
    EXPECT_EQ(schedule_from_json(nullptr, "s", &s), -1);
    EXPECT_EQ(schedule_from_json(body.get(), "s", nullptr), -1);
    EXPECT_EQ(schedule_from_json_by_day(body.get(), "other", &s), -1);
    // An empty array clears the schedule, so the marker is gone.
    EXPECT_EQ(schedule_from_json(body.get(), "s", &s), 0); // present but empty: a cleared schedule
    EXPECT_EQ(s.days[0].spans[0].action_type, 0);
}

TEST(ScheduleJson, ByDayFormsHonourTheDayFlag)
{
    json_ptr body = parse(R"({"s": [[["01:00", "02:00", 4]]]})");
    weekly_schedule s;
    // The by-day reader sets the flag on all eight days, including the seven that were missing
    // from the input.
    ASSERT_EQ(schedule_from_json_by_day(body.get(), "s", &s), 0);
    for (const schedule_day &day : s.days)
        EXPECT_EQ(day.wholeday_enable, 1);
    EXPECT_TRUE(span_is(s.days[0].spans[0], "01:00", "02:00", 4));

    // A day not marked goes out empty, whatever it holds.
    set_span(s.days[5].spans[0], "03:00", "04:00", 1);
    s.days[5].wholeday_enable = 0;
    // The by-day writer writes out day 5 as empty because its flag is 0, while the plain writer
    // below ignores the flag and writes the stored span.
    json_ptr out(schedule_to_json_by_day(s));
    EXPECT_EQ(text_of(json_object_array_get_idx(json_object_array_get_idx(out.get(), 5), 0)), EMPTY_SPAN);
    EXPECT_EQ(text_of(json_object_array_get_idx(json_object_array_get_idx(out.get(), 0), 0)),
              R"({"startTime":"01:00","endTime":"02:00","actionType":4})");
    json_ptr plain(schedule_to_json(s));
    EXPECT_EQ(text_of(json_object_array_get_idx(json_object_array_get_idx(plain.get(), 5), 0)),
              R"({"startTime":"03:00","endTime":"04:00","actionType":1})");
}

// The camera-side pages want free spans as "00:00" placeholders: the plain
// form frees spans without a start time, the by-day form days not marked
// (and nothing else: a marked day's spans go out as they are).
TEST(ScheduleJson, FreeSpansAsZeroTimes)
{
    // This is the placeholder that takes the place of a free span when free_spans::ZERO_TIMES is
    // asked for.
    const std::string zero_times = R"({"startTime":"00:00","endTime":"00:00","actionType":0})";
    weekly_schedule s{};
    set_span(s.days[0].spans[0], "08:00", "18:00", 1);
    set_span(s.days[0].spans[1], "", "19:00", 2);
    s.days[0].wholeday_enable = 1;
    set_span(s.days[1].spans[0], "08:00", "18:00", 1);
    auto span = [](json_object *week, size_t day, size_t index) {
        return text_of(json_object_array_get_idx(json_object_array_get_idx(week, day), index));
    };
    // The plain form treats a span with an empty start as free, so span 1 of day 0 and the unused
    // span 11 of day 7 become placeholders, while day 1's span is kept.
    json_ptr plain(schedule_to_json(s, free_spans::ZERO_TIMES));
    EXPECT_EQ(span(plain.get(), 0, 0), R"({"startTime":"08:00","endTime":"18:00","actionType":1})");
    EXPECT_EQ(span(plain.get(), 0, 1), zero_times);
    EXPECT_EQ(span(plain.get(), 7, 11), zero_times);
    EXPECT_EQ(span(plain.get(), 1, 0), R"({"startTime":"08:00","endTime":"18:00","actionType":1})");

    // The by-day form checks only the flag: day 0 is marked, so its empty-start span goes out as
    // stored, and unmarked days 1 and 7 become placeholders.
    json_ptr by_day(schedule_to_json_by_day(s, free_spans::ZERO_TIMES));
    EXPECT_EQ(span(by_day.get(), 0, 1), R"({"startTime":"","endTime":"19:00","actionType":2})");
    EXPECT_EQ(span(by_day.get(), 1, 0), zero_times) << "a day not marked";
    EXPECT_EQ(span(by_day.get(), 7, 11), zero_times);

    // Without a second argument, spans are written as stored, empty start included.
    json_ptr as_stored(schedule_to_json(s));
    EXPECT_EQ(span(as_stored.get(), 0, 1), R"({"startTime":"","endTime":"19:00","actionType":2})");
}

TEST(CopySet, CountAndChannels)
{
    // Only the first copyCnt elements are read, and each integer from 0 to 63 sets that bit. 70,
    // negative numbers, strings, fractions and null are ignored; a count larger than the array
    // reads the whole array, and a missing, zero or negative count gives 0.
    struct Case {
        const char *body;
        uint64_t want;
    } cases[] = {
        {R"({"copyCnt": 3, "copyChn": [0, 5, 70]})", (1ull << 0) | (1ull << 5)},
        {R"({"copyCnt": 0, "copyChn": [0, 5]})", 0},
        {R"({"copyCnt": -1, "copyChn": [0, 5]})", 0},
        {R"({"copyChn": [0, 5]})", 0},
        {R"({"copyCnt": 2, "copyChn": [63]})", 1ull << 63},           // count past the array
        {R"({"copyCnt": 2147483647, "copyChn": [1, 2]})", 6},
        {R"({"copyCnt": 1, "copyChn": [2, 3]})", 4},                  // only the first count
        {R"({"copyCnt": 4, "copyChn": [-1, "4", 1.5, null]})", 0},    // no integer channel among them
        {R"({"copyCnt": 3, "copyChn": 7})", 0},                       // not an array
        {R"({"copyCnt": 3})", 0},
    };
    for (const Case &c : cases) {
        json_ptr body = parse(c.body);
        EXPECT_EQ(copy_set_from_json(body.get(), "copyChn", "copyCnt"), c.want) << c.body;
    }
}

TEST(TriChnAlarms, BothWays)
{
    // The two texts become a two-element array in argument order.
    json_ptr out(tri_chn_alarms_to_json("gate", "door"));
    EXPECT_EQ(text_of(out.get()), R"(["gate","door"])");

    // The entries are filled with 9s and old texts, so any slot the call does not write stays
    // visibly unchanged.
    tri_chn_alarm entries[2] = {{9, 9, "old0"}, {9, 9, "old1"}};
    json_ptr body = parse(R"({"triChnAlarms": [")" + std::string(70, 'a') + R"("]})");
    // The first argument becomes each written entry's channel, slot is the array index, and the
    // text is cut to 64 characters.
    ASSERT_EQ(tri_chn_alarms_from_json(4, body.get(), "triChnAlarms", entries), 0);
    EXPECT_EQ(entries[0].channel, 4u);
    EXPECT_EQ(entries[0].slot, 0);
    EXPECT_EQ(std::string(entries[0].text), std::string(64, 'a'));
    EXPECT_EQ(entries[1].channel, 9u); // a slot the array lacks stays as it was
    EXPECT_STREQ(entries[1].text, "old1");

    json_ptr two = parse(R"({"triChnAlarms": ["x", "y", "z"]})");
    // With three elements, the second entry gets "y" and slot 1.
    ASSERT_EQ(tri_chn_alarms_from_json(1, two.get(), "triChnAlarms", entries), 0);
    EXPECT_STREQ(entries[1].text, "y");
    EXPECT_EQ(entries[1].slot, 1);
    // A missing key gives -1.
    EXPECT_EQ(tri_chn_alarms_from_json(1, two.get(), "other", entries), -1);
}

TEST(WhiteLedParams, ReadFromJsonAndStored)
{
    root();
    // Twenty triples, the i-th being [i+1,1,30]; only WHITE_LED_ENTRIES of them are read, each
    // getting channel 7 from the first argument and its id and time from the triple.
    const char *table = "motion_white_led_params";
    std::string twenty = "[";
    for (int i = 0; i < 20; ++i)
        twenty += std::string(i ? "," : "") + "[" + std::to_string(i + 1) + ",1,30]";
    twenty += "]";
    json_ptr body = parse(R"({"whiteInfo": )" + twenty + "}");
    white_led_params params;
    ASSERT_EQ(white_led_params_from_json(7, &params, body.get(), "whiteInfo"), 0);
    for (int i = 0; i < WHITE_LED_ENTRIES; ++i) {
        EXPECT_EQ(params.entries[i].channel, 7) << i;
        EXPECT_EQ(params.entries[i].chnid, i + 1) << i;
        EXPECT_EQ(params.entries[i].time, 30) << i;
    }

    json_ptr two = parse(R"({"whiteInfo": [[3, 1, 10], [4, 2, 20]]})");
    ASSERT_EQ(white_led_params_from_json(7, &params, two.get(), "whiteInfo"), 0);
    // After reading just two triples, every later entry is all zero bytes, so nothing is left over
    // from the twenty read above.
    white_led_entry zero{};
    for (int i = 2; i < WHITE_LED_ENTRIES; ++i)
        EXPECT_EQ(std::memcmp(&params.entries[i], &zero, sizeof zero), 0) << i;
    ASSERT_EQ(write_whiteled_params_all(PATH_CONFIG_DB, &params, table), 0);

    // Reading back channel 7 gives exactly the two entries set; another channel or an unknown
    // table gives an empty array.
    json_ptr out(white_led_params_to_json(7, table));
    EXPECT_EQ(text_of(out.get()), R"([{"chnid":3,"mode":1,"time":10},{"chnid":4,"mode":2,"time":20}])");
    json_ptr other(white_led_params_to_json(8, table));
    EXPECT_EQ(text_of(other.get()), "[]");
    json_ptr unknown(white_led_params_to_json(7, "no_such_table"));
    EXPECT_EQ(text_of(unknown.get()), "[]");
    // A table name holding spaces and a semicolon is refused with -1.
    EXPECT_EQ(write_whiteled_params_all(PATH_CONFIG_DB, &params, "x; DROP TABLE camera"), -1);

    // A missing key or a null output gives -1.
    EXPECT_EQ(white_led_params_from_json(7, &params, body.get(), "other"), -1);
    EXPECT_EQ(white_led_params_from_json(7, nullptr, body.get(), "whiteInfo"), -1);
}

TEST(WhiteLedParams, StoredCountDecidesTheObjects)
{
    root();
    white_led_params params{};
    // The third entry has zeros in its middle fields, yet it is still stored and counted: count is
    // 3, and three objects come out.
    params.entries[0] = {12, 1, 1, 5};
    params.entries[1] = {12, 2, 0, 0};
    params.entries[2] = {12, 0, 0, 9};
    ASSERT_EQ(write_whiteled_params_all(PATH_CONFIG_DB, &params, "alarm_in_white_led_params"), 0);
    white_led_params back;
    int count = -1;
    ASSERT_EQ(read_whiteled_params(PATH_CONFIG_DB, 12, &back, "alarm_in_white_led_params", &count), 0);
    EXPECT_EQ(count, 3);
    json_ptr out(white_led_params_to_json(12, "alarm_in_white_led_params"));
    EXPECT_EQ(json_object_array_length(out.get()), 3u);
}

TEST(ChannelMask, FollowsTheText)
{
    // Character i of the text sets bit i when it is '1' and clears it otherwise; only the first 32
    // characters are read, and bits past the text's end keep their value, so "1101" on 0 gives
    // 0b1011 and "x1" on 0x3 gives 0x2.
    struct Case {
        uint32_t before;
        std::string text;
        uint32_t after;
    } cases[] = {
        {0, "1101", 0b1011},
        {0xffffffff, "1101", 0xfffffffb},
        {0, std::string(40, '1'), 0xffffffff},
        {0xffffffff, std::string(40, '0'), 0},
        {0x80000000, "1", 0x80000001},
        {0x5, "", 0x5},
        {0x3, "x1", 0x2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(channel_mask_from_text(c.before, c.text), c.after) << c.text;
}
