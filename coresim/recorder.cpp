/*
 * Dispatches every message the simulated recorder receives. recorder_replies walks the recorder's
 * own table and then each area's table, and calls every answer registered for the id, collecting
 * their replies; an id with no entry yields an empty list. recorder_configure stores the settings
 * used by the start-page answer and raises the readiness marker, and recorder_stop drops it. It
 * also holds helpers the areas share: day_recorded decides which days hold recordings, and
 * camera_in_use reads the stored camera record.
 */
#include "recorder.h"

#include "admin_answers.h"
#include "alarm_answers.h"
#include "camera_answers.h"
#include "cert_answers.h"
#include "clip_answers.h"
#include "event_answers.h"
#include "analytics_answers.h"
#include "image_answers.h"
#include "log_answers.h"
#include "network_answers.h"
#include "overlay_answers.h"
#include "playback_answers.h"
#include "storage_answers.h"
#include "stream_answers.h"
#include "ptz_answers.h"
#include "status_answers.h"
#include "upgrade_answers.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "params.h"
#include "paths.h"
#include "records/camera.h"
#include "wire/recording.h"

namespace {

// recorder_configure replaces this as a whole, and answer_start_page reads it.
recorder_settings settings;

// 3504: may the client go straight to the main page?
void answer_start_page(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, settings.start_page_answer));
}

// 2285: switch ANR on the listed channels; every switch succeeds.
void answer_set_anr(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    anr_request asked = request_record<anr_request>(request);
    anr_result result{};
    // The count is clamped so copy_n stays inside both channel arrays; a negative count copies
    // nothing.
    result.count = std::clamp(asked.list.count, 0, MAX_CHANNELS);
    std::copy_n(asked.list.channels, result.count, result.channels);
    // The reply echoes the requested setting as if it had been applied.
    result.anr = asked.cam_anr;
    replies->push_back(record_reply(id, result));
}

camera_record stored_camera(int channel)
{
    camera_record camera;
    // The record is read from the configuration database on every call; nothing is cached.
    read_camera(PATH_CONFIG_DB, channel, &camera);
    return camera;
}

// 2286: ANR needs an enabled camera of the maker's own protocol off the PoE ports.
void answer_anr_support(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    channel_id_msg asked = request_record<channel_id_msg>(request);
    camera_record camera = stored_camera(asked.channel);
    anr_support support{asked.channel, camera.enable && camera.camProtocol == 2 && camera.poechannel == 0};
    replies->push_back(record_reply(id, support));
}

// 3218: every channel the device offers; an enabled camera has both streams.
void answer_stream_list(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    stream_list list{};
    // The device's channel count comes from max_cameras, which defaults to 32 and is clamped to
    // the array size.
    list.count = std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, MAX_CHANNELS);
    for (int c = 0; c < list.count; ++c) {
        int32_t present = stored_camera(c).enable ? 1 : 0;
        list.primary[c] = present;
        list.secondary[c] = present;
    }
    replies->push_back(record_reply(id, list));
}

// 3493: the record calendar of the channel marked in the request.
void answer_record_calendar(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    calendar_request asked = request_record<calendar_request>(request);
    // The first '1' in the mask picks the channel. For example, a mask starting "001" gives
    // channel 2; a mask with no '1' gives channel 0.
    const char *mark = static_cast<const char *>(std::memchr(asked.channel_mask, '1', sizeof asked.channel_mask));
    calendar_reply calendar{};
    calendar.channel = mark ? static_cast<int32_t>(mark - asked.channel_mask) : 0;
    // days[d] stands for day d + 1. Days past the month's end come out 0, because day_recorded
    // rejects them.
    for (int d = 0; d < CALENDAR_DAYS; ++d)
        calendar.days[d] = day_recorded(asked.year, asked.month, d + 1, calendar.channel) ? 1 : 0;
    replies->push_back(record_reply(id, calendar));
}

// Entries are matched by id alone; the same id in two tables means both answers run.
constexpr recorder_answer ANSWERS[] = {
    {3504, answer_start_page},
    {2285, answer_set_anr},
    {2286, answer_anr_support},
    {3218, answer_stream_list},
    {3493, answer_record_calendar},
};

// The recorder's own answers, then each area's table.
const std::span<const recorder_answer> AREAS[] = {
    ANSWERS,
    camera_recorder_answers,
    image_recorder_answers,
    playback_recorder_answers,
    event_recorder_answers,
    analytics_recorder_answers,
    storage_recorder_answers,
    ptz_recorder_answers,
    status_recorder_answers,
    log_recorder_answers,
    clip_recorder_answers,
    stream_recorder_answers,
    admin_recorder_answers,
    network_recorder_answers,
    alarm_recorder_answers,
    upgrade_recorder_answers,
    overlay_recorder_answers,
    cert_recorder_answers,
};

} // namespace

bool day_recorded(int year, int month, int day, int channel)
{
    // Noon, together with tm_isdst -1, lets mktime work out daylight saving itself, so a clock
    // change cannot move the date into another day.
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = 12;
    date.tm_isdst = -1;
    std::time_t when = std::mktime(&date);
    // mktime normalises out-of-range days; 31 April becomes 1 May, tm_mon no longer equals month -
    // 1, and the result is false. Today counts only from local noon.
    if (when == static_cast<std::time_t>(-1) || date.tm_mon != month - 1 || when > std::time(nullptr))
        return false; // past the month's end, or still to come
    // For channel 0 the gaps fall on days 4, 13, 22 and 31; for channel 3 on days 1, 10, 19 and
    // 28.
    return (day + channel) % 9 != 4;
}

bool camera_in_use(int32_t channel)
{
    return stored_camera(channel).enable == 1;
}

void recorder_configure(const recorder_settings &s)
{
    settings = s;
    admin_ready_marker(true);
}

void recorder_stop()
{
    admin_ready_marker(false);
}

std::vector<sim_reply> recorder_replies(uint32_t id, std::span<const uint8_t> payload)
{
    std::vector<sim_reply> replies;
    // All matching answers run, and their replies are appended in table order, not just the first
    // match.
    for (std::span<const recorder_answer> area : AREAS)
        for (const recorder_answer &a : area)
            if (a.id == id)
                a.answer(id, payload, &replies);
    return replies;
}
