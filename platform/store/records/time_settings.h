// The recorder's clock settings: the one row of table "time_settings".  The
// core daemon reads it and applies the zone, daylight saving and NTP; the
// web side only stores it and hands a manual time over (message 1701).
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

struct time_record {
    int32_t ntpEnable; // 0 or 1
    int32_t dstEnable; // 0 or 1
    char timeZone[32];
    char timeZoneName[32];
    char ntpServer[64];
    int32_t syncEnable;
    int32_t syncInterval; // minutes between NTP synchronisations (the browser sends a code)
    int32_t syncPc;
};
static_assert(sizeof(time_record) == 148);
static_assert(offsetof(time_record, ntpEnable) == 0);
static_assert(offsetof(time_record, dstEnable) == 4);
static_assert(offsetof(time_record, timeZone) == 8);
static_assert(offsetof(time_record, timeZoneName) == 40);
static_assert(offsetof(time_record, ntpServer) == 72);
static_assert(offsetof(time_record, syncEnable) == 136);
static_assert(offsetof(time_record, syncInterval) == 140);
static_assert(offsetof(time_record, syncPc) == 144);

inline constexpr Field time_fields[] = {
    STORE_FIELD(time_record, ntpEnable),    STORE_FIELD(time_record, dstEnable),
    STORE_FIELD(time_record, timeZone),     STORE_FIELD(time_record, timeZoneName),
    STORE_FIELD(time_record, ntpServer),    STORE_FIELD(time_record, syncEnable),
    STORE_FIELD(time_record, syncInterval), STORE_FIELD(time_record, syncPc),
};
inline constexpr RecordLayout time_layout{sizeof(time_record), time_fields};
inline constexpr RecordKind time_kind{"time_settings", &time_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(time, time_record, time_kind)
