// User management through the built nvrcgi: the lifecycle of an account,
// what each change tells the daemon, and the channel masks.
#include <string>

#include "admin/account_json.h"
#include "account_test.h"

using namespace account_test;

namespace {

// 32 hexadecimal characters sent as the password, which the store must never hold. BOB2 differs
// from it so that old and new passwords can be told apart.
const std::string BOB = "0123456789abcdef0123456789abcdef";
const std::string BOB2 = "00000000000000000000000000000002";

std::string add_body(const std::string &name, const std::string &password, const std::string &extra = "")
{
    // Every added user gets type 1, permission 3 and remotePermission -1. extra must begin with a
    // comma, since it goes just before the closing brace.
    return R"({"name":")" + name + R"(","password":")" + password +
           R"(","type":1,"permission":3,"remotePermission":-1,"localliveview":"1101","localplayback":"",)"
           R"("remoteliveview":"1","remoteplayback":"0")" + extra + "}";
}

class Users : public AccountTest {
protected:
    // The number after "type": in the login answer, or -100 when there is none. stoi stops at the
    // first non-digit, so "type":2,... gives 2 and a refused login's -1 stays -1.
    int login_type(const std::string &name, const std::string &digest)
    {
        std::string out = login(name, digest).out;
        size_t at = out.find("\"type\":");
        return at == std::string::npos ? -100 : std::stoi(out.substr(at + 7));
    }
    std::string user_row(int id)
    {
        // Seven columns joined by |. bob, added with localliveview 1101, reads 1|bob||1|3|-1|11,
        // because 1101 sets bits 0, 1 and 3, 1 + 2 + 8 = 11; the password column is empty.
        return config("SELECT enable || '|' || name || '|' || password || '|' || type || '|' || permission || '|' || "
                      "remote_permission || '|' || local_live_mask FROM user WHERE id = " + std::to_string(id));
    }
};

} // namespace

TEST_F(Users, Lifecycle)
{
    // Add: the id, the change notice without payload, then the log record.
    size_t before = messages().size();
    // admin holds id 0, so the first added user takes id 1.
    ASSERT_EQ(answer("/6071", add_body("bob", BOB)), TEXT_HEADER + "id=1");
    // Waits for the add's two messages on top of those already logged.
    auto log = messages(before + 2);
    ASSERT_EQ(log.size(), before + 2);
    EXPECT_EQ(log[before].id, 3505u);
    EXPECT_EQ(log[before].payload.size(), 0u);
    ASSERT_EQ(op_logs(log).size(), 1u);
    EXPECT_EQ(op_logs(log)[0].sub_type, 204);
    EXPECT_EQ(op_logs(log)[0].param_type, 921);
    // The record names the logged-in admin who made the change, not the new user.
    EXPECT_STREQ(op_logs(log)[0].user_name, TEST_ADMIN_NAME);

    // The store keeps a salted hash apart from the user record, never the digest.
    EXPECT_EQ(user_row(1), "1|bob||1|3|-1|11");
    EXPECT_EQ(config("SELECT iterations FROM user_secret WHERE id = 1"), "20000");
    // No part of the whole configuration dump may contain the 32-character digest.
    EXPECT_EQ(sql_dump(config_db()).find(BOB), std::string::npos);

    // The list: enabled users in store order, passwords empty.
    EXPECT_EQ(answer("/6070", ""),
              JSON_HEADER + R"([{"id":0,"enable":1,"name":"admin","password":"","type":0,"permission":-1,)"
                            R"("remotePermission":-1,"localliveview":")" + std::string(64, '1') +
                  R"(","localplayback":")" + std::string(64, '1') + R"(","remoteliveview":")" +
                  std::string(64, '1') + R"(","remoteplayback":")" + std::string(64, '1') + R"("},)"
                  R"({"id":1,"enable":1,"name":"bob","password":"","type":1,"permission":3,"remotePermission":-1,)"
                  R"("localliveview":"1101","localplayback":"","remoteliveview":"1","remoteplayback":"0"}])");

    // A second add under a taken name is refused whatever its password, and bob still logs in with
    // the first.
    EXPECT_EQ(answer("/6071", add_body("bob", BOB2)), TEXT_HEADER + "SAMEUSER");
    EXPECT_EQ(login_type("bob", BOB), 1);

    // Rename to its own name with an empty password: the secret stays.  The
    // new account type ends bob's sessions, opened under the old one.
    std::string secret = config("SELECT salt || hash FROM user_secret WHERE id = 1");
    const std::string type_1_session = member(login("bob", BOB).out, "sessionId");
    ASSERT_TRUE(admitted(type_1_session));
    before = messages().size();
    EXPECT_EQ(answer("/6072", R"({"editType":1,"id":1,"name":"bob","password":"","type":2})"), TEXT_HEADER + "OK");
    // The type went from 1 to 2, so the session opened before the edit is no longer admitted.
    EXPECT_FALSE(admitted(type_1_session));
    log = messages(before + 1);
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log[before].id, 3505u);
    // An edit sends the four bytes 1, 0, 0, 0, where an add sends none.
    EXPECT_EQ(log[before].payload, (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(config("SELECT salt || hash FROM user_secret WHERE id = 1"), secret);
    EXPECT_EQ(login_type("bob", BOB), 2);

    // Another user's name is refused; a new password replaces the old.
    EXPECT_EQ(answer("/6072", R"({"editType":1,"id":1,"name":"admin","password":"","type":2})"),
              TEXT_HEADER + "SAMEUSER");
    EXPECT_EQ(answer("/6072", R"({"editType":1,"id":1,"name":"robert","password":")" + BOB2 + R"(","type":1})"),
              TEXT_HEADER + "OK");
    // The old password now fails, and -1 is the type a refused login reports.
    EXPECT_EQ(login_type("robert", BOB), -1);
    EXPECT_EQ(login_type("robert", BOB2), 1);
    // A rename under the same type leaves the sessions as they are.
    std::string session = member(login("robert", BOB2).out, "sessionId");
    // The type stays 1, so the robert session survives the rename to rob and the rename back.
    EXPECT_EQ(answer("/6072", R"({"editType":1,"id":1,"name":"rob","password":"","type":1})"), TEXT_HEADER + "OK");
    EXPECT_TRUE(admitted(session));
    EXPECT_EQ(answer("/6072", R"({"editType":1,"id":1,"name":"robert","password":"","type":1})"),
              TEXT_HEADER + "OK");

    // Delete: gone from the list, no login, and its sessions end with it.
    before = messages().size();
    EXPECT_EQ(answer("/6073", R"({"id":1,"type":1,"permission":0,"remotePermission":0})"), TEXT_HEADER + "OK");
    log = messages(before + 2);
    ASSERT_EQ(log.size(), before + 2);
    EXPECT_EQ(log[before].id, 3505u);
    EXPECT_EQ(log[before].payload, (std::vector<uint8_t>{1, 0, 0, 0}));
    ASSERT_FALSE(op_logs(log).empty());
    // The delete's last operation-log record carries 922, where the add's carried 921.
    EXPECT_EQ(op_logs(log).back().param_type, 922);
    EXPECT_EQ(answer("/6070", "").find("robert"), std::string::npos);
    EXPECT_EQ(login_type("robert", BOB2), -1);
    EXPECT_FALSE(admitted(session));
    // Counts the secret rows for id 1 other than one of zero iterations with empty salt and hash,
    // whose concatenation is '0'; none may remain.
    EXPECT_EQ(config("SELECT count(*) FROM user_secret WHERE id = 1 AND iterations || salt || hash <> '0'"), "0");

    // The freed slot is the next one taken.
    EXPECT_EQ(answer("/6071", add_body("carol", BOB)), TEXT_HEADER + "id=1");
}

TEST_F(Users, NamesAreComparedWhole)
{
    const std::string stem(40, 'n');
    // The two names share a 40-character stem and differ only in the last character, and both are
    // accepted.
    EXPECT_EQ(answer("/6071", add_body(stem + "1", BOB)), TEXT_HEADER + "id=1");
    EXPECT_EQ(answer("/6071", add_body(stem + "2", BOB)), TEXT_HEADER + "id=2");
    EXPECT_EQ(answer("/6071", add_body(stem + "1", BOB)), TEXT_HEADER + "SAMEUSER");
    // A name is stored cut to 63 characters, and looked up as stored.
    const std::string long_name(70, 'l');
    EXPECT_EQ(answer("/6071", add_body(long_name, BOB)), TEXT_HEADER + "id=3");
    EXPECT_EQ(answer("/6071", add_body(long_name, BOB)), TEXT_HEADER + "SAMEUSER");
    // 70 characters go in and 63 are stored. The repeated add is refused because its name is
    // compared after the same cut.
    EXPECT_EQ(config("SELECT length(name) FROM user WHERE id = 3"), "63");
}

TEST_F(Users, FullTableAnswersBeforeParsing)
{
    // Only slots in use have rows: the others are added.
    ASSERT_TRUE(sql_exec(config_db(), "WITH RECURSIVE n(id) AS (SELECT 0 UNION ALL SELECT id + 1 FROM n WHERE id < 99) "
                                      "INSERT OR IGNORE INTO user (id, enable, name) SELECT id, 1, 'u' || id FROM n"));
    // Fullness is checked before the body is read, so even text that is not JSON answers
    // FAILED_FULL.
    EXPECT_EQ(answer("/6071", "not json at all"), TEXT_HEADER + "FAILED_FULL");
    EXPECT_EQ(answer("/6071", add_body("late", BOB)), TEXT_HEADER + "FAILED_FULL");
}

TEST_F(Users, RequestsThatFailTheChecksChangeNothing)
{
    ASSERT_EQ(answer("/6071", add_body("bob", BOB)), TEXT_HEADER + "id=1");
    const std::string store = sql_dump(config_db());
    // Waits for the add's two messages, so that none of them arrives late and is counted against
    // the refused requests.
    size_t before = messages(2).size();
    struct Case {
        // Refused bodies: type 4, permission -2, a missing remotePermission, editType 2 or none,
        // and ids that are missing, 50 with no user, 100 out of range, or -1.
        const char *path, *body;
    } cases[] = {
        {"/6071", "not json"},
        {"/6071", R"({"name":"x","type":4,"permission":0,"remotePermission":0})"},
        {"/6071", R"({"name":"x","type":0,"permission":-2,"remotePermission":0})"},
        {"/6071", R"({"name":"x","type":0,"permission":0})"},
        {"/6072", R"({"editType":2,"id":1,"name":"x"})"},
        {"/6072", R"({"id":1,"name":"x"})"},
        // Either edit type needs the id of an existing user.
        {"/6072", R"({"editType":1,"name":"x","type":1})"},
        {"/6072", R"({"editType":1,"id":50,"name":"x","type":1})"},
        {"/6072", R"({"editType":1,"id":100,"name":"x","type":1})"},
        {"/6072", R"({"editType":0,"id":50,"type":1,"permission":0,"remotePermission":0})"},
        {"/6072", R"({"editType":0,"id":-1,"type":1,"permission":0,"remotePermission":0})"},
        {"/6072", R"({"editType":0,"id":1,"type":1,"permission":0})"},
        {"/6073", R"({"id":1,"type":1,"permission":0})"},
        {"/6073", R"({"id":100,"type":1,"permission":0,"remotePermission":0})"},
    };
    for (const Case &c : cases) {
        ProcResult r = post(c.path, c.body);
        // Each refused request exits with status 0 and writes nothing, and the dump and message
        // count below show that nothing changed.
        EXPECT_EQ(r.status, 0) << c.path << " " << c.body;
        EXPECT_EQ(r.out, "") << c.path << " " << c.body;
    }
    EXPECT_EQ(sql_dump(config_db()), store);
    EXPECT_EQ(messages().size(), before);
}

TEST_F(Users, ReloadNoticeAnswersOk)
{
    size_t before = messages().size();
    // The reload notice answers OK and sends a single 3505 message without payload.
    EXPECT_EQ(answer("/6077", ""), TEXT_HEADER + "OK");
    auto log = messages(before + 1);
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log[before].id, 3505u);
    EXPECT_EQ(log[before].payload.size(), 0u);
}

TEST_F(Users, RightsEditUpdatesMasksFromTheTexts)
{
    ASSERT_EQ(answer("/6071", add_body("bob", BOB)), TEXT_HEADER + "id=1");
    // Before the edit, local_live_mask has all 32 bits set and remote_playback_mask has none.
    ASSERT_TRUE(sql_exec(config_db(),
                         "UPDATE user SET local_live_mask = 4294967295, remote_playback_mask = 0 WHERE id = 1"));
    EXPECT_EQ(answer("/6072", R"({"editType":0,"id":1,"type":1,"permission":7,"remotePermission":8,)"
                              R"("localliveview":"1101","localplayback":"1","remoteliveview":"",)"
                              R"("remoteplayback":")" + std::string(40, '1') + R"("})"),
              TEXT_HEADER + "OK");
    // Each text rewrites only the bits it covers. 1101 over all ones clears bit 2 alone,
    // 4294967295 - 4 = 4294967291, while forty 1s set all 32 bits of remote_playback_mask,
    // 4294967295. The text itself is kept in local_live_view.
    EXPECT_EQ(config("SELECT local_live_mask || '|' || remote_playback_mask || '|' || permission || '|' || "
                     "remote_permission || '|' || local_live_view FROM user WHERE id = 1"),
              "4294967291|4294967295|7|8|1101");
}
