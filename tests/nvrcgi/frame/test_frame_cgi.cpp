// The request frame as a CGI process: environment and standard input in,
// standard output and exit status out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

using namespace testing_nvr;

namespace {

// With the fields in this order, each case below can leave out the trailing ones.
struct CgiRequest {
    std::string method;
    std::string path;
    std::string query;
    std::string content_type;
    std::string body;
};

// Only non-empty fields become CGI variables, so an empty one is absent rather than blank.
// CONTENT_LENGTH is the body's size, and an empty body sends none.
ProcResult run_probe(const TempRoot &root, const CgiRequest &r)
{
    std::vector<std::string> env = {root.env()};
    if (!r.method.empty()) env.push_back("REQUEST_METHOD=" + r.method);
    if (!r.path.empty()) env.push_back("PATH_INFO=" + r.path);
    if (!r.query.empty()) env.push_back("QUERY_STRING=" + r.query);
    if (!r.content_type.empty()) env.push_back("CONTENT_TYPE=" + r.content_type);
    if (!r.body.empty()) env.push_back("CONTENT_LENGTH=" + std::to_string(r.body.size()));
    return run_process({bin_path("frame_probe")}, env, r.body);
}

// What the echo endpoint prints for an argument.
std::string echoed(const std::string &arg)
{
    // The length-prefixed form that the probe's echo handler prints, so a case can state the
    // argument alone.
    return "Content-type: text/plain\r\n\r\n" + std::to_string(arg.size()) + ":" + arg;
}

// n numbered lines, "l0\n", "l1\n" and so on, so that a cut after 128 lines can be compared with
// lines(128).
std::string lines(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += "l" + std::to_string(i) + "\n";
    return s;
}

} // namespace

TEST(FrameCgi, RequestsReachTheHandlerExactlyAsSpecified)
{
    // Each is past its limit: the query keeps 255 characters and the body keeps 30719.
    const std::string q300(300, 'q');
    const std::string b40000(40000, 'b');
    // In the first case only %22 turns back into a quote, while %20 and %41 reach the handler as
    // written.
    struct Case {
        const char *what;
        CgiRequest req;
        std::string out;  // empty: nothing at all is printed
    } cases[] = {
        {"quotes turned back, other escapes kept", {"GET", "/echo", "{%22id%22:1}%20%41"}, echoed("{\"id\":1}%20%41")},
        {"query cut at 255", {"GET", "/echo", q300}, echoed(q300.substr(0, 255))},
        {"method case ignored", {"gEt", "/echo", "a=1"}, echoed("a=1")},
        {"JSON body", {"POST", "/echo", "", "application/json", "{\"a\":1}"}, echoed("{\"a\":1}")},
        {"type compared up to ';'", {"POST", "/echo", "", "application/json; charset=UTF-8", "x"}, echoed("x")},
        {"type case ignored", {"post", "/echo", "", "Application/X-WWW-Form-Urlencoded", "a=%41"}, echoed("a=%41")},
        {"first 128 lines only", {"POST", "/echo", "", "application/json", lines(200)}, echoed(lines(128))},
        {"long body cut at 30719", {"POST", "/echo", "", "application/json", b40000}, echoed(b40000.substr(0, 30719))},
        {"body text ends at a NUL", {"POST", "/echo", "", "application/json", std::string("ab\0cd", 5)}, echoed("ab")},
        {"other content type", {"POST", "/echo", "", "text/xml", "x"}, ""},
        {"no content type", {"POST", "/echo", "", "", "x"}, ""},
        {"multipart without a file field dispatches nothing", {"POST", "/echo", "", "multipart/form-data; boundary=b", "--b--"}, ""},
        {"PUT", {"PUT", "/echo", "a"}, ""},
        {"DELETE", {"DELETE", "/echo", "a"}, ""},
        {"no method", {"", "/echo", "a"}, ""},
        {"empty path", {"GET", "", "a"}, ""},
        {"unknown path", {"GET", "/nope", "a"}, ""},
        {"trailing slash", {"GET", "/2001/", "a"}, ""},
        {"leading zero", {"GET", "/02001", "a"}, ""},
        {"other letter case", {"GET", "/ECHO", "a"}, ""},
        {"registered path", {"GET", "/2001", "a"}, echoed("a")},
    };
    // One root serves every case, since each call runs the probe as a fresh process.
    TempRoot root;
    for (const Case &c : cases) {
        ProcResult r = run_probe(root, c.req);
        // A request that prints nothing still exits with status 0, so the empty output is what
        // marks it.
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST(FrameCgi, HostileInputNeverCrashes)
{
    TempRoot root;
    // The 5000-character type still parses up to ';', while 5000 characters with no ';' match no
    // type and print nothing.
    const std::string big_type = "application/json;" + std::string(5000, 'x');
    // The body opens with a NUL, so the echoed text is empty even though 70007 bytes are sent.
    const std::string binary = std::string("\0\xff\x01\n\0\r\n", 7) + std::string(70000, '\0');
    struct Case {
        const char *what;
        std::vector<std::string> env;
        std::string body;
        std::string out;
    } cases[] = {
        {"no variables at all", {}, "", ""},
        {"huge PATH_INFO", {"REQUEST_METHOD=GET", "PATH_INFO=/" + std::string(100000, 'p')}, "", ""},
        {"PATH_INFO of 7 characters unknown", {"REQUEST_METHOD=GET", "PATH_INFO=/abcdef"}, "", ""},
        {"CONTENT_TYPE of 5000 characters still parsed up to ';'",
         {"REQUEST_METHOD=POST", "PATH_INFO=/echo", "CONTENT_TYPE=" + big_type}, "b", echoed("b")},
        {"CONTENT_TYPE of 5000 characters, no ';'",
         {"REQUEST_METHOD=POST", "PATH_INFO=/echo", "CONTENT_TYPE=" + std::string(5000, 'y')}, "b", ""},
        {"boundary parameter of 5000 characters",
         {"REQUEST_METHOD=POST", "PATH_INFO=/echo", "CONTENT_TYPE=multipart/form-data; boundary=" + std::string(5000, 'z')}, "", ""},
        {"binary body", {"REQUEST_METHOD=POST", "PATH_INFO=/echo", "CONTENT_TYPE=application/json"}, binary, echoed("")},
        {"absurd CONTENT_LENGTH",
         {"REQUEST_METHOD=POST", "PATH_INFO=/echo", "CONTENT_TYPE=application/json", "CONTENT_LENGTH=-99999999999"}, "x", echoed("x")},
    };
    for (Case &c : cases) {
        // The root's variable goes last, so even "no variables at all" runs under the temporary
        // root.
        c.env.push_back(root.env());
        // A negative CONTENT_LENGTH does not stop the one-byte body from being read and echoed.
        ProcResult r = run_process({bin_path("frame_probe")}, c.env, c.body);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}
