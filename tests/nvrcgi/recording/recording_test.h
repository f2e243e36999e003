// Shared by the recording tests: one device root for the whole binary (the
// store reads NVR_ROOT once per process) with a fresh store for every test,
// CGI calls through the built nvrcgi, and the records of coresim's log.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "harness.h"
#include "json_util.h"
#include "paths.h"
#include "store.h"

class RecordingTest : public ::testing::Test {
protected:
    static const testing_nvr::TempRoot &root() { return testing_nvr::process_root(); }

    void SetUp() override
    {
        const std::string app = root().at("/mnt/nand/app");  // sets NVR_ROOT first
        store_close_all();
        std::filesystem::remove_all(app);
    }

    static testing_nvr::ProcResult get(const std::string &path, const std::string &query)
    {
        return testing_nvr::run_nvrcgi(root(), {.path = path, .query = query});
    }

    static testing_nvr::ProcResult post(const std::string &path, const std::string &body)
    {
        return testing_nvr::run_nvrcgi(
            root(), {.method = "POST", .path = path, .content_type = "application/json", .body = body});
    }
};

inline constexpr const char TEXT_HEADER[] = "Content-type: text/plain\r\n\r\n";
inline constexpr const char JSON_HEADER[] = "Content-type: application/json\r\n\r\n";

// The JSON body of an answer, parsed (nullptr when it is not JSON).
inline json_ptr json_answer(const testing_nvr::ProcResult &r)
{
    const std::string header = JSON_HEADER;
    if (r.out.compare(0, header.size(), header) != 0)
        return nullptr;
    return json_ptr(json_parse_or_null(r.out.c_str() + header.size()));
}

inline std::string plain(json_object *value)
{
    return value ? json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN) : "(none)";
}

// A message's payload as its record (zeros where it is shorter).
template <typename Record>
Record payload_as(const testing_nvr::LoggedMessage &m)
{
    Record record{};
    std::memcpy(&record, m.payload.data(), std::min(m.payload.size(), sizeof record));
    return record;
}

// The log in the order nvrcgi sent: each message has its own connection,
// served by a thread of its own, so coresim may log them in another order,
// but it numbers connections as it accepts them.
inline std::vector<testing_nvr::LoggedMessage> sent(const testing_nvr::CoreSim &sim, size_t count)
{
    std::vector<testing_nvr::LoggedMessage> log = sim.wait_messages(count);
    std::stable_sort(log.begin(), log.end(),
                     [](const auto &a, const auto &b) { return a.connection < b.connection; });
    return log;
}

inline std::vector<uint32_t> ids_of(const std::vector<testing_nvr::LoggedMessage> &log)
{
    std::vector<uint32_t> ids;
    for (const auto &m : log)
        ids.push_back(m.id);
    return ids;
}

// A script reply frame carrying a record, as coresim's "hex" payload.
template <typename Record>
std::string reply_frame(uint32_t type, const Record &record, size_t bytes = sizeof(Record))
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    const auto *p = reinterpret_cast<const unsigned char *>(&record);
    for (size_t i = 0; i < bytes; ++i) {
        hex += digits[p[i] >> 4];
        hex += digits[p[i] & 15];
    }
    return R"({"type": )" + std::to_string(type) + R"(, "hex": ")" + hex + R"("})";
}

// A script that answers message id with the given frames ("" for silence).
inline std::string answer_script(uint32_t id, const std::string &frames)
{
    return frames.empty() ? "{}" : R"({")" + std::to_string(id) + R"(": {"replies": [)" + frames + "]}}";
}
