// The recorder's copy of two alarms that live in the camera: its input
// alarm (table "cameraio") and its audio alarm, sound level detection
// (table "volumedetect"), one record per channel 0 to 63 each.  The camera
// keeps the alarm's own settings; the recorder keeps what the alarm
// triggers.
#pragma once

#include "channels.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct camera_event_alarm_record {
    int32_t id;                 // channel
    int32_t enable;             // 0 or 1
    uint32_t tri_channels_mask; // bit n: character n (below 32) of tri_channels is '1'
    int32_t tri_actions;        // the actions triggered, as the client sent them
    char tri_channels[66];      // one character per channel, '1' = recorded on the alarm
    char reserved[2];
};
static_assert(sizeof(camera_event_alarm_record) == 84);
static_assert(offsetof(camera_event_alarm_record, id) == 0);
static_assert(offsetof(camera_event_alarm_record, enable) == 4);
static_assert(offsetof(camera_event_alarm_record, tri_channels_mask) == 8);
static_assert(offsetof(camera_event_alarm_record, tri_actions) == 12);
static_assert(offsetof(camera_event_alarm_record, tri_channels) == 16);
static_assert(offsetof(camera_event_alarm_record, reserved) == 82);

inline constexpr Field camera_event_alarm_fields[] = {
    STORE_FIELD(camera_event_alarm_record, id),
    STORE_FIELD(camera_event_alarm_record, enable),
    STORE_FIELD(camera_event_alarm_record, tri_channels_mask),
    STORE_FIELD(camera_event_alarm_record, tri_actions),
    STORE_FIELD(camera_event_alarm_record, tri_channels),
};
inline constexpr RecordLayout camera_event_alarm_layout{sizeof(camera_event_alarm_record), camera_event_alarm_fields};
inline constexpr RecordKind cameraio_kind{"cameraio", &camera_event_alarm_layout, "id", MAX_CHANNELS};
inline constexpr RecordKind volumedetect_kind{"volumedetect", &camera_event_alarm_layout, "id", MAX_CHANNELS};

// read_cameraio(path, channel, out), write_cameraio(path, record), ...; the
// same for volumedetect.
NVR_STORE_RECORD_CALLS(cameraio, cameraios, camera_event_alarm_record, cameraio_kind)
NVR_STORE_RECORD_CALLS(volumedetect, volumedetects, camera_event_alarm_record, volumedetect_kind)
