// Sessions in-process: identifiers, what the server keeps of them, limits,
// the cookie check.  One device root for the test binary (the root is read
// once per process), sessions and settings cleared for every test.
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "harness.h"
#include "params.h"
#include "paths.h"
#include "records/login_failure.h"
#include "session.h"
#include "store_sql.h"
#include "text.h"

namespace {

class Sessions : public ::testing::Test {
protected:
    static const testing_nvr::TempRoot &root() { return testing_nvr::process_root(); }

    void SetUp() override
    {
        const std::string &path = root().path();  // sets NVR_ROOT before the first device_root()
        ASSERT_EQ(device_root(), path);
        store_close_all();
        std::filesystem::remove_all(root().at(PATH_PRIVATE_DIR));
        std::filesystem::remove_all(root().at("/mnt"));
    }

    // Opens a session and returns its identifier and record.
    static std::string open(int32_t user_id, const char *name, session_record *out = nullptr)
    {
        user_record user{};
        user.id = user_id;
        copy_text(user.name, name);
        session_id_text id;
        EXPECT_EQ(session_open(user, id), 0);
        session_record s;
        EXPECT_EQ(session_lookup(id, session_clock(), out ? out : &s), 0);
        return id;
    }

    static bool live(const std::string &id, uint32_t now)
    {
        session_record s;
        return session_lookup(id, now, &s) == 0;
    }
};

} // namespace

TEST_F(Sessions, IdentifiersAreDigitsAndNeverRepeat)
{
    std::set<std::string> seen;
    int digit_count[10] = {};
    for (int i = 0; i < 2000; i++) {
        session_id_text id;
        ASSERT_EQ(new_session_id(id), 0);
        ASSERT_TRUE(std::regex_match(id, std::regex(R"(\d{32})"))) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
        for (const char *p = id; *p; p++)
            digit_count[*p - '0']++;
    }
    // 64000 digits: every digit turns up thousands of times.
    for (int d = 0; d < 10; d++)
        EXPECT_GT(digit_count[d], 5000) << d;
}

TEST_F(Sessions, OnlyTheHashIsKept)
{
    session_record s;
    std::string id = open(4, "alice", &s);
    char hash[65];
    session_id_hash(id, hash);
    EXPECT_STREQ(s.id_hash, hash);
    EXPECT_EQ(std::string(hash).size(), 64u);
    EXPECT_EQ(s.user_id, 4);
    EXPECT_STREQ(s.user_name, "alice");
    EXPECT_EQ(testing_nvr::read_file(root().at(PATH_SESSION_FILE)).find(id), std::string::npos);

    // Identifiers that are not 32 digits are not even looked up.
    for (std::string bad : {id.substr(1), id + "0", "a" + id.substr(1), std::string(""), std::string(hash)})
        EXPECT_FALSE(live(bad, session_clock())) << bad;
}

TEST_F(Sessions, IdleAndAbsoluteLimits)
{
    set_param_int(PATH_CONFIG_DB, SESSION_IDLE_KEY, 100);
    set_param_int(PATH_CONFIG_DB, SESSION_LIFETIME_KEY, 250);
    session_record s;
    std::string id = open(1, "u", &s);
    const uint32_t t0 = s.created;
    EXPECT_EQ(s.idle_seconds, 100u);
    EXPECT_EQ(s.lifetime_seconds, 250u);

    // Each use moves the idle limit on; the absolute one stays.
    EXPECT_TRUE(live(id, t0 + 99));
    EXPECT_TRUE(live(id, t0 + 198));
    ASSERT_EQ(read_session(PATH_SESSION_FILE, s.id, &s), 0);
    EXPECT_EQ(s.last_used, t0 + 198);
    EXPECT_TRUE(live(id, t0 + 249));
    EXPECT_FALSE(live(id, t0 + 250));
    // Expired is ended: not live again even at an earlier time.
    EXPECT_FALSE(live(id, t0 + 1));

    std::string idle = open(1, "u", &s);
    EXPECT_FALSE(live(idle, s.last_used + 100));

    // Another request that read the clock later may have stamped the use
    // already: this one's earlier clock neither refuses nor ends the session,
    // nor moves its last use back.
    std::string busy = open(1, "u", &s);
    const uint32_t used = s.last_used;
    EXPECT_TRUE(live(busy, used - 1));
    EXPECT_TRUE(live(busy, used - SESSION_CLOCK_SLACK_SECONDS));
    ASSERT_EQ(read_session(PATH_SESSION_FILE, s.id, &s), 0);
    EXPECT_EQ(s.last_used, used);
    // A clock far behind the session's stamps (another boot's) is not trusted.
    ASSERT_GT(s.created, SESSION_CLOCK_SLACK_SECONDS);
    EXPECT_FALSE(live(busy, s.created - SESSION_CLOCK_SLACK_SECONDS - 1));
}

TEST_F(Sessions, LimitSettingsBelowOneFallBackToTheFactoryValues)
{
    set_param_int(PATH_CONFIG_DB, SESSION_IDLE_KEY, 0);
    set_param_value(PATH_CONFIG_DB, SESSION_LIFETIME_KEY, "soon");
    session_record s;
    open(1, "u", &s);
    EXPECT_EQ(s.idle_seconds, static_cast<uint32_t>(std::atoi(SESSION_IDLE_DEFAULT)));
    EXPECT_EQ(s.lifetime_seconds, static_cast<uint32_t>(std::atoi(SESSION_LIFETIME_DEFAULT)));
}

TEST_F(Sessions, ALoginBeyondTheTablePushesOutTheLeastRecentlyUsed)
{
    const uint32_t now = session_clock();
    std::string first = open(1, "u");
    std::string second = open(1, "u");
    for (int i = 2; i < MAX_SESSION_COUNT; i++)
        open(1, "u");
    // The first is used again later, so the second is now the oldest.
    ASSERT_TRUE(live(first, now + 5));
    std::string newest = open(1, "u");
    EXPECT_TRUE(live(first, now + 6));
    EXPECT_FALSE(live(second, now + 6));
    EXPECT_TRUE(live(newest, now + 6));
}

TEST_F(Sessions, EndingAUsersSessionsLeavesTheOthers)
{
    std::string a1 = open(1, "a"), a2 = open(1, "a"), b = open(2, "b"), temp = open(-1, "temp");
    session_end_user(1);
    const uint32_t now = session_clock();
    EXPECT_FALSE(live(a1, now));
    EXPECT_FALSE(live(a2, now));
    EXPECT_TRUE(live(b, now));
    EXPECT_TRUE(live(temp, now));
}

TEST_F(Sessions, CookieAdmitsTheFirstLiveSessionOfItsName)
{
    std::string alice = open(1, "alice");
    std::string bob = open(2, "bob");
    struct Case {
        std::string cookie;
        const char *user;  // nullptr: refused
    } cases[] = {
        {"sessionId=" + alice, "alice"},
        {"lang=en; sessionId=" + bob + "; userName=alice", "bob"},
        {"sessionId=0; sessionId = " + alice, "alice"},
        {"sessionId=" + std::string(32, '1') + "; sessionId=" + bob, "bob"},
        {"xsessionId=" + alice, nullptr},
        {"sessionIdx=" + alice, nullptr},
        {"sessionId=" + alice + "x", nullptr},
        {"sessionId", nullptr},
        {"", nullptr},
        {"userName=alice", nullptr},
    };
    for (const Case &c : cases) {
        int rc = session_admit_cookie(c.cookie.c_str());
        const session_record *s = request_session();
        if (c.user) {
            EXPECT_EQ(rc, 0) << c.cookie;
            ASSERT_NE(s, nullptr) << c.cookie;
            EXPECT_STREQ(s->user_name, c.user) << c.cookie;
        } else {
            EXPECT_EQ(rc, -1) << c.cookie;
            EXPECT_EQ(s, nullptr) << c.cookie;
        }
    }
    EXPECT_EQ(session_admit_cookie(nullptr), -1);

    // The logout ends the admitted session only.
    ASSERT_EQ(session_admit_cookie(("sessionId=" + alice).c_str()), 0);
    session_end_request();
    EXPECT_FALSE(live(alice, session_clock()));
    EXPECT_TRUE(live(bob, session_clock()));
}

TEST_F(Sessions, KeptInAPrivateFolder)
{
    const std::string folder = root().at(PATH_PRIVATE_DIR);
    auto mode = [&] {
        struct stat st;
        return lstat(folder.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    std::string id = open(1, "u");
    EXPECT_EQ(mode(), 0700u);

    // A folder left wider open is closed again before it is used.
    store_close_all();
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    open(1, "u");
    EXPECT_EQ(mode(), 0700u);

    // A link in its place is not followed.
    store_close_all();
    std::filesystem::remove_all(folder);
    const std::string elsewhere = root().at("/mnt/elsewhere");
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, folder);
    user_record user{};
    session_id_text refused;
    EXPECT_EQ(session_open(user, refused), -1);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(Sessions, RefusedLoginsCountInARowAndTheCountersAreBounded)
{
    constexpr uint32_t T = 1000, WINDOW = 300;
    login_failure_record c;
    // Each refusal within the window of the one before adds one; a longer
    // pause starts the count again.  An empty name is a name like another.
    const struct {
        const char *name;
        uint32_t at, want;
    } steps[] = {
        {"alice", T, 1}, {"alice", T + 299, 2}, {"alice", T + 598, 3}, {"bob", T + 598, 1},
        {"alice", T + 898, 1}, {"", T, 1}, {"", T + 1, 2},
    };
    for (const auto &s : steps) {
        ASSERT_EQ(add_login_failure(PATH_SESSION_DB, s.name, s.at, WINDOW, &c), 0) << s.name << s.at;
        EXPECT_EQ(c.failures, s.want) << s.name << " at " << s.at;
        EXPECT_EQ(c.last_failure, s.at);
    }
    ASSERT_EQ(read_login_failure_by_name(PATH_SESSION_DB, "alice", &c), 0);
    EXPECT_EQ(c.failures, 1u);
    EXPECT_EQ(clear_login_failure(PATH_SESSION_DB, "alice"), 0);
    EXPECT_EQ(read_login_failure_by_name(PATH_SESSION_DB, "alice", &c), -1);
    EXPECT_EQ(read_login_failure_by_name(PATH_SESSION_DB, "bob", &c), 0);

    // Beyond the table's size the least recent counters give way.
    for (int i = 0; i < MAX_LOGIN_FAILURE_COUNT; i++)
        ASSERT_EQ(add_login_failure(PATH_SESSION_DB, "n" + std::to_string(i), T + 1000 + i, WINDOW, &c), 0);
    EXPECT_EQ(testing_nvr::sql_value(root().at(PATH_SESSION_DB), "SELECT count(*) FROM login_failure "
                                                                  "WHERE failures > 0"),
              std::to_string(MAX_LOGIN_FAILURE_COUNT));
    for (const char *gone : {"bob", ""})
        EXPECT_EQ(read_login_failure_by_name(PATH_SESSION_DB, gone, &c), -1) << gone;
    EXPECT_EQ(read_login_failure_by_name(PATH_SESSION_DB, "n0", &c), 0);
    EXPECT_EQ(read_login_failure_by_name(PATH_SESSION_DB, "n" + std::to_string(MAX_LOGIN_FAILURE_COUNT - 1), &c), 0);
}

TEST_F(Sessions, AFileThatIsNoSlotsFileHoldsNoSessionAndIsStartedAnew)
{
    const std::string id = open(1, "u");
    const std::string file = root().at(PATH_SESSION_FILE);
    const std::string kept = testing_nvr::read_file(file);
    for (const std::string &bad : {std::string(), kept.substr(0, kept.size() - 1), "X" + kept.substr(1)}) {
        testing_nvr::write_file(file, bad);
        EXPECT_FALSE(live(id, session_clock())) << bad.size();
        const std::string again = open(2, "v");
        EXPECT_TRUE(live(again, session_clock())) << bad.size();
        EXPECT_EQ(testing_nvr::read_file(file).size(), kept.size());
    }
}

TEST_F(Sessions, ATextThatFillsItsFieldIsCutInsideIt)
{
    session_record s;
    const std::string id = open(1, "u", &s);
    const std::string file = root().at(PATH_SESSION_FILE);
    std::string bytes = testing_nvr::read_file(file);
    const size_t slot = sizeof(session_slots_header) + static_cast<size_t>(s.id) * sizeof(session_record);
    bytes.replace(slot + offsetof(session_record, user_name), sizeof s.user_name, sizeof s.user_name, 'x');
    bytes.replace(slot + offsetof(session_record, remote_playback), sizeof s.remote_playback + sizeof s.reserved,
                  sizeof s.remote_playback + sizeof s.reserved, '1');
    // The hash fills its field: the look-up by cookie reads it cut as well.
    bytes[slot + offsetof(session_record, id_hash) + sizeof s.id_hash - 1] = 'f';
    ASSERT_TRUE(testing_nvr::write_file(file, bytes));
    ASSERT_EQ(read_session(PATH_SESSION_FILE, s.id, &s), 0);
    EXPECT_EQ(std::string(s.user_name), std::string(sizeof s.user_name - 1, 'x'));
    EXPECT_EQ(std::string(s.remote_playback), std::string(sizeof s.remote_playback - 1, '1'));
    EXPECT_TRUE(live(id, session_clock()));
}
