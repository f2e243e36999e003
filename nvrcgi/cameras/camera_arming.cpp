// The arming ("effective") schedules that the recorder keeps for a
// channel's motion event and its smart events, read or written together by
// the camera settings page.
#include <algorithm>
#include <iterator>
#include <memory>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "output.h"
#include "paths.h"
#include "records/motion.h"
#include "records/smart_event_schedule.h"
#include "schedule_json.h"
#include "store.h"

namespace {

constexpr int MOTION_EVENT = -1;

// The schedules by type number, the page's member for each, and whose
// schedule it is: motion's, or a smart event's.
struct arming_schedule {
    const char *member;
    int smart_event; // MOTION_EVENT for motion
};
constexpr arming_schedule ARMING_SCHEDULES[] = {
    {"schedule_motion", MOTION_EVENT},
    {"schedule_region_entrance", 0},
    {"schedule_region_exit", 1},
    {"schedule_advanced_motion", 2},
    {"schedule_tamper_detection", 3},
    {"schedule_line_crossing", 4},
    {"schedule_loitering", 5},
    {"schedule_human_detection", 6},
    {"schedule_people_counting", 7},
};
constexpr int32_t LAST_ARMING_TYPE = static_cast<int32_t>(std::size(ARMING_SCHEDULES)) - 1;

void read_arming(int32_t channel, const arming_schedule &a, weekly_schedule *out)
{
    if (a.smart_event == MOTION_EVENT)
        read_motion_effective_schedule(PATH_CONFIG_DB, channel, out);
    else
        read_smart_event_effective_schedule(PATH_CONFIG_DB, channel, a.smart_event, out);
}

int write_arming(int32_t channel, const arming_schedule &a, const weekly_schedule *schedule)
{
    if (a.smart_event == MOTION_EVENT)
        return write_motion_effective_schedule(PATH_CONFIG_DB, channel, schedule);
    return write_smart_event_effective_schedule(PATH_CONFIG_DB, channel, a.smart_event, schedule);
}

} // namespace

// All nine, in type order; a span without a start time as the page's
// "00:00" placeholder.  A body that is not JSON or names no channel 0 to 63
// gets no answer.
void on_arming_schedules_read(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    if (!body || !body_channel(body.get(), "channel", &channel))
        return;
    auto schedule = std::make_unique<weekly_schedule>();
    json_ptr answer(json_object_new_object());
    for (const arming_schedule &a : ARMING_SCHEDULES) {
        read_arming(channel, a, schedule.get());
        json_object_object_add(answer.get(), a.member, schedule_to_json(*schedule, free_spans::ZERO_TIMES));
    }
    print_json(1, answer.get());
}

// The types from `start` to `end` that exist (0 to 8), each from its
// member.  Every one of them must be there before the first is stored, and
// the channel must be one the store keeps: otherwise nothing is stored and
// nothing printed.
void on_arming_schedules_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel;
    if (!body || !body_channel(body.get(), "channel", &channel))
        return;
    const int32_t first = std::max(json_int_or_zero(body.get(), "start"), 0);
    const int32_t last = std::min(json_int_or_zero(body.get(), "end"), LAST_ARMING_TYPE);
    for (int32_t t = first; t <= last; ++t)
        if (!json_object_object_get_ex(body.get(), ARMING_SCHEDULES[t].member, nullptr))
            return;
    // One change of the store: the set is stored whole or not at all.
    auto schedule = std::make_unique<weekly_schedule>();
    store_change(PATH_CONFIG_DB, [&] {
        for (int32_t t = first; t <= last; ++t) {
            schedule_from_json(body.get(), ARMING_SCHEDULES[t].member, schedule.get());
            if (write_arming(channel, ARMING_SCHEDULES[t], schedule.get()))
                return -1;
        }
        return 0;
    });
    cgi_output(0, "OK");
}
