/*
 * Converts the shared compound settings values between stored records and JSON. Output functions
 * build new json-c objects that the caller owns. Input functions read one member by key from a
 * parsed body and clear the record before filling it. week_to_json serves both schedule forms, and
 * shown_span decides what each span shows. walk_channels reads and filters the channel arrays
 * behind the three channel readers.
 */
#include "schedule_json.h"

#include <algorithm>
#include <cstring>

#include "json_read.h"
#include "paths.h"
#include "text.h"

namespace {

// The member named key when obj has it (a null member counts as present).
bool has_member(json_object *obj, const char *key, json_object **value)
{
    // get_ex returns true for a key that is present with a null value; value is then nullptr, and
    // callers still treat the member as present.
    return obj && key && json_object_object_get_ex(obj, key, value);
}

// week_to_json recognises these two by address, not content: only they become the shared
// placeholder, and a stored span with equal contents is still converted on its own.
const schedule_span EMPTY_SPAN{};
const schedule_span ZERO_TIMES_SPAN{"00:00", "00:00", 0};

// The span that goes out for span s of day: the span itself, or the free
// span's form.  A by-day form frees whole days that are not marked; the
// plain form frees spans without a start time, but only when they have a
// placeholder (as stored, a span shows its end and action all the same).
const schedule_span &shown_span(const schedule_day &day, int s, bool by_day, free_spans free)
{
    const schedule_span &span = day.spans[s];
    // A by-day day with wholeday_enable 0 is free even when its spans hold times; in the plain
    // form, only an empty start time makes a span free.
    const bool is_free = by_day ? day.wholeday_enable == 0 : span.start_time[0] == '\0';
    if (!is_free)
        return span;
    if (free == free_spans::ZERO_TIMES)
        return ZERO_TIMES_SPAN;
    // The by-day AS_STORED form sends a blank span for an unmarked day. The plain form returns the
    // stored span itself, which keeps its end and action and is converted on its own rather than
    // shared.
    return by_day ? EMPTY_SPAN : span;
}

// The free spans of a week share one object (json-c counts its owners): a
// page of nine mostly empty schedules makes, prints and frees some 850 span
// objects otherwise, most of the request's work.
json_object *week_to_json(const weekly_schedule &schedule, bool by_day, free_spans free)
{
    json_object *days = json_object_new_array();
    json_object *placeholder = nullptr;
    for (const schedule_day &day : schedule.days) {
        json_object *spans = json_object_new_array();
        for (int s = 0; s < SCHEDULE_JSON_SPANS; ++s) {
            const schedule_span &span = shown_span(day, s, by_day, free);
            if (&span != &EMPTY_SPAN && &span != &ZERO_TIMES_SPAN) {
                json_object_array_add(spans, schedule_span_to_json(span));
                continue;
            }
            // One call fixes free, so every placeholder in it has the same contents. The first one
            // is created here, and each later use adds an owner with json_object_get, because
            // every array_add takes over one reference. For a week with nothing set, one object
            // carries 96 references and is freed with the last array.
            if (!placeholder)
                placeholder = schedule_span_to_json(span);
            else
                json_object_get(placeholder);
            json_object_array_add(spans, placeholder);
        }
        json_object_array_add(days, spans);
    }
    return days;
}

} // namespace

json_object *schedule_span_to_json(const schedule_span &span)
{
    json_object *obj = json_object_new_object();
    std::string_view start = field_text(span.start_time), end = field_text(span.end_time);
    json_object_object_add(obj, "startTime", json_object_new_string_len(start.data(), static_cast<int>(start.size())));
    json_object_object_add(obj, "endTime", json_object_new_string_len(end.data(), static_cast<int>(end.size())));
    json_object_object_add(obj, "actionType", json_object_new_int(span.action_type));
    return obj;
}

void schedule_span_from_json(json_object *element, schedule_span *span)
{
    copy_text(span->start_time, json_text(json_at(element, 0)));
    copy_text(span->end_time, json_text(json_at(element, 1)));
    // json-c reads a null object as 0, so a missing element gives action 0.
    span->action_type = json_object_get_int(json_at(element, 2));
}

json_object *schedule_to_json(const weekly_schedule &schedule, free_spans free)
{
    return week_to_json(schedule, false, free);
}

json_object *schedule_to_json_by_day(const weekly_schedule &schedule, free_spans free)
{
    return week_to_json(schedule, true, free);
}

int schedule_from_json(json_object *obj, const char *key, weekly_schedule *schedule)
{
    json_object *days = nullptr;
    if (!schedule || !has_member(obj, key, &days))
        return -1;
    // Clearing first leaves spans from index 12 on, the day flags and any missing days empty.
    std::memset(schedule, 0, sizeof *schedule);
    for (int d = 0; d < SCHEDULE_DAYS; ++d) {
        json_object *day = json_at(days, static_cast<size_t>(d));
        for (int s = 0; s < SCHEDULE_JSON_SPANS; ++s)
            schedule_span_from_json(json_at(day, static_cast<size_t>(s)), &schedule->days[d].spans[s]);
    }
    return 0;
}

int schedule_from_json_by_day(json_object *obj, const char *key, weekly_schedule *schedule)
{
    if (schedule_from_json(obj, key, schedule))
        return -1;
    // Every day is marked whatever it holds, so the by-day output then treats all spans as set.
    for (schedule_day &day : schedule->days)
        day.wholeday_enable = 1;
    return 0;
}

namespace {

// Calls take(c) for each of the first count_key elements of array_key that
// is an integer c from 0 to 63, in order, until take returns false.
template <class Take>
void walk_channels(json_object *obj, const char *array_key, const char *count_key, Take &&take)
{
    int32_t count = 0;
    if (!obj || !array_key || !count_key || !json_member_int(obj, count_key, &count) || count <= 0)
        return;
    json_object *channels = json_member(obj, array_key);
    // A count beyond the array counts only the elements that are there.
    size_t n = std::min(static_cast<size_t>(count), json_count(channels));
    for (size_t i = 0; i < n; ++i) {
        json_object *element = json_at(channels, i);
        // Non-integers, such as the string "3", are skipped but still use up one of the counted
        // positions.
        if (!json_object_is_type(element, json_type_int))
            continue;
        int64_t c = json_object_get_int64(element);
        // Out-of-range values are skipped, and take returning false stops the walk.
        if (c >= 0 && c < 64 && !take(static_cast<int32_t>(c)))
            return;
    }
}

} // namespace

size_t channel_list_from_json(json_object *obj, const char *array_key, const char *count_key,
                              std::span<int32_t, 64> out)
{
    uint64_t seen = 0;
    size_t listed = 0;
    walk_channels(obj, array_key, count_key, [&](int32_t c) {
        // The seen bits keep only the first occurrence: [3, 1, 3] gives 3, 1 and a count of 2.
        // There are at most 64 distinct channels, so out cannot overflow.
        if (!((seen >> c) & 1u)) {
            seen |= uint64_t{1} << c;
            out[listed++] = c;
        }
        return true;
    });
    return listed;
}

size_t channel_entries_from_json(json_object *obj, const char *array_key, const char *count_key,
                                 std::span<int32_t, 64> out)
{
    size_t listed = 0;
    walk_channels(obj, array_key, count_key, [&](int32_t c) {
        out[listed++] = c;
        // Duplicates are kept here, so the walk stops when out is full; a count of 70 naming
        // channel 0 each time yields 64 entries.
        return listed < out.size();
    });
    return listed;
}

uint64_t copy_set_from_json(json_object *obj, const char *array_key, const char *count_key)
{
    int32_t channels[64];
    uint64_t mask = 0;
    // Duplicates fall into the same bit: [0, 2, 2] gives mask 5.
    for (size_t i = 0, n = channel_list_from_json(obj, array_key, count_key, channels); i < n; ++i)
        mask |= uint64_t{1} << channels[i];
    return mask;
}

json_object *tri_chn_alarms_to_json(std::string_view first, std::string_view second)
{
    json_object *pair = json_object_new_array();
    // Each text is copied with its length, so the views need no terminating NUL.
    for (std::string_view text : {first, second})
        json_object_array_add(pair, json_object_new_string_len(text.data(), static_cast<int>(text.size())));
    return pair;
}

int tri_chn_alarms_from_json(uint32_t channel, json_object *obj, const char *key, std::span<tri_chn_alarm, 2> entries)
{
    json_object *pair = nullptr;
    if (!has_member(obj, key, &pair))
        return -1;
    for (int slot = 0; slot < 2; ++slot) {
        json_object *text = json_at(pair, static_cast<size_t>(slot));
        // A slot missing from the array leaves its entry untouched.
        if (!text)
            continue;
        tri_chn_alarm &entry = entries[static_cast<size_t>(slot)];
        // The entry is reset before the copy, so no earlier text remains past the new one.
        entry = {channel, slot, {}};
        copy_text(entry.text, 65, json_text(text)); // the stored field holds 64 characters
    }
    return 0;
}

json_object *white_led_params_to_json(int channel, std::string_view table)
{
    white_led_params params;
    int count = 0;
    read_whiteled_params(PATH_CONFIG_DB, channel, &params, table, &count);
    json_object *list = json_object_new_array();
    // The count reported by the read is capped at WHITE_LED_ENTRIES, so entries is never read past
    // its end.
    for (int i = 0; i < std::min(count, WHITE_LED_ENTRIES); ++i) {
        const white_led_entry &e = params.entries[i];
        json_object *obj = json_object_new_object();
        json_object_object_add(obj, "chnid", json_object_new_int(e.chnid));
        json_object_object_add(obj, "mode", json_object_new_int(e.mode));
        json_object_object_add(obj, "time", json_object_new_int(e.time));
        json_object_array_add(list, obj);
    }
    return list;
}

int white_led_params_from_json(int channel, white_led_params *params, json_object *obj, const char *key)
{
    json_object *list = nullptr;
    if (!params || !has_member(obj, key, &list))
        return -1;
    std::memset(params, 0, sizeof *params);
    // Set before the loop, so an empty list still carries the channel in entry 0.
    params->entries[0].channel = channel;
    for (int i = 0; i < WHITE_LED_ENTRIES; ++i) {
        json_object *element = json_at(list, static_cast<size_t>(i));
        if (!element)
            break;
        white_led_entry &e = params->entries[i];
        // The first field takes the channel argument, and the next three take elements 0, 1 and 2
        // of the inner array (missing ones read 0).
        e = {channel, json_object_get_int(json_at(element, 0)), json_object_get_int(json_at(element, 1)),
             json_object_get_int(json_at(element, 2))};
    }
    return 0;
}

uint32_t channel_mask_from_text(uint32_t mask, std::string_view text)
{
    constexpr size_t MASK_CHANNELS = 32;
    // Mask 0x9 with text "0110" gives 0x6: bits 0 and 3 are cleared, bits 1 and 2 are set, and
    // bits from 4 up keep their value. Characters past 32 are ignored.
    for (size_t c = 0; c < text.size() && c < MASK_CHANNELS; c++) {
        // Any character other than '1' clears its bit.
        if (text[c] == '1')
            mask |= uint32_t{1} << c;
        else
            mask &= ~(uint32_t{1} << c);
    }
    return mask;
}
