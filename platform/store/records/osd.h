// The recorder's own on-screen display, one record per channel 0 to 63 of
// table "osd".  Its name is the channel's name everywhere in the system.
#pragma once

#include "channels.h"
#include "store.h"
#include "text.h"

#include <cstddef>
#include <cstdint>

struct osd_record {
    int32_t camId;       // channel
    char camName[64];    // the channel name
    int32_t showName;    // 0 or 1
    int32_t showDate;    // 0 or 1
    int32_t showWeek;    // 0 or 1
    int32_t dateFormat;  // 0 to 3
    int32_t timeFormat;  // 0 or 1
    double datePosX;     // positions as the display client gives them
    double datePosY;
    double namePosX;
    double namePosY;
    int32_t alpha;       // transparency
    int32_t reserved;    // alignment of the doubles; always zero, not stored
};
static_assert(sizeof(osd_record) == 128);
static_assert(offsetof(osd_record, camId) == 0);
static_assert(offsetof(osd_record, camName) == 4);
static_assert(offsetof(osd_record, showName) == 68);
static_assert(offsetof(osd_record, showDate) == 72);
static_assert(offsetof(osd_record, showWeek) == 76);
static_assert(offsetof(osd_record, dateFormat) == 80);
static_assert(offsetof(osd_record, timeFormat) == 84);
static_assert(offsetof(osd_record, datePosX) == 88);
static_assert(offsetof(osd_record, datePosY) == 96);
static_assert(offsetof(osd_record, namePosX) == 104);
static_assert(offsetof(osd_record, namePosY) == 112);
static_assert(offsetof(osd_record, alpha) == 120);

inline constexpr Field osd_fields[] = {
    STORE_FIELD(osd_record, camId),
    STORE_FIELD(osd_record, camName),
    STORE_FIELD(osd_record, showName),
    STORE_FIELD(osd_record, showDate),
    STORE_FIELD(osd_record, showWeek),
    STORE_FIELD(osd_record, dateFormat),
    STORE_FIELD(osd_record, timeFormat),
    STORE_FIELD(osd_record, datePosX),
    STORE_FIELD(osd_record, datePosY),
    STORE_FIELD(osd_record, namePosX),
    STORE_FIELD(osd_record, namePosY),
    STORE_FIELD(osd_record, alpha),
};
inline constexpr RecordLayout osd_layout{sizeof(osd_record), osd_fields};
inline constexpr RecordKind osd_kind{"osd", &osd_layout, "camId", MAX_CHANNELS};

// read_osd(path, channel, out), write_osd(path, record) (channel from
// record->camId), read_osds, write_osds, copy_osds.
NVR_STORE_RECORD_CALLS(osd, osds, osd_record, osd_kind)

// The name of a channel into name (cut at size - 1); empty, and -1, when the
// channel has no record.
inline int read_osd_name(std::string_view path, int channel, char *name, size_t size)
{
    osd_record osd;
    int rc = read_osd(path, channel, &osd);
    copy_text(name, size, osd.camName);
    return rc;
}
