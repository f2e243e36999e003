// The compound values that many settings pages share, in the browser's JSON
// forms: weekly schedules, copy sets, camera alarm pairs and white-light
// parameter lists.
//
// The forms are not symmetric on purpose of the pages: schedules and
// white-light lists go out as arrays of objects and come back as arrays of
// arrays, so an answer sent back unchanged is not a valid change.  A page
// that shows a schedule adds schedule_to_json(stored) under its key; a page
// that saves one reads it with schedule_from_json(body, key, &schedule) and,
// on 0, writes it with the kind's write call.
#pragma once

#include <cstdint>
#include <json-c/json.h>
#include <span>
#include <string_view>

#include "records/schedule.h"
#include "records/white_led.h"

// Spans per day that the week forms carry; spans beyond stay empty in
// schedules read from JSON and never reach the browser.
inline constexpr int SCHEDULE_JSON_SPANS = 12;

// One span as {"startTime": text, "endTime": text, "actionType": integer}.
json_object *schedule_span_to_json(const schedule_span &span);
// One span from [startTime, endTime, actionType]: texts cut to 31
// characters; a missing element (or a span that is not an array) leaves its
// field empty or 0.
void schedule_span_from_json(json_object *element, schedule_span *span);

// How the spans that a form leaves free go out: as they are (the plain
// form's spans without a start time as stored; the by-day form's days not
// marked as 12 empty spans), or, on the camera-side event pages, as the
// placeholder {"startTime": "00:00", "endTime": "00:00", "actionType": 0}.
enum class free_spans : uint8_t { AS_STORED, ZERO_TIMES };

// 8 arrays of 12 span objects, in day and span order.  A span is free when
// its start time is empty.
json_object *schedule_to_json(const weekly_schedule &schedule, free_spans free = free_spans::AS_STORED);
// Reads member key, 8 arrays of 12 [start, end, action] arrays, into a
// cleared schedule; days and spans that are missing stay empty and the day
// flags stay 0.  0, or -1 when an argument is missing or obj has no such key.
int schedule_from_json(json_object *obj, const char *key, weekly_schedule *schedule);

// The same forms for schedules that mark which day slots hold a schedule
// (wholeday_enable): the spans of a day not marked are free, whatever they
// hold, and every day read from JSON is marked.
json_object *schedule_to_json_by_day(const weekly_schedule &schedule, free_spans free = free_spans::AS_STORED);
int schedule_from_json_by_day(json_object *obj, const char *key, weekly_schedule *schedule);

// The channels to copy settings to: bit c for each integer c from 0 to 63
// among the first count_key elements of array_key; 0 when the count is
// missing or not above 0.  Other elements are skipped.
uint64_t copy_set_from_json(json_object *obj, const char *array_key, const char *count_key);

// The same channels in the order the array first lists them, each once;
// the number of channels put in out.
size_t channel_list_from_json(json_object *obj, const char *array_key, const char *count_key,
                              std::span<int32_t, 64> out);

// The same elements in request order and as often as they are listed, at
// most 64 of them (what a channel list block holds); the rest are dropped.
size_t channel_entries_from_json(json_object *obj, const char *array_key, const char *count_key,
                                 std::span<int32_t, 64> out);

// Updates mask from a channel text ("0110..."): position c below 32 sets bit
// c when it is '1' and clears it otherwise; bits beyond the text keep their
// value.
uint32_t channel_mask_from_text(uint32_t mask, std::string_view text);

// One of the two camera alarm texts of a channel, as read from JSON.
struct tri_chn_alarm {
    uint32_t channel;
    int32_t slot;  // 0 or 1
    char text[68]; // at most 64 characters
};

// [first, second].
json_object *tri_chn_alarms_to_json(std::string_view first, std::string_view second);
// Fills entries[slot] for each slot 0 and 1 that the member's array holds;
// the others stay as they were.  0, or -1 when an argument is missing or obj
// has no such key.
int tri_chn_alarms_from_json(uint32_t channel, json_object *obj, const char *key,
                             std::span<tri_chn_alarm, 2> entries);

// The channel's list from the named parameter table as
// [{"chnid", "mode", "time"}, ...], one object per entry in use.
json_object *white_led_params_to_json(int channel, std::string_view table);
// Reads member key, up to 16 [chnid, mode, time] arrays (the first missing
// element ends the list), into a cleared list of the channel; the caller
// stores it with write_whiteled_params_all.  0, or -1 when an argument is
// missing or obj has no such key.
int white_led_params_from_json(int channel, white_led_params *params, json_object *obj, const char *key);
