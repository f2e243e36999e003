// Shared by the account tests: a root with coresim logging every message,
// requests as the test administrator, and the store seen through SQL.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "oplog.h"
#include "paths.h"
#include "store_sql.h"

namespace account_test {

using namespace testing_nvr;

inline const std::string TEXT_HEADER = "Content-type: text/plain\r\n\r\n";
inline const std::string JSON_HEADER = "Content-type: application/json\r\n\r\n";
inline const std::string REFUSED = "Status: 401 Unauthorized\r\n" + TEXT_HEADER + "CGI ERROR";
inline const std::string FORBIDDEN = "Status: 403 Forbidden\r\n" + TEXT_HEADER + "CGI ERROR";
// A path every live session may use: the network mode, read from the store.
inline constexpr const char *VIEW_PATH = "/7042";

class AccountTest : public ::testing::Test {
protected:
    TempRoot root;
    CoreSim sim{root, "{}"};

    void SetUp() override
    {
        ASSERT_TRUE(sim.ready());
        // The administrator of the runner exists before the test begins.
        ASSERT_FALSE(admin_session_id(root).empty());
    }

    // A request as the test administrator.
    ProcResult post(const std::string &path, const std::string &body)
    {
        return run_nvrcgi(root, {.method = "POST", .path = path, .content_type = "application/json", .body = body});
    }
    std::string answer(const std::string &path, const std::string &body) { return post(path, body).out; }

    // A request with exactly the cookie given and no session of the runner's.
    ProcResult with_cookie(const std::string &path, const std::string &cookie)
    {
        return run_nvrcgi(root, {.path = path, .env = {"HTTP_COOKIE=" + cookie}, .admin_session = false});
    }

    ProcResult login(const std::string &name, const std::string &digest)
    {
        return post("/1000", R"({"userName":")" + name + R"(","md5":")" + digest + R"("})");
    }

    // Whether a request with exactly this session passes admission.
    bool admitted(const std::string &session)
    {
        return with_cookie(VIEW_PATH, "sessionId=" + session).out.rfind("Status:", 0) == std::string::npos;
    }

    std::string config_db() const { return root.at(PATH_CONFIG_DB); }
    std::string config(const std::string &query) const { return sql_value(config_db(), query); }

    // Every message coresim got, once at least count arrived, in the order
    // they were sent: each message has a connection of its own, numbered as
    // coresim accepted them, while the log lines of two connections may
    // come in either order.
    // The log once it holds count messages; with no count, once it has been
    // quiet for a moment, so that notices of the previous request, which are
    // sent without waiting, are in before a test counts from here.
    std::vector<LoggedMessage> messages(size_t count = 0) const
    {
        std::vector<LoggedMessage> log = sim.wait_messages(count, 3000);
        for (int quiet = 0, tries = 0; count == 0 && quiet < 4 && tries < 60; tries++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::vector<LoggedMessage> now = sim.messages();
            quiet = now.size() == log.size() ? quiet + 1 : 0;
            log = std::move(now);
        }
        std::stable_sort(log.begin(), log.end(),
                         [](const LoggedMessage &a, const LoggedMessage &b) { return a.connection < b.connection; });
        return log;
    }

    // The operation-log records among the messages.
    static std::vector<op_log_record> op_logs(const std::vector<LoggedMessage> &log)
    {
        std::vector<op_log_record> out;
        for (const LoggedMessage &m : log)
            if (m.id == 3485 && m.payload.size() == sizeof(op_log_record)) {
                op_log_record rec;
                std::memcpy(&rec, m.payload.data(), sizeof rec);
                out.push_back(rec);
            }
        return out;
    }
};

// The value of a JSON text member of a flat answer ("" when absent).
inline std::string member(const std::string &json, const std::string &key)
{
    size_t at = json.find("\"" + key + "\":\"");
    if (at == std::string::npos)
        return "";
    at += key.size() + 4;
    return json.substr(at, json.find('"', at) - at);
}

} // namespace account_test
