// Privacy masks: per channel 0 to 63 of table "privacy_mask", eight areas
// that the camera paints out.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

// Each channel record holds exactly this many areas, with no count of its own. The record size of
// 420 comes from it: 4 bytes of id plus 8 areas of 52 bytes. Changing the number therefore breaks
// the size check of privacy_mask_record.
inline constexpr int PRIVACY_AREAS = 8;

// One rectangle of a channel's mask. start_x and start_y give its corner, and area_width and
// area_height give its extent, all measured in a picture of width by height.
struct privacy_area {
    int32_t area_id;
    int32_t enable;
    int32_t start_x;
    int32_t start_y;
    int32_t area_width;
    int32_t area_height;
    int32_t width;       // the picture the rectangle refers to
    int32_t height;
    int32_t fill_color;
    int32_t extra[4];    // the daemon's; kept
};
// The checks pin the area to thirteen 4-byte integers with no padding, so each area starts 52
// bytes after the one before.
static_assert(sizeof(privacy_area) == 52);
static_assert(offsetof(privacy_area, area_id) == 0);
static_assert(offsetof(privacy_area, enable) == 4);
static_assert(offsetof(privacy_area, start_x) == 8);
static_assert(offsetof(privacy_area, start_y) == 12);
static_assert(offsetof(privacy_area, area_width) == 16);
static_assert(offsetof(privacy_area, area_height) == 20);
static_assert(offsetof(privacy_area, width) == 24);
static_assert(offsetof(privacy_area, height) == 28);
static_assert(offsetof(privacy_area, fill_color) == 32);
static_assert(offsetof(privacy_area, extra) == 36);

// id is the key that privacy_mask_kind names. The areas follow it back to back, so area n starts
// at byte 4 + 52 * n.
struct privacy_mask_record {
    int32_t id;          // channel
    privacy_area area[PRIVACY_AREAS];
};
static_assert(sizeof(privacy_mask_record) == 420);
static_assert(offsetof(privacy_mask_record, id) == 0);
static_assert(offsetof(privacy_mask_record, area) == 4);

// Every member is listed, extra included, so the store keeps the daemon's four values along with
// the rectangle.
inline constexpr Field privacy_area_fields[] = {
    STORE_FIELD(privacy_area, area_id),
    STORE_FIELD(privacy_area, enable),
    STORE_FIELD(privacy_area, start_x),
    STORE_FIELD(privacy_area, start_y),
    STORE_FIELD(privacy_area, area_width),
    STORE_FIELD(privacy_area, area_height),
    STORE_FIELD(privacy_area, width),
    STORE_FIELD(privacy_area, height),
    STORE_FIELD(privacy_area, fill_color),
    STORE_FIELD(privacy_area, extra),
};
inline constexpr RecordLayout privacy_area_layout{sizeof(privacy_area), privacy_area_fields};

// The area array is described through privacy_area_layout, so each area is stored by its own
// fields rather than as raw bytes.
inline constexpr Field privacy_mask_fields[] = {
    STORE_FIELD(privacy_mask_record, id),
    STORE_FIELD(privacy_mask_record, area, 0, &privacy_area_layout),
};
inline constexpr RecordLayout privacy_mask_layout{sizeof(privacy_mask_record), privacy_mask_fields};
// There is at most one row per channel, up to MAX_CHANNELS rows, keyed by the id field.
inline constexpr RecordKind privacy_mask_kind{"privacy_mask", &privacy_mask_layout, "id", MAX_CHANNELS};

// read_privacy_mask(path, channel, out), write_privacy_mask(path, record),
// read_privacy_masks(path, out, capacity, &count), write_privacy_masks, copy_privacy_masks.
NVR_STORE_RECORD_CALLS(privacy_mask, privacy_masks, privacy_mask_record, privacy_mask_kind)
