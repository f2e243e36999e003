// Settings of the administration pages, each the one row of its table:
// the weekly automatic reboot, the local display and the UPnP port mapping.
// Every byte of a record is described, so what the pages do not show
// survives a read-change-write.
#pragma once

#include "store.h"

#include <cstddef>
#include <cstdint>

// "autoreboot": when the recorder restarts itself each week.
struct autoreboot_record {
    int32_t enable;
    int32_t wday;
    int32_t hour;
    int32_t minutes;
    int32_t seconds;
    // Twenty-seven words from offset 20 fill the record out to 20 + 27 × 4 = 128 bytes, the size
    // asserted below. Because the block is listed among the fields, it is stored and read back
    // like the named ones.
    int32_t other[27]; // the daemon's
};
// The size and offset checks pin the struct to the stored byte layout. A field added, removed or
// resized stops the build instead of shifting every later byte of the row.
static_assert(sizeof(autoreboot_record) == 128);
static_assert(offsetof(autoreboot_record, enable) == 0);
static_assert(offsetof(autoreboot_record, wday) == 4);
static_assert(offsetof(autoreboot_record, hour) == 8);
static_assert(offsetof(autoreboot_record, minutes) == 12);
static_assert(offsetof(autoreboot_record, seconds) == 16);
static_assert(offsetof(autoreboot_record, other) == 20);

inline constexpr Field autoreboot_fields[] = {
    STORE_FIELD(autoreboot_record, enable),  STORE_FIELD(autoreboot_record, wday),
    STORE_FIELD(autoreboot_record, hour),    STORE_FIELD(autoreboot_record, minutes),
    STORE_FIELD(autoreboot_record, seconds), STORE_FIELD(autoreboot_record, other),
};
inline constexpr RecordLayout autoreboot_layout{sizeof(autoreboot_record), autoreboot_fields};
// The count 1 makes this a one-row table. The key column "id" is not a member of the struct.
inline constexpr RecordKind autoreboot_kind{"autoreboot", &autoreboot_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(autoreboot_conf, autoreboot_record, autoreboot_kind)

// "display": the HDMI/VGA outputs and the local audio.
struct display_record {
    int32_t mainResolution;
    // Two unnamed words at offsets 4 and 8 keep the audio fields where the stored row has them.
    // Without them, hdmiAudioOn would move from 12 to 4.
    int32_t other0[2];
    int32_t hdmiAudioOn;
    int32_t audioOutputOn;
    int32_t audioVolume; // 0 to 100 in steps of 10
    int32_t audioStereo;
    int32_t subEnable;
    int32_t subResolution;
    // Twelve words from offset 36 end the record at 36 + 48 = 84 bytes.
    int32_t other1[12];
};
static_assert(sizeof(display_record) == 84);
static_assert(offsetof(display_record, mainResolution) == 0);
static_assert(offsetof(display_record, other0) == 4);
static_assert(offsetof(display_record, hdmiAudioOn) == 12);
static_assert(offsetof(display_record, audioOutputOn) == 16);
static_assert(offsetof(display_record, audioVolume) == 20);
static_assert(offsetof(display_record, audioStereo) == 24);
static_assert(offsetof(display_record, subEnable) == 28);
static_assert(offsetof(display_record, subResolution) == 32);
static_assert(offsetof(display_record, other1) == 36);

inline constexpr Field display_fields[] = {
    STORE_FIELD(display_record, mainResolution), STORE_FIELD(display_record, other0),
    STORE_FIELD(display_record, hdmiAudioOn),    STORE_FIELD(display_record, audioOutputOn),
    STORE_FIELD(display_record, audioVolume),    STORE_FIELD(display_record, audioStereo),
    STORE_FIELD(display_record, subEnable),      STORE_FIELD(display_record, subResolution),
    STORE_FIELD(display_record, other1),
};
inline constexpr RecordLayout display_layout{sizeof(display_record), display_fields};
// Like autoreboot, this is a one-row table keyed by "id", a column with no member in the struct.
inline constexpr RecordKind display_kind{"display", &display_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(display, display_record, display_kind)

// "upnp": the port mapping the recorder asks of the router.
struct upnp_record {
    int32_t enable;
    int32_t type;
    // These 32 words cover offsets 8 to 135, so external_http_port begins at 136 (8 + 32 × 4). The
    // four port and status fields keep their stored offsets only while this block stays 32 words
    // long.
    int32_t other[32]; // the daemon's
    int32_t external_http_port;
    int32_t http_status;
    int32_t external_rtsp_port;
    int32_t rtsp_status;
};
static_assert(sizeof(upnp_record) == 152);
static_assert(offsetof(upnp_record, enable) == 0);
static_assert(offsetof(upnp_record, type) == 4);
static_assert(offsetof(upnp_record, other) == 8);
static_assert(offsetof(upnp_record, external_http_port) == 136);
static_assert(offsetof(upnp_record, http_status) == 140);
static_assert(offsetof(upnp_record, external_rtsp_port) == 144);
static_assert(offsetof(upnp_record, rtsp_status) == 148);

inline constexpr Field upnp_fields[] = {
    STORE_FIELD(upnp_record, enable),      STORE_FIELD(upnp_record, type),
    STORE_FIELD(upnp_record, other),       STORE_FIELD(upnp_record, external_http_port),
    STORE_FIELD(upnp_record, http_status), STORE_FIELD(upnp_record, external_rtsp_port),
    STORE_FIELD(upnp_record, rtsp_status),
};
// The size handed to the layout is 152: 8 bytes of header words, 128 of other and 16 for the four
// port fields.
inline constexpr RecordLayout upnp_layout{sizeof(upnp_record), upnp_fields};
inline constexpr RecordKind upnp_kind{"upnp", &upnp_layout, "id", 1};
NVR_STORE_SINGLE_CALLS(upnp, upnp_record, upnp_kind)
