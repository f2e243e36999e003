// Holidays: 32 slots of table "holiday".  The core daemon reads a holiday's
// rule (type and the start and end fields) and treats the days it covers as
// days of their own; the store keeps what the browser sent.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

inline constexpr int MAX_HOLIDAYS = 32;

struct holiday_record {
    int32_t id; // slot 0 to 31
    char name[256];
    int32_t enable; // 0 or 1
    int32_t type;   // kind of rule, 0 or more
    int32_t start_year;
    int32_t start_mon;
    int32_t start_mday;
    int32_t start_mweek;
    int32_t start_wday;
    int32_t end_year;
    int32_t end_mon;
    int32_t end_mday;
    int32_t end_mweek;
    int32_t end_wday;
};
static_assert(sizeof(holiday_record) == 308);
static_assert(offsetof(holiday_record, id) == 0);
static_assert(offsetof(holiday_record, name) == 4);
static_assert(offsetof(holiday_record, enable) == 260);
static_assert(offsetof(holiday_record, type) == 264);
static_assert(offsetof(holiday_record, start_year) == 268);
static_assert(offsetof(holiday_record, start_mon) == 272);
static_assert(offsetof(holiday_record, start_mday) == 276);
static_assert(offsetof(holiday_record, start_mweek) == 280);
static_assert(offsetof(holiday_record, start_wday) == 284);
static_assert(offsetof(holiday_record, end_year) == 288);
static_assert(offsetof(holiday_record, end_mon) == 292);
static_assert(offsetof(holiday_record, end_mday) == 296);
static_assert(offsetof(holiday_record, end_mweek) == 300);
static_assert(offsetof(holiday_record, end_wday) == 304);

inline constexpr Field holiday_fields[] = {
    STORE_FIELD(holiday_record, id),
    STORE_FIELD(holiday_record, name),
    STORE_FIELD(holiday_record, enable),
    STORE_FIELD(holiday_record, type),
    STORE_FIELD(holiday_record, start_year),
    STORE_FIELD(holiday_record, start_mon),
    STORE_FIELD(holiday_record, start_mday),
    STORE_FIELD(holiday_record, start_mweek),
    STORE_FIELD(holiday_record, start_wday),
    STORE_FIELD(holiday_record, end_year),
    STORE_FIELD(holiday_record, end_mon),
    STORE_FIELD(holiday_record, end_mday),
    STORE_FIELD(holiday_record, end_mweek),
    STORE_FIELD(holiday_record, end_wday),
};
inline constexpr RecordLayout holiday_layout{sizeof(holiday_record), holiday_fields};
inline constexpr RecordKind holiday_kind{"holiday", &holiday_layout, "id", MAX_HOLIDAYS};

// read_holiday(path, id, out), write_holiday(path, record) (slot from record->id),
// read_holidays(path, out, capacity, &count) (every slot, by id).
NVR_STORE_RECORD_CALLS(holiday, holidays, holiday_record, holiday_kind)
