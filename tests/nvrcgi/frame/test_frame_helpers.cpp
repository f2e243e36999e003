// The frame's shared operations, in process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "command.h"
#include "harness.h"
#include "json_util.h"
#include "netif.h"
#include "oplog.h"
#include "output.h"
#include "registry.h"
#include "request_env.h"

using namespace testing_nvr;

namespace {

// Every test in this file shares the process-wide TempRoot, and device paths such as the log file
// and the route table are mapped into it through at().
const TempRoot &root()
{
    return process_root();
}

// Captures what the frame prints while it is alive.
class OutputCapture {
public:
    // open_memstream allocates buf_ itself and updates buf_ and len_ on each flush or close, so
    // both start empty and are filled only by the stream.
    OutputCapture() { g_request.out = open_memstream(&buf_, &len_); }
    // The stream is closed before the buffer is freed so it cannot write into freed memory;
    // g_request.out goes back to stdout so later code never holds a closed stream.
    ~OutputCapture()
    {
        std::fclose(g_request.out);
        g_request.out = stdout;
        std::free(buf_);
    }
    // The flush makes buf_ and len_ cover everything printed so far; len_ leaves out the stream's
    // terminating null, so the string is exactly the printed bytes.
    std::string text()
    {
        std::fflush(g_request.out);
        return std::string(buf_, len_);
    }

private:
    char *buf_ = nullptr;
    size_t len_ = 0;
};

// A handler that does nothing; the registry tests only look at the paths bound to slots.
void noop(const char *) {}

} // namespace

TEST(TextOps, NocaseComparisons)
{
    // eq is the expected equality result, begins whether a starts with b ignoring case;
    // "posts"/"post" begins but "post"/"posts" does not, an empty prefix matches anything, and a
    // non-ASCII byte only matches itself.
    struct { const char *a, *b; int eq, begins; } cases[] = {
        {"POST", "post", 1, 1}, {"post", "posts", 0, 0}, {"posts", "post", 0, 1},
        {"Boundary=x", "boundary=", 0, 1}, {"", "", 1, 1}, {"a\xC4", "A\xC4", 1, 1}, {"a", "", 0, 1},
    };
    for (auto &c : cases) {
        EXPECT_EQ(str_eq_nocase(c.a, c.b), c.eq) << c.a << " / " << c.b;
        EXPECT_EQ(str_begins_nocase(c.a, c.b), c.begins) << c.a << " / " << c.b;
    }
}

TEST(TextOps, ReplaceAll)
{
    // "%2%22" shows that a partial match is passed over and the scan still finds the whole token
    // right after it, and an empty source gives an empty result.
    struct { const char *src, *search, *rep, *want; } cases[] = {
        {"{%22id%22:1}", "%22", "\"", "{\"id\":1}"},
        {"%22%22", "%22", "\"", "\"\""},
        {"none", "%22", "\"", "none"},
        {"%2%22", "%22", "\"", "%2\""},
        {"", "%22", "\"", ""},
    };
    for (auto &c : cases) {
        char dst[64];
        // Filling dst with 'x' first means a missing terminator would show up as trailing x's in
        // the compare.
        std::memset(dst, 'x', sizeof dst);
        str_replace_all(dst, c.src, c.search, c.rep);
        EXPECT_STREQ(dst, c.want) << c.src;
    }
}

TEST(TextOps, WholeNumbers)
{
    // The range is 0 to 63 inclusive, so 64 is refused; a leading space, a sign, trailing text,
    // overflow and null are each refused with -1, and v stays 0 in every refused case.
    struct { const char *text; int rc; int32_t value; } cases[] = {
        {"0", 0, 0}, {"63", 0, 63}, {"64", -1, 0}, {"", -1, 0}, {" 5", -1, 0}, {"+5", -1, 0},
        {"-1", -1, 0}, {"3x", -1, 0}, {"99999999999999999999", -1, 0}, {nullptr, -1, 0},
    };
    for (auto &c : cases) {
        int32_t v = 0;
        EXPECT_EQ(parse_whole_number(c.text, 0, 63, &v), c.rc) << (c.text ? c.text : "null");
        EXPECT_EQ(v, c.value) << (c.text ? c.text : "null");
    }
}

TEST(Output, HeadersAndTexts)
{
    // Kind 0 adds a plain-text header and kind 1 a JSON header; kind 5 prints the text bare; a
    // null text prints nothing and returns -1.
    struct { int kind; const char *text; const char *want; int rc; } cases[] = {
        {0, "OK", "Content-type: text/plain\r\n\r\nOK", 0},
        {1, "{}", "Content-type: application/json\r\n\r\n{}", 0},
        {5, "x", "x", 0},
        {0, nullptr, "", -1},
    };
    for (auto &c : cases) {
        // A fresh capture for each case checks that case's output alone, and its destructor puts
        // stdout back at the end of the iteration.
        OutputCapture cap;
        EXPECT_EQ(cgi_output(c.kind, c.text), c.rc);
        EXPECT_EQ(cap.text(), c.want);
    }
    // cgi_error returns 0 for every kind, but kind 2 prints nothing at all.
    struct { int kind; const char *want; } errors[] = {
        {0, "Content-type: text/plain\r\n\r\nCGI ERROR"},
        {1, "Content-type: application/json\r\n\r\n{status:\"CGI ERROR\"}"},
        {2, ""},
    };
    for (auto &e : errors) {
        OutputCapture cap;
        EXPECT_EQ(cgi_error(e.kind), 0);
        EXPECT_EQ(cap.text(), e.want);
    }
}

TEST(CgiLog, LineFormat)
{
    const std::string log = root().at("/mnt/nand/cgi_log.txt");
    // Removing the log first leaves the file holding only the two lines written below.
    std::remove(log.c_str());
    // An empty third argument leaves nothing between "in" and the colon, and the printf-style
    // arguments are expanded into the message.
    EXPECT_EQ(cgi_log("OnState", 12, "", "disk %d %s", 3, "gone"), 0);
    EXPECT_EQ(cgi_log("OnVideo", 7, "fn", "%s", std::string(5000, 'm').c_str()), 0);
    std::string text = read_file(log);
    // A line is the fixed tag, a date and time, two spaces, the first argument, a colon, the
    // number and then the message.
    std::regex first(R"(^\[halvo debug\] \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  OnState:12 in : disk 3 gone\n)");
    EXPECT_TRUE(std::regex_search(text, first)) << text.substr(0, 120);
    // A long message is cut to fit the 2048-byte line, which still ends the file.
    size_t second = text.find("[halvo debug]", 1);
    ASSERT_NE(second, std::string::npos);
    // There are 2047 bytes from the second line's start to the end of the file: the 5000-byte
    // message was cut, and nothing follows the cut line.
    EXPECT_EQ(text.size() - second, 2047u);
}

TEST(Registry, LimitsAndRemoval)
{
    root();
    // 400 entries with paths "/1000" to "/1399", one more than the 399 registrations the registry
    // accepts in all, as the steps below show.
    static webreq big[400];
    for (int i = 0; i < 400; i++) {
        std::snprintf(big[i].path, sizeof big[i].path, "/%d", 1000 + i);
        big[i].handler = noop;
    }
    const std::string log = root().at("/mnt/nand/cgi_log.txt");
    std::remove(log.c_str());

    // A null table or a zero count is refused before anything is bound.
    EXPECT_EQ(webreq_register(nullptr, 1), -1);
    EXPECT_EQ(webreq_register(big, 0), -1);
    ASSERT_EQ(webreq_register(big, 353), 0);
    EXPECT_EQ(webreq_register(big + 353, 47), -1);  // 353 + 47 = 400: refused whole
    // Slot 353 stays empty after the refused call, so a table that does not fit binds none of its
    // entries.
    EXPECT_EQ(webreq_slot(353), nullptr);
    // The refusal is also written to the log file.
    EXPECT_NE(read_file(log).find("dispatchreq:56 in : [pim debug] WEBREQ exceeded maximum value(MAX_WEBREQ_COUNT)\n"),
              std::string::npos);
    EXPECT_EQ(webreq_register(big + 353, 46), 0);  // 399 in use
    // With 399 slots in use, even a single entry is refused.
    EXPECT_EQ(webreq_register(big + 399, 1), -1);

    // Removing paths that are not registered changes nothing.
    static webreq strangers[] = {{"/x", noop}};
    // Unregistering paths that are bound nowhere still returns 0, and slot 0 keeps its binding.
    EXPECT_EQ(webreq_unregister(strangers, 1), 0);
    EXPECT_NE(webreq_slot(0), nullptr);

    // A removed table frees its slots for the next registration, first free first.
    EXPECT_EQ(webreq_unregister(big + 100, 10), 0);
    EXPECT_EQ(webreq_slot(100), nullptr);
    // Slots 100 to 109 are free, and "/1399" lands in slot 100, the lowest of them.
    EXPECT_EQ(webreq_register(big + 399, 1), 0);
    ASSERT_NE(webreq_slot(100), nullptr);
    EXPECT_STREQ(webreq_slot(100)->path, "/1399");
    // This also names entries 100 to 109, which are no longer bound; afterwards no slot up to
    // MAX_WEBREQ_COUNT is bound.
    EXPECT_EQ(webreq_unregister(big, 400), 0);
    for (int i = 0; i < MAX_WEBREQ_COUNT; i++)
        EXPECT_EQ(webreq_slot(i), nullptr);
}

// A table removed as its module's end step goes from the slots its start
// step filled, but removal still takes every binding of its paths.
TEST(Registry, RemovalTakesEveryBindingOfItsPaths)
{
    static webreq first[] = {{"/a", noop}, {"/b", noop}};
    // The bytes after the terminator are not part of the path, so this entry's path equals the
    // second path in first.
    static webreq again[] = {{{'/', 'b', '\0', 'x'}, noop}}; // "/b", with a byte after its end
    static webreq other[] = {{"/c", noop}};
    // Paths of the bound slots are joined in slot order, so the string shows both which paths are
    // bound and their positions.
    auto bound = [] {
        std::string paths;
        for (int i = 0; i < MAX_WEBREQ_COUNT; i++)
            if (const webreq *w = webreq_slot(i))
                paths += w->path;
        return paths;
    };
    // This starts from an empty registry, which relies on the previous test unregistering
    // everything.
    ASSERT_EQ(bound(), "");
    ASSERT_EQ(webreq_register(first, 2), 0);
    ASSERT_EQ(webreq_register(other, 1), 0);
    ASSERT_EQ(webreq_register(again, 1), 0);
    // Slots: 0 "/a", 1 "/b", 2 "/c", 3 "/b" from again; unregistering first frees slots 0, 1 and
    // 3, because every slot whose path matches is freed, whichever table filled it.
    EXPECT_EQ(webreq_unregister(first, 2), 0);
    EXPECT_EQ(bound(), "/c");
    ASSERT_EQ(webreq_register(first, 2), 0);
    // The re-registered "/a" and "/b" take the freed slots 0 and 1, ahead of "/c" in slot 2.
    EXPECT_EQ(bound(), "/a/b/c");
    EXPECT_EQ(webreq_unregister(other, 1), 0);
    EXPECT_EQ(webreq_unregister(first, 2), 0);
    EXPECT_EQ(bound(), "");
}

TEST(OpLog, CookieUserName)
{
    // -1 comes only when "userName" is absent; a name followed by an extra letter still yields the
    // text after '=', and a name with no value yields 0 and an empty string.
    struct { const char *cookie; int rc; const char *want; } cases[] = {
        {"lang=en; userName=admin", 0, "admin"},
        {"userName=admin; x=1", 0, "admin"},
        {"userNameX=bob", 0, "bob"},
        {"lang=en", -1, ""},
        {"", -1, ""},
        {"userName", 0, ""},
        {"userName=", 0, ""},
    };
    for (auto &c : cases) {
        g_request.http_cookie = c.cookie;
        // buf starts empty, so refused cases also show that nothing was written to it.
        char buf[64] = "";
        EXPECT_EQ(cookie_user_name(buf, sizeof buf), c.rc) << c.cookie;
        EXPECT_STREQ(buf, c.want) << c.cookie;
    }
    EXPECT_EQ(cookie_user_name(nullptr, 8), -1);
}

TEST(OpLog, InitFillsAndCutsFields)
{
    const std::string user100(100, 'u');
    // The 39-character address fits whole, while the 60-character one below is cut to 45; the
    // 100-character name is cut to 63.
    const std::string ipv6 = "2001:0db8:0000:0000:0000:ff00:0042:8329";  // 39 characters
    const std::string cookie = "userName=" + user100;
    struct { std::string cookie, addr, want_user, want_addr; } cases[] = {
        {cookie, ipv6, user100.substr(0, 63), ipv6},
        {"", std::string(60, 'a'), "", std::string(45, 'a')},
    };
    for (auto &c : cases) {
        g_request.http_cookie = c.cookie.c_str();
        g_request.remote_addr = c.addr.c_str();
        op_log_record rec;
        // Filling the record with 0x5a first shows which fields op_log_init sets; the last byte of
        // detail must be cleared too.
        std::memset(&rec, 0x5a, sizeof rec);
        ASSERT_EQ(op_log_init(&rec), 0);
        EXPECT_EQ(rec.main_type, 4);
        EXPECT_EQ(rec.remote, 1);
        EXPECT_EQ(rec.sub_type, 0);
        EXPECT_EQ(rec.channel, 0);
        EXPECT_EQ(std::string(rec.user_name), c.want_user);
        EXPECT_EQ(std::string(rec.client_addr), c.want_addr);
        EXPECT_EQ(rec.detail[511], 0);
    }
    EXPECT_EQ(op_log_init(nullptr), -1);
}

TEST(Command, ResultRule)
{
    // The test gets its own TempRoot, so the marker file can only come from the command line
    // below.
    TempRoot dir;
    const std::string marker = dir.at("/ran");
    // 0 comes only from a clean exit with status 0; a non-zero exit, death by signal and a program
    // that cannot be run all give -1.
    struct { const char *cmd; int rc; } cases[] = {
        {"true", 0}, {"exit 1", -1}, {"kill -9 $$", -1}, {"/no/such/tool", -1},
    };
    for (auto &c : cases)
        EXPECT_EQ(run_command(c.cmd), c.rc) << c.cmd;

    // An argument vector never reaches a shell: shell syntax stays text.
    const std::string hostile = "$(touch " + marker + ")`touch " + marker + "`;touch " + marker;
    const char *argv[] = {"echo", hostile.c_str(), nullptr};
    // Output already buffered is written out before echo prints to the same stdout, so the two do
    // not interleave.
    std::fflush(stdout);
    EXPECT_EQ(run_argv(argv), 0);
    EXPECT_FALSE(file_exists(marker));
    const char *fails[] = {"false", nullptr};
    EXPECT_EQ(run_argv(fails), -1);
    const char *missing[] = {"no-such-tool-here", nullptr};
    EXPECT_EQ(run_argv(missing), -1);
}

TEST(Netif, GatewayFromRouteTable)
{
    const std::string route = root().at("/proc/net/route");
    std::filesystem::create_directories(root().at("/proc/net"));
    // eth0's first row is not a default route (its destination is not zero) and is skipped in
    // favour of its default row; eth2 has no row.
    write_file(route,
               "Iface\tDestination\tGateway \tFlags\n"
               "eth1\t00000000\t0202A8C0\t0003\n"
               "eth0\t0000A8C0\t00000000\t0001\n"
               "eth0\t00000000\t0101A8C0\t0003\n");
    struct { const char *ifname; uint32_t want; } cases[] = {
        {"eth0", 0x0101A8C0}, {"eth1", 0x0202A8C0}, {"eth2", 7},
    };
    for (auto &c : cases) {
        // gw starts at 7, so the eth2 case shows that a missing interface returns 0 and leaves the
        // value untouched.
        uint32_t gw = 7;
        EXPECT_EQ(get_default_gateway(c.ifname, &gw), 0);
        EXPECT_EQ(gw, c.want) << c.ifname;
    }
    interface_info info;
    ASSERT_EQ(get_interface_info("lo", &info), 0);
    EXPECT_STREQ(info.gateway, "0.0.0.0");
    EXPECT_STREQ(info.address, "127.0.0.1");
    EXPECT_EQ(info.up, 1);
    EXPECT_EQ(get_interface_info(nullptr, &info), -1);

    std::remove(route.c_str());
    uint32_t gw = 0;
    // Without the route file the lookup fails with -1.
    EXPECT_EQ(get_default_gateway("eth0", &gw), -1);
}

TEST(Netif, LanMacsFallBack)
{
    // 18 bytes hold a 17-character colon-separated address plus its terminator.
    char eth0[18], eth1[18];
    EXPECT_EQ(get_lan_macs(eth0, eth1), 0);
    unsigned char mac[6];
    // When eth1's own address cannot be read, get_lan_macs still returns 0 and writes a fixed
    // fallback text.
    if (get_interface_mac("eth1", mac) != 0) {
        EXPECT_STREQ(eth1, "0A:3F:72:0A:19:C9");
    }
    // eth0 always comes out as 17 characters, whether read or filled in.
    EXPECT_EQ(std::strlen(eth0), 17u);
}

TEST(Json, ParseOrNull)
{
    EXPECT_EQ(json_parse_or_null(nullptr), nullptr);
    EXPECT_EQ(json_parse_or_null("not json"), nullptr);
    // json_ptr takes ownership of the parsed object and frees it at the end of the test.
    json_ptr obj(json_parse_or_null("{\"id\":1}"));
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(json_object_is_type(obj.get(), json_type_object));
}
