// The weekly schedule: the one record shape behind every "when" setting
// (record schedules, event arming, buzzer, e-mail, PTZ and white-light
// schedules).  Eight day slots of 48 spans each; which weekday or holiday a
// slot stands for is agreed between the browser pages and the core daemon.
//
// A schedule carries no key of its own: each schedule kind is a table keyed
// by channel (or input) and its calls take the key as an argument.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int SCHEDULE_DAYS = 8;
inline constexpr int SCHEDULE_SPANS = 48;

struct schedule_span {
    char start_time[32]; // "08:00", passed through as text
    char end_time[32];
    int32_t action_type;
};
static_assert(sizeof(schedule_span) == 68);
static_assert(offsetof(schedule_span, start_time) == 0);
static_assert(offsetof(schedule_span, end_time) == 32);
static_assert(offsetof(schedule_span, action_type) == 64);

struct schedule_day {
    schedule_span spans[SCHEDULE_SPANS];
    int32_t wholeday_enable;      // record schedules: whole day; by-day forms: the slot holds a schedule
    int32_t wholeday_action_type; // record schedules only
};
static_assert(sizeof(schedule_day) == 3272);
static_assert(offsetof(schedule_day, spans) == 0);
static_assert(offsetof(schedule_day, wholeday_enable) == 3264);
static_assert(offsetof(schedule_day, wholeday_action_type) == 3268);

struct weekly_schedule {
    schedule_day days[SCHEDULE_DAYS];
};
static_assert(sizeof(weekly_schedule) == 26176);
static_assert(offsetof(weekly_schedule, days) == 0);
static_assert(offsetof(weekly_schedule, days[1]) == 3272);
static_assert(offsetof(weekly_schedule, days[7].spans[47].action_type) == 7 * 3272 + 47 * 68 + 64);

inline constexpr Field schedule_span_fields[] = {
    STORE_FIELD(schedule_span, start_time),
    STORE_FIELD(schedule_span, end_time),
    STORE_FIELD(schedule_span, action_type),
};
inline constexpr RecordLayout schedule_span_layout{sizeof(schedule_span), schedule_span_fields};

inline constexpr Field schedule_day_fields[] = {
    STORE_FIELD(schedule_day, spans, 0, &schedule_span_layout),
    STORE_FIELD(schedule_day, wholeday_enable),
    STORE_FIELD(schedule_day, wholeday_action_type),
};
inline constexpr RecordLayout schedule_day_layout{sizeof(schedule_day), schedule_day_fields};

inline constexpr Field weekly_schedule_fields[] = {
    STORE_FIELD(weekly_schedule, days, 0, &schedule_day_layout),
};
inline constexpr RecordLayout weekly_schedule_layout{sizeof(weekly_schedule), weekly_schedule_fields};

// Declares the calls of a schedule kind (a table of weekly schedules keyed
// by channel):
//   read_<one>(path, channel, weekly_schedule *out)
//   write_<one>(path, channel, const weekly_schedule *schedule)
//   copy_<many>(path, const weekly_schedule *source, uint64_t mask)
#define NVR_STORE_SCHEDULE_CALLS(one, many, kind)                                                       \
    static_assert(store_kind_valid(kind) && (kind).layout == &weekly_schedule_layout &&                 \
                      store_key_index(kind) < 0,                                                        \
                  "bad schedule kind " #one);                                                           \
    inline int read_##one(std::string_view path, int channel, weekly_schedule *out)                     \
    {                                                                                                   \
        return store_read(path, kind, channel, out);                                                    \
    }                                                                                                   \
    inline int write_##one(std::string_view path, int channel, const weekly_schedule *schedule)         \
    {                                                                                                   \
        return store_write(path, kind, channel, schedule);                                              \
    }                                                                                                   \
    inline int copy_##many(std::string_view path, const weekly_schedule *source, uint64_t mask)         \
    {                                                                                                   \
        return store_copy(path, kind, source, mask);                                                    \
    }
