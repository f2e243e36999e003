// Shared by the playback tests: requests through the built nvrcgi in one
// device root per test process, all in UTC so that time texts are fixed
// (coresim inherits the test's TZ), scripts for coresim, and the expected
// request records.
#pragma once

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "module_test.h"
#include "text.h"
#include "wire/playback.h"

class PlaybackTest : public testing_nvr::ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        setenv("TZ", "UTC0", 1);
        tzset();
    }

    static testing_nvr::ProcResult get(const std::string &path, const std::string &query)
    {
        return ModuleTest::get(path, query, {"TZ=UTC0"});
    }

    static testing_nvr::ProcResult post(const std::string &path, const std::string &body)
    {
        return ModuleTest::post(path, body, {"TZ=UTC0"});
    }
};

// Fixed-width text fields filled the way nvrcgi fills them.
template <size_t N>
void set_text(char (&field)[N], const char *text)
{
    copy_text(field, text);
}

inline session_list_msg session_list(std::vector<int32_t> ids, int32_t count, std::vector<int32_t> speeds = {})
{
    session_list_msg list{};
    for (size_t i = 0; i < ids.size(); ++i)
        list.session_ids[i] = ids[i];
    for (size_t i = 0; i < speeds.size(); ++i)
        list.speeds[i] = speeds[i];
    list.count = count;
    return list;
}

inline section_record section(int32_t channel, int32_t sid, int32_t type, int32_t lock, const char *start,
                              const char *end)
{
    section_record s{};
    s.channel = channel;
    s.session_id = sid;
    s.record_type = type;
    s.lock = lock;
    set_text(s.start_time, start);
    set_text(s.end_time, end);
    return s;
}
