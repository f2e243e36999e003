// Video loss: one record per channel 0 to 63 of table "video_loss" (what
// the event triggers when a channel's video stops), and the channel's
// weekly schedules of the event: when the buzzer sounds (audible), when
// mail goes out, when PTZ actions run, and the basic schedule the video
// loss settings page writes.  The event has no arming schedule and no
// trigger channels of its own.
#pragma once

#include "channels.h"
#include "schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct video_loss_record {
    int32_t id;                 // channel
    int32_t enable;             // 0 to 2, as the core daemon reads it
    int32_t tri_alarms;         // alarm outputs driven, as the client sent them
    int32_t interval;
    int32_t email_enable;       // 0 to 2, as the core daemon reads it
    int32_t email_interval;
    char tri_chn_alarms[2][65]; // the two camera alarm output texts
    char reserved[2];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
};
static_assert(sizeof(video_loss_record) == 168);
static_assert(offsetof(video_loss_record, id) == 0);
static_assert(offsetof(video_loss_record, enable) == 4);
static_assert(offsetof(video_loss_record, tri_alarms) == 8);
static_assert(offsetof(video_loss_record, interval) == 12);
static_assert(offsetof(video_loss_record, email_enable) == 16);
static_assert(offsetof(video_loss_record, email_interval) == 20);
static_assert(offsetof(video_loss_record, tri_chn_alarms) == 24);
static_assert(offsetof(video_loss_record, reserved) == 154);
static_assert(offsetof(video_loss_record, ptz_interval) == 156);
static_assert(offsetof(video_loss_record, alarmout_interval) == 160);
static_assert(offsetof(video_loss_record, white_interval) == 164);

inline constexpr Field video_loss_fields[] = {
    STORE_FIELD(video_loss_record, id),
    STORE_FIELD(video_loss_record, enable),
    STORE_FIELD(video_loss_record, tri_alarms),
    STORE_FIELD(video_loss_record, interval),
    STORE_FIELD(video_loss_record, email_enable),
    STORE_FIELD(video_loss_record, email_interval),
    STORE_FIELD(video_loss_record, tri_chn_alarms),
    STORE_FIELD(video_loss_record, ptz_interval),
    STORE_FIELD(video_loss_record, alarmout_interval),
    STORE_FIELD(video_loss_record, white_interval),
};
inline constexpr RecordLayout video_loss_layout{sizeof(video_loss_record), video_loss_fields};
inline constexpr RecordKind video_loss_kind{"video_loss", &video_loss_layout, "id", MAX_CHANNELS};

// read_video_lost(path, channel, out), write_video_lost(path, record)
// (channel from record->id), read_video_losts(path, out, capacity, &count),
// write_video_losts(path, records, count, mask), copy_video_losts(path, source, mask).
NVR_STORE_RECORD_CALLS(video_lost, video_losts, video_loss_record, video_loss_kind)

// The video loss schedules, each a table of weekly schedules keyed by channel.
inline constexpr RecordKind videoloss_audible_schedule_kind{"videoloss_audible_schedule", &weekly_schedule_layout,
                                                            "id", MAX_CHANNELS};
inline constexpr RecordKind videoloss_email_schedule_kind{"videoloss_email_schedule", &weekly_schedule_layout, "id",
                                                          MAX_CHANNELS};
inline constexpr RecordKind videoloss_ptz_schedule_kind{"videoloss_ptz_schedule", &weekly_schedule_layout, "id",
                                                        MAX_CHANNELS};
inline constexpr RecordKind video_loss_schedule_kind{"video_loss_schedule", &weekly_schedule_layout, "id",
                                                     MAX_CHANNELS};

// read_videoloss_audible_schedule(path, channel, out), write_...,
// copy_videoloss_audible_schedules(path, source, mask), the same for email
// and ptz; read_video_loss_schedule and write_video_loss_schedule.
NVR_STORE_SCHEDULE_CALLS(videoloss_audible_schedule, videoloss_audible_schedules, videoloss_audible_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(videoloss_email_schedule, videoloss_email_schedules, videoloss_email_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(videoloss_ptz_schedule, videoloss_ptz_schedules, videoloss_ptz_schedule_kind)
NVR_STORE_SCHEDULE_CALLS(video_loss_schedule, video_loss_schedules, video_loss_schedule_kind)
