/*
 * Runs nvrcgi as a child process with CGI environment variables and the request body as its input,
 * and keeps one admin session per test root. Sessions come from nvrctl and are cached in a map
 * under a mutex, and the admin user is created the first time a session cannot be made. run_nvrcgi
 * retries once with a fresh session when the cached one draws a 401.
 */
#include "cgi_runner.h"

#include <map>
#include <mutex>

namespace testing_nvr {

namespace {

// admin_session_id and forget_admin_session both take this lock before they touch sessions.
std::mutex sessions_lock;
std::map<std::string, std::string> sessions;  // root path -> session identifier

// If nvrctl cannot make a session, the admin user is added with the test password on input and the
// session is asked for again.
std::string new_admin_session(const TempRoot &root)
{
    ProcResult session = run_process({bin_path("nvrctl"), "session", "new", TEST_ADMIN_NAME}, {root.env()});
    if (session.status != 0) {
        run_process({bin_path("nvrctl"), "user", "add", TEST_ADMIN_NAME, "--type", "0"}, {root.env()},
                    std::string(TEST_ADMIN_PASSWORD) + "\n");
        session = run_process({bin_path("nvrctl"), "session", "new", TEST_ADMIN_NAME}, {root.env()});
    }
    // An empty id means both attempts failed.
    std::string id = session.status == 0 ? session.out : "";
    // Trailing CR and LF are stripped, so the id can go straight into a cookie.
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

// The environment holds the call's variables, plus the cookie when a session is given, followed by
// the root, the time scale, PATH and the CGI request variables.
ProcResult run_once(const TempRoot &root, const CgiCall &call, const std::string &session)
{
    // The call's own variables come first: getenv takes the first of a name.
    std::vector<std::string> env = session.empty() ? call.env : with_session_cookie(call.env, session);
    // The platform tools nvrcgi runs by name (kxprofile, kxchip_update) are ours, in the build.
    env.insert(env.end(), {root.env(), TEST_TIME_SCALE, "PATH=" + bin_path("") + ":/usr/bin:/bin", "REQUEST_METHOD=" + call.method,
                           "PATH_INFO=" + call.path, "QUERY_STRING=" + call.query, "REMOTE_ADDR=127.0.0.1",
                           "SERVER_PROTOCOL=HTTP/1.1"});
    if (!call.content_type.empty())
        env.push_back("CONTENT_TYPE=" + call.content_type);
    // CONTENT_LENGTH is set only for a non-empty body.
    if (!call.body.empty())
        env.push_back("CONTENT_LENGTH=" + std::to_string(call.body.size()));
    return run_process({bin_path("nvrcgi")}, env, call.body);
}

} // namespace

std::string admin_session_id(const TempRoot &root, bool fresh)
{
    std::lock_guard<std::mutex> hold(sessions_lock);
    // operator[] inserts an empty id for a new root, which the check below then fills.
    std::string &id = sessions[root.path()];
    if (fresh || id.empty())
        id = new_admin_session(root);
    return id;
}

void forget_admin_session(const TempRoot &root)
{
    std::lock_guard<std::mutex> hold(sessions_lock);
    sessions.erase(root.path());
}

std::vector<std::string> with_session_cookie(std::vector<std::string> env, const std::string &id)
{
    const std::string name = "HTTP_COOKIE=";
    for (std::string &e : env)
        if (e.rfind(name, 0) == 0) {
            // An existing cookie gets "; sessionId=" appended, so HTTP_COOKIE=a=1 becomes
            // HTTP_COOKIE=a=1; sessionId=ID; an empty cookie gets sessionId=ID with no separator.
            e += (e.size() > name.size() ? "; sessionId=" : "sessionId=") + id;
            return env;
        }
    env.push_back(name + "sessionId=" + id);
    return env;
}

ProcResult run_nvrcgi(const TempRoot &root, const CgiCall &call)
{
    if (!call.admin_session)
        return run_once(root, call, "");
    ProcResult r = run_once(root, call, admin_session_id(root));
    // A 401 answer means the cached session was not accepted, so the call is repeated once with a
    // new session; a second 401 is returned unchanged.
    if (r.out.rfind("Status: 401", 0) == 0)
        r = run_once(root, call, admin_session_id(root, true));
    return r;
}

} // namespace testing_nvr
