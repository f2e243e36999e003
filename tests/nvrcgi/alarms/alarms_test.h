// Shared by the alarm tests: requests through the built nvrcgi with a fresh
// store per test, the schedule helpers of the events tests, and what the
// daemon was told.
#pragma once

#include <string>
#include <vector>

#include "events_test.h"
#include "json_read.h"
#include "records/alarm_chnout_name.h"
#include "records/alarm_in.h"
#include "records/alarm_out.h"
#include "wire/alarms.h"
#include "wire/events.h"

using AlarmsTest = testing_nvr::ModuleTest;

inline alarm_in_record stored_input(int input)
{
    alarm_in_record r;
    read_alarm_in(PATH_CONFIG_DB, input, &r);
    return r;
}

inline alarm_out_record stored_output(int output)
{
    alarm_out_record r;
    read_alarm_out(PATH_CONFIG_DB, output, &r);
    return r;
}

// Sends body to path while coresim listens; the messages nvrcgi sent, in
// order (expected tells how many to wait for).
inline std::vector<testing_nvr::LoggedMessage> post_logged(const std::string &path, const std::string &body,
                                                           size_t expected, std::string *answer = nullptr)
{
    testing_nvr::CoreSim sim(AlarmsTest::root(), "{}");
    EXPECT_TRUE(sim.ready());
    const std::string out = AlarmsTest::post(path, body).out;
    if (answer)
        *answer = out;
    return expected ? testing_nvr::sent(sim, expected) : sim.messages();
}
