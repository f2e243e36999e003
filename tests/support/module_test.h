// Shared by the endpoint module tests: one device root for the whole test
// binary (the store reads NVR_ROOT once per process) with a fresh store for
// every test, requests through the built nvrcgi, the common answers, and the
// messages coresim logged.  Header only: the binaries that use it link the
// frame and the store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "harness.h"
#include "json_util.h"
#include "paths.h"
#include "records/camera.h"
#include "store.h"
#include "store_sql.h"

namespace testing_nvr {

inline constexpr const char TEXT_HEADER[] = "Content-type: text/plain\r\n\r\n";
inline constexpr const char JSON_HEADER[] = "Content-type: application/json\r\n\r\n";
inline const std::string TEXT_OK = std::string(TEXT_HEADER) + "OK";
inline const std::string TEXT_CGI_ERROR = std::string(TEXT_HEADER) + "CGI ERROR";
inline const std::string JSON_CGI_ERROR = std::string(JSON_HEADER) + R"({status:"CGI ERROR"})";

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string app = root().at("/mnt/nand/app"); // sets NVR_ROOT first
        store_close_all();
        std::filesystem::remove_all(app);
        forget_admin_session(root()); // its administrator went with the store
    }

public:
    static const TempRoot &root() { return process_root(); }
    static std::string db_file() { return root().at(PATH_CONFIG_DB); }

    // Every row of the settings store, the runners' administrator already
    // in it: equal dumps mean the requests between them changed nothing.
    static std::string store_rows()
    {
        admin_session_id(root());
        return sql_dump(db_file());
    }

    // Stores the camera of channel as enabled, as the simulated recorder's
    // answers for a camera need.
    static void enable_camera(int channel)
    {
        camera_record camera;
        read_camera(PATH_CONFIG_DB, channel, &camera);
        camera.enable = 1;
        write_camera(PATH_CONFIG_DB, &camera);
    }

    static ProcResult get(const std::string &path, const std::string &query = "",
                          std::vector<std::string> env = {})
    {
        return run_nvrcgi(root(), {.path = path, .query = query, .env = std::move(env)});
    }

    static ProcResult post(const std::string &path, const std::string &body, std::vector<std::string> env = {})
    {
        return run_nvrcgi(root(), {.method = "POST",
                                   .path = path,
                                   .content_type = "application/json",
                                   .body = body,
                                   .env = std::move(env)});
    }
};

// The JSON body of an answer, parsed (nullptr when it is not JSON).
inline json_ptr json_answer(const ProcResult &r)
{
    const std::string header = JSON_HEADER;
    if (r.out.compare(0, header.size(), header) != 0)
        return nullptr;
    return json_ptr(json_parse_or_null(r.out.c_str() + header.size()));
}

// The JSON text of an answer as printed, or the whole output marked when
// it is not JSON.
inline std::string json_text_of(const ProcResult &r)
{
    const std::string header = JSON_HEADER;
    return r.out.compare(0, header.size(), header) == 0 ? r.out.substr(header.size()) : "(not JSON) " + r.out;
}

inline std::string plain(json_object *value)
{
    return value ? json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN) : "(none)";
}

// A message's payload as its record (zeros where it is shorter).
template <typename Record>
Record payload_as(const LoggedMessage &m)
{
    Record record{};
    std::memcpy(&record, m.payload.data(), std::min(m.payload.size(), sizeof record));
    return record;
}

// The log in the order nvrcgi sent: each message has its own connection,
// served by a thread of its own, so coresim may log them in another order,
// but it numbers connections as it accepts them.
inline std::vector<LoggedMessage> sent(const CoreSim &sim, size_t count)
{
    std::vector<LoggedMessage> log = sim.wait_messages(count);
    std::stable_sort(log.begin(), log.end(),
                     [](const auto &a, const auto &b) { return a.connection < b.connection; });
    return log;
}

inline std::vector<uint32_t> ids_of(const std::vector<LoggedMessage> &log)
{
    std::vector<uint32_t> ids;
    for (const auto &m : log)
        ids.push_back(m.id);
    return ids;
}

// A message's payload, or a record, as bytes.
inline std::string bytes_of(const LoggedMessage &m)
{
    return std::string(m.payload.begin(), m.payload.end());
}

template <typename Record>
std::string bytes_of(const Record &record)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    return std::string(reinterpret_cast<const char *>(&record), sizeof record);
}

// A message as a test expects nvrcgi to send it.
struct Sent {
    uint32_t id;
    std::string payload;
};

template <typename Record>
Sent msg(uint32_t id, const Record &record)
{
    return {id, bytes_of(record)};
}

// The first messages of the log are the wanted ones, byte for byte.
inline void expect_sent(const std::vector<LoggedMessage> &log, const std::vector<Sent> &want, const std::string &what)
{
    ASSERT_GE(log.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(log[i].id, want[i].id) << what << " #" << i;
        EXPECT_EQ(bytes_of(log[i]), want[i].payload) << what << " #" << i;
    }
}

// A script reply frame carrying these payload bytes, as coresim's "hex" payload.
inline std::string hex_frame(uint32_t type, const std::string &payload)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : payload) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return R"({"type": )" + std::to_string(type) + R"(, "hex": ")" + hex + R"("})";
}

// A script reply frame carrying the records one after the other.
template <typename Record>
std::string frames(uint32_t type, const std::vector<Record> &records)
{
    std::string payload;
    for (const Record &r : records)
        payload += bytes_of(r);
    return hex_frame(type, payload);
}

// A script reply frame carrying a record, or only its first bytes.
template <typename Record>
std::string reply_frame(uint32_t type, const Record &record, size_t bytes = sizeof(Record))
{
    return hex_frame(type, bytes_of(record).substr(0, bytes));
}

// A script that answers message id with the given frames ("" for silence).
inline std::string answer_script(uint32_t id, const std::string &frames)
{
    return frames.empty() ? "{}" : R"({")" + std::to_string(id) + R"(": {"replies": [)" + frames + "]}}";
}

// A script answering each message id with its reply frames (frames joined
// by commas).
inline std::string script(std::initializer_list<std::pair<uint32_t, std::string>> answers)
{
    std::string s = "{";
    for (const auto &[id, frames] : answers)
        s += (s.size() > 1 ? ", \"" : "\"") + std::to_string(id) + R"(": {"replies": [)" + frames + "]}";
    return s + "}";
}

// A member's value as compact JSON text ("(none)" when absent).
inline std::string member(json_object *obj, const char *key)
{
    json_object *value = nullptr;
    return json_object_object_get_ex(obj, key, &value) ? plain(value) : "(none)";
}

// The keys of a JSON object in order, separated by spaces.
inline std::string key_order(json_object *obj)
{
    std::string keys;
    json_object_object_foreach(obj, key, value)
    {
        (void)value;
        keys += std::string(keys.empty() ? "" : " ") + key;
    }
    return keys;
}

} // namespace testing_nvr
