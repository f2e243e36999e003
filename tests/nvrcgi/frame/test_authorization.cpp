// Authorization through the built nvrcgi: a session of each account type
// reaches exactly the endpoints that its type may run, by the class of their
// bindings; the others answer 403 before anything is read, stored or sent.
// The registry is walked, so endpoints added later are covered by the same
// test, and one added without a class fails test_modules.
#include <string>

#include <gtest/gtest.h>

#include "access.h"
#include "cgi_runner.h"
#include "coresim_runner.h"
#include "modules.h"
#include "registry_walk.h"
#include "paths.h"
#include "store_sql.h"

using namespace testing_nvr;

namespace {

const std::string FORBIDDEN = "Status: 403 Forbidden\r\nContent-type: text/plain\r\n\r\nCGI ERROR";
constexpr int TYPES = 3; // the account types that can log in

bool refused(const ProcResult &r)
{
    return r.out.rfind("Status: 40", 0) == 0;
}

// A root with a user of each account type ("type0" to "type2") and the
// simulated recorder, which answers what admitted requests ask.
class Authorization : public ::testing::Test {
protected:
    TempRoot root;
    CoreSim sim{root, {"--recorder"}};

    void SetUp() override
    {
        ASSERT_TRUE(sim.ready());
        for (int type = 0; type < TYPES; type++)
            ASSERT_EQ(run_process({bin_path("nvrctl"), "user", "add", user(type), "--type", std::to_string(type)},
                                  {root.env()}, "password\n")
                          .status,
                      0);
    }

    static std::string user(int type) { return "type" + std::to_string(type); }

    // The call with a fresh session of the account type: an admitted call
    // may be the logout, which ends its session.
    ProcResult as(int type, CgiCall call)
    {
        ProcResult session = run_process({bin_path("nvrctl"), "session", "new", user(type)}, {root.env()});
        EXPECT_EQ(session.status, 0);
        call.env.push_back("HTTP_COOKIE=sessionId=" + session.out.substr(0, session.out.find('\n')));
        call.admin_session = false;
        return run_nvrcgi(root, call);
    }
};

class AuthorizationWalk : public Authorization, public ::testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(AuthorizationWalk, EachAccountTypeRunsWhatItsClassAllows)
{
    const auto table = nvrcgi_modules()[GetParam()].table;
    const std::string store_before = sql_dump(root.at(PATH_CONFIG_DB));
    // The refusals first, while no message of an admitted request can be
    // on its way to the daemon.
    for (const webreq &w : table)
        for (int type = 0; type < TYPES; type++) {
            if (account_may(type, w.access))
                continue;
            const std::string what = std::string(w.path) + " as type " + std::to_string(type);
            EXPECT_EQ(as(type, probe_upload(w.path)).out, FORBIDDEN) << what;
            const std::string line = "403 Forbidden: path " + std::string(w.path) + ", user " + user(type) +
                                     ", class " + access_class_name(w.access) + "\n";
            EXPECT_NE(read_file(root.at(PATH_CGI_LOG)).find(line), std::string::npos) << what;
        }
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(sql_dump(root.at(PATH_CONFIG_DB)), store_before);
    EXPECT_FALSE(file_exists(root.at(PROBE_UPLOAD)));

    for (const webreq &w : table) {
        for (int type = 0; type < TYPES; type++) {
            if (account_may(type, w.access)) {
                EXPECT_FALSE(refused(as(type, {.path = w.path}))) << w.path << " as type " << type;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, AuthorizationWalk, ::testing::Range<size_t>(0, nvrcgi_modules().size()),
                         module_test_name);

TEST_F(Authorization, PathsNoModuleBindsAreForAdministrators)
{
    EXPECT_EQ(as(1, {.path = "/9999"}).out, FORBIDDEN);
    EXPECT_EQ(as(0, {.path = "/9999"}).out, "");
}

TEST(Access, WhatEachAccountTypeMayRun)
{
    const struct {
        int32_t type;
        access_class highest; // every class up to this one, none above
    } cases[] = {
        {0, ACCESS_ADMINISTER}, {1, ACCESS_CONFIGURE}, {2, ACCESS_OPERATE},
        {3, ACCESS_PUBLIC},     {4, ACCESS_PUBLIC},    {-1, ACCESS_PUBLIC},
    };
    for (const auto &c : cases) {
        for (access_class a : {ACCESS_PUBLIC, ACCESS_VIEW, ACCESS_OPERATE, ACCESS_CONFIGURE, ACCESS_ADMINISTER})
            EXPECT_EQ(account_may(c.type, a), a <= c.highest) << "type " << c.type << ", " << access_class_name(a);
        // A class never given counts as the most trusted.
        EXPECT_EQ(account_may(c.type, ACCESS_UNSET), c.type == 0) << "type " << c.type;
    }
}
