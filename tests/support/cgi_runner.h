// Runs the built nvrcgi as the web server would, for one request.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

namespace testing_nvr {

struct CgiCall {
    std::string method = "GET";
    std::string path;
    std::string query;
    std::string content_type;
    std::string body;
    std::vector<std::string> env;  // further "NAME=VALUE" variables
    // nvrcgi admits only requests of a live session.  By default the call
    // carries the "sessionId" cookie of a session of the administrator
    // TEST_ADMIN_NAME (added to any HTTP_COOKIE of env); false sends no
    // session of the runner's (give HTTP_COOKIE in env for a cookie of your own).
    bool admin_session = true;
};

// The administrator the runners create in a root at their first call there.
inline constexpr const char *TEST_ADMIN_NAME = "admin";
inline constexpr const char *TEST_ADMIN_PASSWORD = "test-admin-password";
// Its MD5 hex digest, what a browser sends as "md5" to log in.
inline constexpr const char *TEST_ADMIN_DIGEST = "a7376ccae2a36c36c059ca07db09bb35";

// An identifier of a live session of TEST_ADMIN_NAME in root: the one handed
// out before, unless fresh is set or there is none yet.  The administrator
// is added (build/bin/nvrctl) when the root has no user of that name.
// Empty when nvrctl fails.
std::string admin_session_id(const TempRoot &root, bool fresh = false);

// Drops the identifier kept for root, for a test that wiped the root's
// store: the next admin_session_id adds the administrator again.
void forget_admin_session(const TempRoot &root);

// HTTP_COOKIE of env with "sessionId=<id>" appended, or added when env has none.
std::vector<std::string> with_session_cookie(std::vector<std::string> env, const std::string &id);

// The messaging layer's sleeps and polls run this many times faster in
// CGI runs started by tests: the usual 40 s wait for a reply becomes 1.6 s,
// short enough for the tests of silence, long enough that a daemon answering
// on a loaded machine (or under the sanitizers) is never taken for silent.
inline constexpr const char *TEST_TIME_SCALE = "NVR_TIME_SCALE=25";

// One request.  A call with admin_session that is refused (its session was
// ended by a logout, a delete or the test itself) is sent once more with a
// fresh session: a refused request ran no handler, so nothing happens twice.
ProcResult run_nvrcgi(const TempRoot &root, const CgiCall &call);

} // namespace testing_nvr
