// Login, logout and the start-page check, through the built nvrcgi and coresim.
#include <filesystem>
#include <regex>

#include "account_test.h"
#include "session_slots.h"

using namespace account_test;

namespace {

// 32 hexadecimal characters each, the form of the md5 member sent at login; ALICE is also the
// stored password of more than one account below.
const std::string ALICE = "0123456789abcdef0123456789abcdef";
const std::string VIEWER = "fedcba9876543210fedcba9876543210";

// Body of an account-creation post for /6071; type, name and password vary, and the permission
// fields are fixed so the login answer can be matched exactly.
std::string user_json(const std::string &name, const std::string &password, int type)
{
    return R"({"name":")" + name + R"(","password":")" + password + R"(","type":)" + std::to_string(type) +
           R"(,"permission":5,"remotePermission":6,"localliveview":"1","localplayback":"01",)"
           R"("remoteliveview":"11","remoteplayback":"0"})";
}

class Login : public AccountTest {};

} // namespace

TEST_F(Login, AnswersFollowTheStoredAccounts)
{
    // New accounts get ids 1 to 4 in the order they are made.
    ASSERT_EQ(answer("/6071", user_json("alice", ALICE, 1)), TEXT_HEADER + "id=1");
    ASSERT_EQ(answer("/6071", user_json("nopass", "", 1)), TEXT_HEADER + "id=2");
    ASSERT_EQ(answer("/6071", user_json("ghost", ALICE, 1)), TEXT_HEADER + "id=3");
    ASSERT_EQ(answer("/6071", user_json("viewer", VIEWER, 3)), TEXT_HEADER + "id=4");
    // A disabled slot that kept its name and secret.
    ASSERT_TRUE(sql_exec(config_db(), "UPDATE user SET enable = 0 WHERE name = 'ghost'"));
    // Waits until at least four messages have arrived, one per account created, so later counts
    // start after them.
    size_t before = messages(4).size();

    const std::string refused = TEXT_HEADER + R"({"type":-1})";
    const std::string barred = TEXT_HEADER + R"({"type":-2})";
    struct Case {
        const char *what;
        std::string name, digest;
        // A case name nobody, ghost or nopass must be refused; an upper-case digest matches the
        // lower-case stored one; type 3 gets -2 whether or not its digest is right.
        std::string want;  // empty: a successful login of type 1
    } cases[] = {
        {"unknown user, empty digest", "nobody", "", refused},
        {"unknown user", "nobody", ALICE, refused},
        {"disabled slot", "ghost", ALICE, refused},
        {"empty stored digest, empty md5", "nopass", "", refused},
        {"wrong digest", "alice", VIEWER, refused},
        {"digest in upper case", "alice", "0123456789ABCDEF0123456789ABCDEF", ""},
        {"digest in lower case", "alice", ALICE, ""},
        {"type 3, right digest", "viewer", VIEWER, barred},
        {"type 3, wrong digest", "viewer", ALICE, barred},
    };
    // Counts the logins that succeed, two here, to know how many more messages to wait for.
    int successes = 0;
    for (const Case &c : cases) {
        ProcResult r = login(c.name, c.digest);
        EXPECT_EQ(r.status, 0) << c.what;
        if (!c.want.empty()) {
            EXPECT_EQ(r.out, c.want) << c.what;
            continue;
        }
        successes++;
        // Every member, in order, with the login answer's own spellings.
        std::regex whole(R"(\{"type":1,"userName":"alice","permisson":5,"remotePermisson":6,"localliveview":"1",)"
                         R"("localplayback":"01","remoteliveview":"11","remoteplayback":"0","sessionId":"\d{32}",)"
                         R"("failoverMode":0,"sameChannel":0,"hardwareVersion":"V1\.1",)"
                         R"("softwareVersion":"7x\.7\.0\.9",)"
                         R"("model":""\})");
        EXPECT_EQ(r.out.substr(0, TEXT_HEADER.size()), TEXT_HEADER) << c.what;
        EXPECT_TRUE(std::regex_match(r.out.substr(TEXT_HEADER.size()), whole)) << c.what << "\n" << r.out;
    }

    // Only the successful logins are logged, under the name that logged in.
    auto logs = op_logs(messages(before + successes));
    std::vector<op_log_record> logins;
    for (const op_log_record &rec : logs)
        if (rec.sub_type == 201)
            logins.push_back(rec);
    ASSERT_EQ(logins.size(), static_cast<size_t>(successes));
    for (const op_log_record &rec : logins) {
        EXPECT_EQ(rec.param_type, 900);
        EXPECT_STREQ(rec.user_name, "alice");
    }
    // The certificate folders exist after a login.
    EXPECT_TRUE(std::filesystem::is_directory(root.at("/mnt/nand/ssl/tmp")));
}

TEST_F(Login, BodyThatIsNotJsonGetsNoAnswer)
{
    // A form-encoded body is not JSON: the process still exits with 0 but writes nothing.
    ProcResult r = post("/1000", "userName=admin");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(Login, SessionsAreLiveAndDistinct)
{
    // Two logins of the same account, each giving its own session id.
    std::string first = member(login(TEST_ADMIN_NAME, TEST_ADMIN_DIGEST).out, "sessionId");
    std::string second = member(login(TEST_ADMIN_NAME, TEST_ADMIN_DIGEST).out, "sessionId");
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d{32})"))) << first;
    EXPECT_TRUE(std::regex_match(second, std::regex(R"(\d{32})"))) << second;
    EXPECT_NE(first, second);
    // Both admit requests; the store keeps neither identifier.
    for (const std::string &id : {first, second}) {
        EXPECT_EQ(with_cookie("/6077", "sessionId=" + id).out, TEXT_HEADER + "OK");
        // Neither id may appear anywhere in the session file.
        EXPECT_EQ(read_file(root.at(PATH_SESSION_FILE)).find(id), std::string::npos);
    }
}

TEST_F(Login, RepeatedRefusalsLockTheName)
{
    ASSERT_EQ(answer("/6071", user_json("alice", ALICE, 1)), TEXT_HEADER + "id=1");
    const std::string refused = TEXT_HEADER + R"({"type":-1})";
    // Failure counts are kept per user name in the login_failure table of the session database.
    const std::string sessions_db = root.at(PATH_SESSION_DB);
    auto failures = [&](const std::string &name) {
        return sql_value(sessions_db, "SELECT failures FROM login_failure WHERE failures > 0 AND user_name = '" +
                                          name + "'");
    };
    // Five refusals for each name, one that has an account and one that has none.
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(login("alice", VIEWER).out, refused) << i;
        EXPECT_EQ(login("nobody", VIEWER).out, refused) << i;
    }
    // Locked: the right password is refused unchecked and uncounted, and a
    // name without account is locked alike.
    EXPECT_EQ(login("alice", ALICE).out, refused);
    EXPECT_EQ(login("nobody", ALICE).out, refused);
    // Both counts stay at 5, so the two refused tries after the lock were not counted.
    EXPECT_EQ(failures("alice"), "5");
    EXPECT_EQ(failures("nobody"), "5");
    // Waits until the log has been quiet, then checks that no record has sub type 201.
    for (const op_log_record &rec : op_logs(messages()))
        EXPECT_NE(rec.sub_type, 201) << "no login was logged";

    // The lock lasts the window (a store setting) after the last refusal;
    // then the right password logs in and clears the count, so that four
    // more refusals do not lock again.
    ASSERT_TRUE(sql_exec(config_db(), "CREATE TABLE IF NOT EXISTS param (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL); "
                                      "INSERT OR REPLACE INTO param VALUES ('login_lock_seconds', '1')"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_NE(login("alice", ALICE).out.find(R"("type":1,)"), std::string::npos);
    // The successful login removed the row, which sql_value reports as "(no row)".
    EXPECT_EQ(failures("alice"), "(no row)");
    // The window goes back to 300 seconds; four refusals then still leave the right password
    // working, so the lock needs a fifth.
    ASSERT_TRUE(sql_exec(config_db(), "CREATE TABLE IF NOT EXISTS param (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL); "
                                      "INSERT OR REPLACE INTO param VALUES ('login_lock_seconds', '300')"));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(login("alice", VIEWER).out, refused) << i;
    EXPECT_NE(login("alice", ALICE).out.find(R"("type":1,)"), std::string::npos);
}

TEST_F(Login, LogoutEndsTheSessionAndLogsItsUser)
{
    std::string id = member(login(TEST_ADMIN_NAME, TEST_ADMIN_DIGEST).out, "sessionId");
    // Waits for at least one message so the logout's record is counted after those of the login.
    size_t before = messages(1).size();
    // The forgeable name cookie does not decide who is logged.
    ProcResult r = run_nvrcgi(root, {.path = "/1014",
                                     .env = {"HTTP_COOKIE=lang=en; userName=mallory; sessionId=" + id,
                                             "REMOTE_ADDR=10.1.2.3"},
                                     .admin_session = false});
    EXPECT_EQ(r.out, TEXT_HEADER + "OK");
    // The logout's record is the last one: it names the session's user, not the userName cookie,
    // and the address from REMOTE_ADDR.
    auto logs = op_logs(messages(before + 1));
    ASSERT_FALSE(logs.empty());
    const op_log_record &rec = logs.back();
    EXPECT_EQ(rec.main_type, 4);
    EXPECT_EQ(rec.sub_type, 202);
    EXPECT_EQ(rec.param_type, 900);
    EXPECT_EQ(rec.remote, 1);
    EXPECT_STREQ(rec.user_name, TEST_ADMIN_NAME);
    EXPECT_STREQ(rec.client_addr, "10.1.2.3");

    // After logout the same session id is refused both on a page and on /1014 itself.
    EXPECT_EQ(with_cookie("/6077", "sessionId=" + id).out, REFUSED);
    EXPECT_EQ(with_cookie("/1014", "sessionId=" + id).out, REFUSED);
}

namespace {

// A simulator script that answers message 3504 with the given reply; an empty reply gives an empty
// list, so nothing is answered.
std::string start_page_script(const std::string &reply)
{
    return R"({"3504": {"replies": [)" + reply + "]}}";
}

// Blanks the expiry dates and the session identifier of Set-Cookie lines.
std::string blank_cookies(std::string out, std::string *session_id)
{
    // Each expires value up to the next ';' becomes "*", as in "expires=X; path=/" giving
    // "expires=*; path=/".
    for (size_t p = 0; (p = out.find("expires=", p)) != std::string::npos;) {
        p += 8;
        out.replace(p, out.find(';', p) - p, "*");
    }
    // Only the first sessionId is taken: its value is stored in *session_id and replaced by "*",
    // so the answer can be compared while the id is checked on its own.
    size_t p = out.find("sessionId=");
    if (p != std::string::npos) {
        p += 10;
        *session_id = out.substr(p, out.find(';', p) - p);
        out.replace(p, session_id->size(), "*");
    }
    return out;
}

} // namespace

TEST(StartPage, AnswersFollowTheDaemon)
{
    const std::string cookies =
        "Set-Cookie: userName=temp; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: userType=2; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: permission=0; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: sessionId=*; domain=192.168.1.20; expires=*; path=/\r\n"
        "Set-Cookie: language=en-US; domain=192.168.1.20; expires=*; path=/\r\n"
        "Location: ../../html/index.html\r\n\r\n";
    struct Case {
        const char *what;
        std::string reply;
        std::string want;  // '*' stands for the expiry date and the session identifier
    } cases[] = {
        {"0: straight in", R"({"type": 8504, "fields": [{"i32": 0}]})", cookies},
        {"1: login page", R"({"type": 8504, "fields": [{"i32": 1}]})", "Location: ../../html/home.html\r\n\r\n"},
        {"-5: login page", R"({"type": 8504, "fields": [{"i32": -5}]})", "Location: ../../html/home.html\r\n\r\n"},
        {"short reply", R"({"type": 8504, "hex": "00 00"})", TEXT_HEADER + "CGI ERROR"},
        {"no reply", "", TEXT_HEADER + "CGI ERROR"},
        {"other reply type", R"({"type": 8505, "fields": [{"i32": 0}]})", TEXT_HEADER + "CGI ERROR"},
    };
    for (const Case &c : cases) {
        TempRoot root;
        // A fresh root and simulator for each case, so the session count checked below covers one
        // request only.
        CoreSim sim(root, start_page_script(c.reply));
        ASSERT_TRUE(sim.ready());
        // A public path: no session needed.
        CgiCall call{.path = "/1018", .query = "from=web", .env = {"HTTP_HOST=192.168.1.20:8080"},
                     .admin_session = false};
        ProcResult r = run_nvrcgi(root, call);
        EXPECT_EQ(r.status, 0) << c.what;
        std::string session_id;
        EXPECT_EQ(blank_cookies(r.out, &session_id), c.want) << c.what;

        auto log = sim.messages();
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log[0].id, 3504u);
        // The daemon gets 256 bytes holding the query text, ended by a zero byte.
        ASSERT_EQ(log[0].payload.size(), 256u);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(log[0].payload.data())), "from=web");

        // The automatic login's cookie is a live session of user "temp",
        // account type 2: it reads the recorder's state, and may not add
        // an administrator.
        if (!session_id.empty()) {
            EXPECT_TRUE(std::regex_match(session_id, std::regex(R"(\d{32})"))) << session_id;
            const std::vector<session_record> live = live_sessions(root.at(PATH_SESSION_FILE));
            ASSERT_EQ(live.size(), 1u);
            EXPECT_STREQ(live[0].user_name, "temp");
            EXPECT_EQ(live[0].type, 2);
            // The session has user id -1.
            EXPECT_EQ(live[0].user_id, -1);
            const std::string cookie = "HTTP_COOKIE=sessionId=" + session_id;
            ProcResult read = run_nvrcgi(root, {.path = VIEW_PATH, .env = {cookie}, .admin_session = false});
            EXPECT_EQ(read.out.rfind(TEXT_HEADER, 0), 0u) << read.out;
            ProcResult add = run_nvrcgi(root, {.method = "POST", .path = "/6071",
                                               .content_type = "application/json",
                                               .body = user_json("boss", ALICE, 0), .env = {cookie},
                                               .admin_session = false});
            EXPECT_EQ(add.out, FORBIDDEN);
            // Still one message: the refused account creation sent nothing.
            EXPECT_EQ(sim.messages().size(), 1u) << "nothing sent for the refusal";
            // No account was added (a store nothing was saved in has no user table).
            const std::string added = sql_value(root.at(PATH_CONFIG_DB), "SELECT count(*) FROM user WHERE name = 'boss'");
            // Either answer means no "boss" row: a count of 0, or no table at all.
            EXPECT_TRUE(added == "0" || added == "(no row)") << added;
        }
    }
}

TEST(StartPage, RequestTextIsCutToFit)
{
    TempRoot root;
    CoreSim sim(root, start_page_script(R"({"type": 8504, "fields": [{"i32": 1}]})"));
    ASSERT_TRUE(sim.ready());
    // 255 'q' then "tail" make a 259-byte body.
    const std::string query(255, 'q');
    // A POST body reaches the handler whole, so the cut is the handler's own.
    CgiCall call{.method = "POST", .path = "/1018", .content_type = "application/json", .body = query + "tail",
                 .admin_session = false};
    run_nvrcgi(root, call);
    auto log = sim.messages();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].payload.size(), 256u);
    // The first 255 bytes are the q's and byte 255 is zero, so the tail is dropped and the text
    // stays terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(log[0].payload.data()), 255), query);
    EXPECT_EQ(log[0].payload[255], 0);
}
