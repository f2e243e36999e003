// What the recorder does when a camera's analytics fire: per channel 0 to
// 63 one record for each smart event (0 to 8, numbered as in
// smart_event_schedule.h) and for each plate list mode (-1 any plate, 0
// black list, 1 white list, 2 visitor list), each with four weekly
// schedules: effective (armed), audible, mail and PTZ.  Every pair is a
// table of its own keyed by channel; the calls address it by (channel,
// event) or (channel, mode).  Factory: zero but the channel.
#pragma once

#include "channels.h"
#include "schedule.h"
#include "smart_event_schedule.h"
#include "store.h"

#include <cstddef>
#include <cstdint>

struct smart_event_record {
    int32_t id;                 // channel
    int32_t enable;
    uint32_t tri_channels_mask; // bit n: character n (below 32) of tri_channels is '1'
    char tri_channels[66];      // one character per channel, '1' = recorded on the event
    char reserved0[2];
    int32_t tri_alarms;
    int32_t interval;
    int32_t email_interval;
    char tri_chn_alarms[2][65]; // the two camera alarm output texts
    char reserved1[2];
    int32_t ptz_interval;
    int32_t alarmout_interval;
    int32_t white_interval;
};
static_assert(sizeof(smart_event_record) == 236);
static_assert(offsetof(smart_event_record, enable) == 4);
static_assert(offsetof(smart_event_record, tri_channels_mask) == 8);
static_assert(offsetof(smart_event_record, tri_channels) == 12);
static_assert(offsetof(smart_event_record, tri_alarms) == 80);
static_assert(offsetof(smart_event_record, interval) == 84);
static_assert(offsetof(smart_event_record, email_interval) == 88);
static_assert(offsetof(smart_event_record, tri_chn_alarms) == 92);
static_assert(offsetof(smart_event_record, ptz_interval) == 224);
static_assert(offsetof(smart_event_record, alarmout_interval) == 228);
static_assert(offsetof(smart_event_record, white_interval) == 232);

inline constexpr Field smart_event_fields[] = {
    STORE_FIELD(smart_event_record, id),
    STORE_FIELD(smart_event_record, enable),
    STORE_FIELD(smart_event_record, tri_channels_mask),
    STORE_FIELD(smart_event_record, tri_channels),
    STORE_FIELD(smart_event_record, tri_alarms),
    STORE_FIELD(smart_event_record, interval),
    STORE_FIELD(smart_event_record, email_interval),
    STORE_FIELD(smart_event_record, tri_chn_alarms),
    STORE_FIELD(smart_event_record, ptz_interval),
    STORE_FIELD(smart_event_record, alarmout_interval),
    STORE_FIELD(smart_event_record, white_interval),
};
inline constexpr RecordLayout smart_event_layout{sizeof(smart_event_record), smart_event_fields};

// The tables of one event (or plate mode) and the white-light tables its
// pages use.
struct event_action_tables {
    RecordKind record;
    const RecordKind *effective;
    RecordKind audible;
    RecordKind mail;
    RecordKind ptz;
    const char *white_schedule_table; // white_led_schedule_kinds
    const char *white_params_table;   // white_led_param_kinds
};

#define NVR_EVENT_TABLES(prefix, effective, white)                                                           \
    {                                                                                                         \
        {prefix "_event", &smart_event_layout, "id", MAX_CHANNELS}, effective,                                \
            {prefix "_audible_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},                        \
            {prefix "_mail_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},                           \
            {prefix "_ptz_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS}, white "_whiteled_esche",   \
            white "_white_led_params"                                                                         \
    }

inline constexpr event_action_tables smart_event_tables[SMART_EVENTS] = {
    NVR_EVENT_TABLES("vca_regionin", &smart_event_effective_schedule_kinds[0], "vca_regionin"),
    NVR_EVENT_TABLES("vca_regionexit", &smart_event_effective_schedule_kinds[1], "vca_regionexit"),
    NVR_EVENT_TABLES("vca_motion", &smart_event_effective_schedule_kinds[2], "vca_motion"),
    NVR_EVENT_TABLES("vca_tamper", &smart_event_effective_schedule_kinds[3], "vca_tamper"),
    NVR_EVENT_TABLES("vca_linecross", &smart_event_effective_schedule_kinds[4], "vca_linecross"),
    NVR_EVENT_TABLES("vca_loiter", &smart_event_effective_schedule_kinds[5], "vca_loiter"),
    NVR_EVENT_TABLES("vca_human", &smart_event_effective_schedule_kinds[6], "vca_human"),
    NVR_EVENT_TABLES("vca_people", &smart_event_effective_schedule_kinds[7], "vca_people"),
    NVR_EVENT_TABLES("vca_object", &smart_event_effective_schedule_kinds[8], "vca_object"),
};

// Plate list modes, -1 to 2, at index mode + 1.
inline constexpr int ANPR_MODE_ANY = -1;
inline constexpr int ANPR_MODES = 4;

inline constexpr RecordKind anpr_effective_schedule_kinds[ANPR_MODES] = {
    {"lpr_any_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"lpr_black_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"lpr_white_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
    {"lpr_vistor_effective_schedule", &weekly_schedule_layout, "id", MAX_CHANNELS},
};

// Any plate arms with the visitor list's white light.
inline constexpr event_action_tables anpr_event_tables[ANPR_MODES] = {
    NVR_EVENT_TABLES("lpr_any", &anpr_effective_schedule_kinds[0], "lpr_vistor"),
    NVR_EVENT_TABLES("lpr_black", &anpr_effective_schedule_kinds[1], "lpr_black"),
    NVR_EVENT_TABLES("lpr_white", &anpr_effective_schedule_kinds[2], "lpr_white"),
    NVR_EVENT_TABLES("lpr_vistor", &anpr_effective_schedule_kinds[3], "lpr_vistor"),
};
#undef NVR_EVENT_TABLES

template <size_t N>
constexpr bool event_action_tables_valid(const event_action_tables (&tables)[N])
{
    for (const event_action_tables &t : tables) {
        if (!store_kind_valid(t.record) || store_key_index(t.record) != 0 || t.record.layout != &smart_event_layout)
            return false;
        for (const RecordKind *schedule : {t.effective, &t.audible, &t.mail, &t.ptz})
            if (!store_kind_valid(*schedule) || store_key_index(*schedule) >= 0 ||
                schedule->layout != &weekly_schedule_layout)
                return false;
    }
    return true;
}
static_assert(event_action_tables_valid(smart_event_tables));
static_assert(event_action_tables_valid(anpr_event_tables));

inline bool anpr_mode_valid(int mode)
{
    return mode >= ANPR_MODE_ANY && mode < ANPR_MODE_ANY + ANPR_MODES;
}

// The record of (channel, event): 0, or -1 with out cleared for a channel
// or event out of range.
inline int read_smart_event(std::string_view path, int channel, int event, smart_event_record *out)
{
    if (!smart_event_valid(event)) {
        std::memset(out, 0, sizeof *out);
        return -1;
    }
    return store_read(path, smart_event_tables[event].record, channel, out);
}

// Stores record under (record->id, event); -1 when either is out of range.
inline int write_smart_event(std::string_view path, const smart_event_record *record, int event)
{
    if (!smart_event_valid(event))
        return -1;
    return store_write(path, smart_event_tables[event].record, record->id, record);
}

// The same for the plate event records, by list mode.
inline int read_anpr_event(std::string_view path, int channel, int mode, smart_event_record *out)
{
    if (!anpr_mode_valid(mode)) {
        std::memset(out, 0, sizeof *out);
        return -1;
    }
    return store_read(path, anpr_event_tables[mode + 1].record, channel, out);
}

inline int write_anpr_event(std::string_view path, const smart_event_record *record, int mode)
{
    if (!anpr_mode_valid(mode))
        return -1;
    return store_write(path, anpr_event_tables[mode + 1].record, record->id, record);
}
