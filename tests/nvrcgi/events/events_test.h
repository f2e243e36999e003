// Shared by the events tests: one device root for the whole binary (the
// store reads NVR_ROOT once per process), a fresh store for every test,
// requests through the built nvrcgi, schedule texts and store snapshots.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "harness.h"
#include "module_test.h"
#include "paths.h"
#include "records/motion.h"
#include "records/ptz_linkage.h"
#include "records/white_led.h"
#include "records/white_led_schedule.h"
#include "schedule_json.h"
#include "store.h"
#include "store_sql.h"
#include "text.h"
#include "wire/events.h"

using EventsTest = testing_nvr::ModuleTest;

// A schedule as a page sends it: day `day` holds span (a [start, end,
// action] array text) first, every other day and span is empty.
inline std::string week_with(int day, const std::string &span)
{
    std::string days = "[";
    for (int d = 0; d < day; ++d)
        days += "[],";
    return days + "[" + span + "]]";
}

// The stored schedule's first span of a day as its answer object.
inline std::string first_span(const weekly_schedule &schedule, int day)
{
    json_ptr span(schedule_span_to_json(schedule.days[day].spans[0]));
    return testing_nvr::plain(span.get());
}

// Everything the store keeps of a channel's motion event, as bytes: equal
// snapshots mean the channel's settings did not change.
inline std::string motion_snapshot(int channel)
{
    std::string bytes;
    auto add = [&bytes](const auto &record) {
        bytes.append(reinterpret_cast<const char *>(&record), sizeof record);
    };
    motion_record r;
    read_motion(PATH_CONFIG_DB, channel, &r);
    add(r);
    weekly_schedule schedule;
    for (const RecordKind *kind : {&motion_effective_schedule_kind, &motion_audible_schedule_kind,
                                   &motion_email_schedule_kind, &motion_ptz_schedule_kind, &motion_schedule_kind}) {
        store_read(PATH_CONFIG_DB, *kind, channel, &schedule);
        add(schedule);
    }
    white_led_schedule_key key{channel, "motion_whiteled_esche"};
    read_whiteled_effective_schedule(PATH_CONFIG_DB, &key, &schedule);
    add(schedule);
    white_led_params params;
    read_whiteled_params(PATH_CONFIG_DB, channel, &params, "motion_white_led_params", nullptr);
    add(params);
    ptz_linkage linkage[PTZ_LINKAGE_ENTRIES];
    read_ptz_params(PATH_CONFIG_DB, PTZ_LINKAGE_MOTION, channel, linkage, nullptr);
    add(linkage);
    return bytes;
}
