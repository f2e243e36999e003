// Admission through the built nvrcgi: every registered endpoint that is not
// public refuses requests without a live session, and every endpoint
// refuses cross-site requests, without running its handler.  The registry
// is walked, so endpoints added later are covered by the same test.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "admission.h"
#include "cgi_runner.h"
#include "coresim_runner.h"
#include "modules.h"
#include "registry_walk.h"
#include "records/session.h"
#include "session.h"
#include "paths.h"
#include "session_slots.h"
#include "store_sql.h"
#include "text.h"

using namespace testing_nvr;

namespace {

const std::string REFUSED = "Status: 401 Unauthorized\r\nContent-type: text/plain\r\n\r\nCGI ERROR";

std::vector<std::string> module_paths(size_t module, bool with_public = true)
{
    std::vector<std::string> paths;
    for (const webreq &w : nvrcgi_modules()[module].table)
        if (with_public || w.access != ACCESS_PUBLIC)
            paths.push_back(w.path);
    return paths;
}

class Admission : public ::testing::Test {
protected:
    TempRoot root;
    CoreSim sim{root, "{}"};
    std::string store_before;

    void SetUp() override
    {
        ASSERT_TRUE(sim.ready());
        ASSERT_FALSE(admin_session_id(root).empty());
        store_before = sql_dump(root.at(PATH_CONFIG_DB));
    }

    // The request was refused with the usual answer.
    void expect_refused(const CgiCall &call, const std::string &what)
    {
        ProcResult r = run_nvrcgi(root, call);
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, REFUSED) << what;
    }

    // Nothing of a handler happened: the store is as it was, no message
    // reached the daemon, no upload was moved into place.
    void expect_nothing_ran(const std::string &path)
    {
        EXPECT_EQ(sql_dump(root.at(PATH_CONFIG_DB)), store_before) << path;
        EXPECT_TRUE(sim.messages().empty()) << path;
        EXPECT_FALSE(file_exists(root.at(PROBE_UPLOAD))) << path;
    }

    // An identifier of an administrator's session that ran past its limits
    // long ago, written straight into the session table.
    std::string expired_session(int n)
    {
        char id[33];
        std::snprintf(id, sizeof id, "%032d", n);
        char hash[65];
        session_id_hash(id, hash);
        session_record s{};
        s.id = 63;
        s.created = s.last_used = s.idle_seconds = s.lifetime_seconds = 1;
        copy_text(s.user_name, "admin");
        copy_text(s.id_hash, hash);
        EXPECT_TRUE(put_session(root.at(PATH_SESSION_FILE), s));
        return id;
    }
};

// The walks run module by module, each a test of its own.
class AdmissionWalk : public Admission, public ::testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(AdmissionWalk, EveryNonPublicEndpointNeedsALiveSession)
{
    int n = 0;
    for (const std::string &path : module_paths(GetParam(), false)) {
        expect_refused({.path = path, .query = "{}", .admin_session = false}, path + " without cookie");

        CgiCall unknown{.method = "POST", .path = path, .content_type = "application/json", .body = "{}",
                        .env = {"HTTP_COOKIE=userName=admin; sessionId=" + std::string(32, '7')},
                        .admin_session = false};
        expect_refused(unknown, path + " with an unknown session");

        CgiCall expired = probe_upload(path);
        expired.env = {"HTTP_COOKIE=sessionId=" + expired_session(++n)};
        expired.admin_session = false;
        expect_refused(expired, path + " with an expired session");
        expect_nothing_ran(path);
    }
}

TEST_P(AdmissionWalk, EveryEndpointRefusesCrossSiteRequests)
{
    // With a live session: only the foreign origin stands in the way.
    const std::string cookie = "HTTP_COOKIE=sessionId=" + admin_session_id(root);
    for (const std::string &path : module_paths(GetParam())) {
        CgiCall origin{.path = path, .query = "{}",
                       .env = {cookie, "HTTP_HOST=192.168.1.20", "HTTP_ORIGIN=http://evil.example"},
                       .admin_session = false};
        expect_refused(origin, path + " from another origin");
        CgiCall referer = probe_upload(path);
        referer.env = {cookie, "HTTP_HOST=192.168.1.20", "HTTP_REFERER=http://evil.example/page.html"};
        referer.admin_session = false;
        expect_refused(referer, path + " referred by another site");
        expect_nothing_ran(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, AdmissionWalk, ::testing::Range<size_t>(0, nvrcgi_modules().size()),
                         module_test_name);

TEST_F(Admission, SameSiteAndHeaderlessRequestsPass)
{
    const std::vector<std::vector<std::string>> envs = {
        {},
        {"HTTP_HOST=192.168.1.20:8080", "HTTP_ORIGIN=http://192.168.1.20:8080"},
        {"HTTP_HOST=192.168.1.20", "HTTP_REFERER=http://192.168.1.20/html/index.html"},
        {"HTTP_HOST=NVR.local", "HTTP_ORIGIN=https://nvr.local:443"},
    };
    for (const auto &env : envs) {
        ProcResult r = run_nvrcgi(root, {.path = "/6077", .env = env});
        EXPECT_EQ(r.out, "Content-type: text/plain\r\n\r\nOK") << (env.empty() ? "no headers" : env.back());
    }
    // Public paths answer without a session.
    ProcResult r = run_nvrcgi(root, {.path = "/json", .query = "lang=xx", .admin_session = false});
    EXPECT_EQ(r.out.find("401"), std::string::npos) << r.out;
}

TEST(CrossSite, OriginOrRefererAgainstTheHost)
{
    struct Case {
        const char *origin, *referer, *host;
        bool cross;
    } cases[] = {
        {"", "", "192.168.1.20", false},
        {"", "", "", false},
        {"http://192.168.1.20", "", "192.168.1.20", false},
        {"http://192.168.1.20:80", "", "192.168.1.20", false},
        {"https://192.168.1.20", "", "192.168.1.20:443", false},
        {"http://192.168.1.20:8080", "", "192.168.1.20:8080", false},
        {"http://192.168.1.20:8080", "", "192.168.1.20", true},
        {"http://192.168.1.21", "", "192.168.1.20", true},
        {"http://192.168.1.20.evil.example", "", "192.168.1.20", true},
        {"null", "", "192.168.1.20", true},
        {"http://192.168.1.20", "", "", true},
        // The Origin decides when there is one; the Referer only without it.
        {"http://192.168.1.20", "http://evil.example/", "192.168.1.20", false},
        {"http://evil.example", "http://192.168.1.20/", "192.168.1.20", true},
        {"", "http://192.168.1.20/html/index.html?x=1", "192.168.1.20", false},
        {"", "http://user@192.168.1.20/x", "192.168.1.20", false},
        {"", "http://evil.example/?h=192.168.1.20", "192.168.1.20", true},
        {"", "not a url", "192.168.1.20", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(is_cross_site(c.origin, c.referer, c.host), c.cross)
            << c.origin << " | " << c.referer << " | " << c.host;
}
