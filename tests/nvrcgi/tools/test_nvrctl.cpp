// nvrctl: the command line, and accounts that the web login accepts.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cgi_runner.h"
#include "coresim_runner.h"
#include "paths.h"
#include "store_sql.h"

using namespace testing_nvr;

namespace {

// MD5 of "s3cret pass", as a browser sends it.
const std::string DIGEST = "5211da5c87b0c916f11bbeb561492eef";

// Prepends the nvrctl binary to the arguments and runs it with the temporary root's environment,
// feeding input on stdin; args is taken by value, so the insert leaves the caller's vector alone.
ProcResult nvrctl(const TempRoot &root, std::vector<std::string> args, const std::string &input = "")
{
    args.insert(args.begin(), bin_path("nvrctl"));
    return run_process(args, {root.env()}, input);
}

} // namespace

TEST(Nvrctl, AddsUsersThatCanLogIn)
{
    TempRoot root;
    CoreSim sim(root, "{}");
    // Every case below runs against the simulated core, so the test stops if it did not come up.
    ASSERT_TRUE(sim.ready());
    // Cases run in order on one shared store: the second "boss" add fails with 1, and "guard" gets
    // id 1 after boss took id 0, with its CRLF line ending accepted. Empty input, a 64-character
    // name and a session for an unknown user give 1. A type of 4, a missing --type, an unknown
    // option or an unknown subcommand give 2. A session for "guard" also fails with 1.
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
    } cases[] = {
        {{"user", "add", "boss", "--type", "0"}, "s3cret pass\n", 0, "id=0\n"},
        {{"user", "add", "boss", "--type", "1"}, "other\n", 1, ""},
        {{"user", "add", "guard", "--type", "3"}, "s3cret pass\r\n", 0, "id=1\n"},
        {{"user", "add", "quiet", "--type", "1"}, "", 1, ""},
        {{"user", "add", std::string(64, 'n'), "--type", "1"}, "pw\n", 1, ""},
        {{"user", "add", "x", "--type", "4"}, "pw\n", 2, ""},
        {{"user", "add", "x"}, "pw\n", 2, ""},
        {{"user", "add", "x", "--type", "1", "--colour", "red"}, "pw\n", 2, ""},
        {{"user", "remove", "boss"}, "", 2, ""},
        {{"session", "new", "nobody"}, "", 1, ""},
        {{"session", "new", "guard"}, "", 1, ""},
    };
    for (const Case &c : cases) {
        ProcResult r = nvrctl(root, c.args, c.input);
        // Every case has at least three arguments, so c.args[2] is always in range for the failure
        // message.
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << " " << c.args[2];
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1] << " " << c.args[2];
    }
    // Only the two successful adds leave an enabled user; none of the failing cases adds a row.
    EXPECT_EQ(sql_value(root.at(PATH_CONFIG_DB), "SELECT count(*) FROM user WHERE enable <> 0"), "2");

    // The stored secret is the one the browser's digest of the password matches.
    ProcResult login = run_nvrcgi(root, {.method = "POST", .path = "/1000", .content_type = "application/json",
                                         .body = R"({"userName":"boss","md5":")" + DIGEST + R"("})",
                                         .admin_session = false});
    // Login with the digest must return boss as a type 0 account, so the stored secret matches the
    // password read from stdin without its newline.
    EXPECT_NE(login.out.find(R"({"type":0,"userName":"boss")"), std::string::npos) << login.out;

    // A session made here admits requests.
    ProcResult session = nvrctl(root, {"session", "new", "boss"});
    ASSERT_EQ(session.status, 0);
    // The session id is 32 decimal digits and a newline; substr(0, 32) below drops the newline for
    // the cookie.
    ASSERT_TRUE(std::regex_match(session.out, std::regex("\\d{32}\n"))) << session.out;
    ProcResult r = run_nvrcgi(root, {.path = "/6077", .env = {"HTTP_COOKIE=sessionId=" + session.out.substr(0, 32)},
                                     .admin_session = false});
    // The cookie alone, with no admin session, must get the plain-text OK body.
    EXPECT_EQ(r.out, "Content-type: text/plain\r\n\r\nOK");
}
