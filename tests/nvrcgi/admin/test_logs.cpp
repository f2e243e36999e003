// The log endpoints: which requests are refused before anything is sent,
// the query bytes, the search page and the CSV export as printed from
// crafted daemon replies, the export folder rule, the catalogue, the
// browser's own entries and the retention periods.
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "log_detail.h"
#include "module_test.h"
#include "params.h"
#include "records/disk_maintain.h"
#include "text.h"
#include "wire/accounts.h"
#include "wire/cameras.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

class LogTest : public ModuleTest {
protected:
    // Each test starts without the log and other folders, since earlier tests leave export files,
    // markers and links in them.
    void SetUp() override
    {
        ModuleTest::SetUp();
        fs::remove_all(root().at("/tmp/log"));
        fs::remove_all(root().at("/tmp/other"));
    }
};

// Environment for requests whose reply may be missing, with the time zone fixed to UTC for the
// printed times.
const std::vector<std::string> FAST_WAITS = {"NVR_TIME_SCALE=100000", "TZ=UTC"};
// Central European time: summer time from the last Sunday of March to the last of October.
const std::string SUMMER_TIME_ZONE = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";

// A search body with page 3; the default end, 2024-01-02 00:00:00, is 1704150000 in the
// summer-time zone: 23:00 UTC on 2024-01-01.
std::string request(const std::string &main_type, const std::string &sub_types, const std::string &start,
                    const std::string &end = "2024-01-02 00:00:00")
{
    return R"({"language":"en-US","mainType":)" + main_type + R"(,"subTypeArr":)" + sub_types +
           R"(,"startTime":")" + start + R"(","endTime":")" + end + R"(","curPageNum":3})";
}

// A log record with fixed time, parameter, remote flag and channel; only the types, address and
// user change between entries.
op_log_record entry(int32_t main_type, int64_t sub_type, const char *address, const char *user)
{
    op_log_record e{};
    e.main_type = main_type;
    e.sub_type = sub_type;
    e.time = 1709633472; // 2024-03-05 10:11:12 UTC
    e.param_type = 901;
    e.remote = 1;
    e.channel = 3;
    copy_text(e.client_addr, address);
    copy_text(e.user_name, user);
    return e;
}

// Builds a reply of type 8495 from a zeroed page, on the heap, with the given total and count;
// entries not given stay zero.
std::string page_frame(int32_t total, int32_t count, const std::vector<op_log_record> &entries)
{
    auto page = std::make_unique<log_page>();
    *page = {};
    page->total = total;
    page->count = count;
    std::copy(entries.begin(), entries.end(), page->entries);
    return reply_frame(8495, *page);
}

// The first message sent, read as a query; a zero query if nothing was sent, so each field check
// fails instead of reading past the log.
log_query sent_query(const CoreSim &sim)
{
    const std::vector<LoggedMessage> log = sent(sim, 1);
    return log.empty() ? log_query{} : payload_as<log_query>(log[0]);
}

std::vector<int64_t> sub_types_of(const log_query &q)
{
    // The count is clamped to 0..LOG_QUERY_SUB_TYPES, so a negative or too large count in a sent
    // query never reads outside the array.
    return std::vector<int64_t>(q.sub_types, q.sub_types + std::clamp(q.sub_type_count, 0, LOG_QUERY_SUB_TYPES));
}

// A strict CSV reader: cells separated by ',', every row ended by CR LF, a
// quoted cell with "" for a quote; nullopt for anything else.
std::optional<std::vector<std::vector<std::string>>> parse_csv(std::string_view text)
{
    // Starts with one empty row; each CR LF ends a row and opens another, and the empty one left
    // after the last CR LF is dropped at the end.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                // Inside quotes, a doubled quote stands for one quote: for "a""b" the cell is a"b;
                // a single quote ends the quoted part.
                if (text[i] == '"' && (i + 1 >= text.size() || text[i + 1] != '"'))
                    break;
                if (text[i] == '"')
                    ++i;
                cell += text[i];
            }
            ++i;
        }
        // The cell goes on until a ',' or CR; a quote or bare LF outside quotes rejects the text.
        while (i < text.size() && text[i] != ',' && text[i] != '\r') {
            if (text[i] == '"' || text[i] == '\n')
                return std::nullopt;
            cell += text[i++];
        }
        // Text that ends inside a cell, without a final CR LF, is rejected.
        if (i >= text.size())
            return std::nullopt;
        rows.back().push_back(cell);
        cell.clear();
        if (text[i] == ',') {
            ++i;
            continue;
        }
        // A CR must be followed by LF.
        if (text.substr(i, 2) != "\r\n")
            return std::nullopt;
        i += 2;
        rows.emplace_back();
    }
    rows.pop_back();
    return rows;
}

// The daemon's export file: the entry count as an int32, then each record with its detail text as
// a log_export_entry.
std::string export_file(const std::vector<std::pair<op_log_record, std::string>> &entries)
{
    std::string file;
    const int32_t count = static_cast<int32_t>(entries.size());
    file.append(reinterpret_cast<const char *>(&count), sizeof count);
    for (const auto &[record, detail] : entries) {
        log_export_entry e{};
        e.record = record;
        copy_text(e.detail, detail);
        file += bytes_of(e);
    }
    return file;
}

// A reply of type 8494 naming the export file; an empty path names none.
std::string export_reply(const char *path)
{
    log_export_reply r{};
    copy_text(r.path, path);
    return reply_frame(8494, r);
}

// The heading row alone, ending with ',' and CR LF; an export that read no file is just this.
const std::string HEADING = "Number,Time,Main,Sub,Parameter,User,Ip,Channel,Log information,\r\n";

} // namespace

TEST_F(LogTest, InvalidRequestsSendNothing)
{
    const std::string good_start = "2024-01-01 00:00:00";
    struct Case {
        const char *what;
        // The same search body is also posted to the export, with 'T' in place of the space before
        // each 00:00:00.
        std::string search; // the export's times differ only by the 'T'
    } cases[] = {
        {"not JSON", "{"},
        {"language missing", R"({"mainType":4,"subTypeArr":[10],"startTime":"2024-01-01 00:00:00","endTime":"2024-01-02 00:00:00","curPageNum":1})"},
        {"page missing", R"({"language":"en-US","mainType":4,"subTypeArr":[10],"startTime":"2024-01-01 00:00:00","endTime":"2024-01-02 00:00:00"})"},
        {"end time missing", R"({"language":"en-US","mainType":4,"subTypeArr":[10],"startTime":"2024-01-01 00:00:00","curPageNum":1})"},
        {"main type 0", request("0", "[10]", good_start)},
        {"main type 65", request("65", "[10]", good_start)},
        {"sub types from 5", request("4", "[5, 10]", good_start)},
        {"no sub types", request("4", "[]", good_start)},
        {"sub types not an array", request("4", "10", good_start)},
        {"a time that is no date", request("4", "[10]", "yesterday")},
        {"month 13", request("4", "[10]", "2024-13-01 00:00:00")},
        {"a time with more after it", request("4", "[10]", "2024-01-01 00:00:00x")},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // A search that is refused answers with the JSON CGI error, an export with nothing, and
        // neither may send a message.
        EXPECT_EQ(post("/1002", c.search, FAST_WAITS).out, JSON_CGI_ERROR) << c.what;
        std::string exported = c.search;
        // Only times ending at 00:00:00 are changed; "yesterday" and the trailing 'x' stay as they
        // are.
        for (size_t at; (at = exported.find(" 00:00:00")) != std::string::npos;)
            exported[at] = 'T';
        EXPECT_EQ(post("/1003", exported, FAST_WAITS).out, "") << c.what;
        EXPECT_TRUE(sim.messages().empty()) << c.what;
    }
}

TEST_F(LogTest, QueryBytes)
{
    const std::string EXPORT_END = "2024-01-02T00:00:00";
    std::string many = "[";
    for (int i = 0; i < 120; ++i)
        many += (i ? "," : "") + std::to_string(1000 + i);
    many += "]";
    struct Case {
        const char *what;
        const char *path;
        std::string body;
        int32_t start, end, main_type, page;
        std::vector<int64_t> sub_types;
    } cases[] = {
        // 11:00 and 10:00 UTC: one hour east of it in winter, two in summer.
        {"search in winter and summer", "/1002", request("4", "[10]", "2024-01-15 12:00:00", "2024-07-15 12:00:00"),
         1705316400, 1721037600, 4, 3, {10}},
        {"120 sub types: the first 100", "/1002", request("2", many, "2024-01-15 12:00:00"), 1705316400, 1704150000, 2,
         3, {}},
        {"export of every operation", "/1003", request("4", "[10]", "2024-01-15T12:00:00", "2024-07-15T12:00:00"),
         1705316400, 1721037600, 4, 1, {10}},
        {"export of the first operation of group 0", "/1003",
         request("4", "[11, 10, 10]", "2024-01-15T12:00:00", EXPORT_END), 1705316400, 1704150000, 4, 1, {101}},
        {"export of group masks", "/1003", request("4", "[12, 11, 536870922]", "2024-01-15T12:00:00", EXPORT_END),
         1705316400, 1704150000, 4, 1, {102, 131, 229}},
        {"export with a group mask missing or below 10", "/1003",
         request("4", "[14, 3]", "2024-01-15T12:00:00", EXPORT_END), 1705316400, 1704150000, 4, 1, {103}},
        {"export of events keeps the list", "/1003",
         request("2", "[11, 10, 10]", "2024-01-15T12:00:00", EXPORT_END), 1705316400, 1704150000, 2, 1, {11, 10, 10}},
    };
    for (int i = 1000; i < 1100; ++i)
        cases[1].sub_types.push_back(i);
    for (const Case &c : cases) {
        // Answered, so that no request waits out its limit.
        CoreSim sim(root(), script({{3495, page_frame(0, 0, {})}, {3494, export_reply("")}}));
        ASSERT_TRUE(sim.ready());
        post(c.path, c.body, {SUMMER_TIME_ZONE});
        const log_query q = sent_query(sim);
        EXPECT_EQ(q.start_time, c.start) << c.what;
        EXPECT_EQ(q.end_time, c.end) << c.what;
        EXPECT_EQ(q.main_type, c.main_type) << c.what;
        EXPECT_EQ(q.reserved, 0) << c.what;
        EXPECT_EQ(q.page, c.page) << c.what;
        EXPECT_EQ(sub_types_of(q), c.sub_types) << c.what;
        // The message length must be exactly the size of log_query.
        EXPECT_EQ(sent(sim, 1).at(0).length, sizeof(log_query)) << c.what;
    }
}

TEST_F(LogTest, SearchPagePrinted)
{
    // The address in IPv4-mapped form is printed as 192.168.1.5.
    op_log_record camera = entry(4, 210, "::ffff:192.168.1.5", "admin");
    camera_log_detail detail{};
    detail.param_type = 901;
    copy_text(detail.ipAddr, "192.168.1.64");
    kxfs_log_pack_detail(camera.detail, LOG_DETAIL_CAMERA, &detail, sizeof detail);
    op_log_record text = entry(64, 600, "fe80::1%eth0", "viewer");
    copy_text(text.detail, "ab"); // unpacks as kind 0x6261, size 0: not a documented detail
    op_log_record full = entry(32, 400, "", "");
    // These fields are filled to their full size with no terminator; the printed texts are 46, 64
    // and 512 characters long.
    std::memset(full.client_addr, '1', sizeof full.client_addr);
    std::memset(full.user_name, 'u', sizeof full.user_name);
    std::memset(full.detail, 'd', sizeof full.detail);

    json_ptr answer;
    {
        // The page says 1000 entries but only the first three are set; the answer shows 100
        // entries and passes the total of 4321 on as the count.
        CoreSim sim(root(), script({{3495, page_frame(4321, 1000, {camera, text, full})}}));
        ASSERT_TRUE(sim.ready());
        answer = json_answer(post("/1002", request("1", "[10]", "2024-01-01 00:00:00"), FAST_WAITS));
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(member(answer.get(), "count"), "4321");
    EXPECT_EQ(member(answer.get(), "num"), "100");
    EXPECT_EQ(member(answer.get(), "curPageNum"), "3");
    json_object *log = json_object_object_get(answer.get(), "log");
    ASSERT_EQ(json_object_array_length(log), 100u);

    json_object *first = json_object_array_get_idx(log, 0);
    // Kind 111 and size 176, little-endian, then parameter type 901 and "192.168.1.64".
    std::string words = "[1862270976,-1342177280,-2063400960,825831982,825636910,825112116";
    for (int i = 6; i < 128; ++i)
        words += ",0";
    words += "]";
    EXPECT_EQ(plain(first),
              R"({"no":0,"mainTypeValue":4,"mainType":"Operation","subTypeValue":210,"subType":"Add Camera",)"
              R"("pts":1709633472,"ptc":"2024-03-05 10:11:12","parameterValue":901,"parameter":"Camera",)"
              R"("remote":1,"chanNo":3,"disk":0,"size":0,"detail":"","detail2":)" + words +
              R"(,"ip":"192.168.1.5","user":"admin"})");
    json_object *second = json_object_array_get_idx(log, 1);
    EXPECT_EQ(member(second, "detail"), R"("ab")");
    // The zone suffix after '%' is dropped from the address.
    EXPECT_EQ(member(second, "ip"), R"("fe80::1")");
    EXPECT_EQ(member(second, "mainType"), R"("Debug")");
    json_object *third = json_object_array_get_idx(log, 2);
    EXPECT_EQ(member(third, "disk"), "1");
    EXPECT_EQ(member(third, "ip"), "\"" + std::string(46, '1') + "\"");
    EXPECT_EQ(member(third, "user"), "\"" + std::string(64, 'u') + "\"");
    EXPECT_EQ(member(third, "detail"), "\"" + std::string(512, 'd') + "\"");
    // The numbers count from 0, so the last of the 100 entries is 99.
    EXPECT_EQ(member(json_object_array_get_idx(log, 99), "no"), "99");

    struct Case {
        const char *what;
        std::string frame;
        std::string want;
    } cases[] = {
        {"a page shorter than a page", hex_frame(8495, std::string(67207, '\0')), std::string(JSON_HEADER) + "ERROR"},
        {"a negative count", page_frame(5, -2, {}),
         std::string(JSON_HEADER) + R"({"count":5,"num":0,"curPageNum":3,"log":[]})"},
        {"no reply", "", JSON_CGI_ERROR},
    };
    for (const Case &c : cases) {
        CoreSim short_sim(root(), answer_script(3495, c.frame));
        ASSERT_TRUE(short_sim.ready());
        EXPECT_EQ(post("/1002", request("1", "[10]", "2024-01-01 00:00:00"), FAST_WAITS).out, c.want) << c.what;
    }
}

TEST_F(LogTest, ExportParsesBackAndRemovesTheFile)
{
    // A user name with a comma and quotes, and a detail with CR LF and quotes, must come back
    // whole through the CSV quoting.
    op_log_record plain_entry = entry(8, 502, "::ffff:10.1.2.3", "a,b \"c\"");
    plain_entry.param_type = 900;
    // A user name that starts with '=' is written with a leading apostrophe.
    op_log_record formula = entry(4, 201, "fe80::2%eth1", "=HYPERLINK(\"http://x\",\"y\")");
    const std::string daemon_file = export_file({{plain_entry, "line one\r\nline \"two\""}, {formula, ""}});
    fs::create_directories(root().at("/tmp/log"));
    write_file(root().at("/tmp/log/export.dat"), daemon_file);

    CoreSim sim(root(), script({{3494, export_reply("/tmp/log/export.dat")}}));
    ASSERT_TRUE(sim.ready());
    const ProcResult r = post("/1003", request("8", "[10]", "2024-01-01T00:00:00", "2024-12-31T00:00:00"), FAST_WAITS);
    const std::string headers_start =
        "Content-Type:application/octet-stream\r\nContent-Disposition: attachment; filename= Information_log_";
    ASSERT_EQ(r.out.substr(0, headers_start.size()), headers_start) << r.out;
    const size_t body = r.out.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    // 14 characters between the "Information_log_" prefix and ".csv" are skipped, and the file
    // name must end there.
    EXPECT_EQ(r.out.substr(headers_start.size() + 14, body - headers_start.size() - 14), ".csv");
    const auto rows = parse_csv(std::string_view(r.out).substr(body + 4));
    ASSERT_TRUE(rows) << r.out;
    const std::vector<std::vector<std::string>> want = {
        {"Number", "Time", "Main", "Sub", "Parameter", "User", "Ip", "Channel", "Log information", ""},
        {"1", "2024-03-05 10:11:12", "Information", "Disk Information", "N/A", "a,b \"c\"", "10.1.2.3", "3",
         "line one\r\nline \"two\"", ""},
        {"2", "2024-03-05 10:11:12", "Operation", "Login", "Camera", "'=HYPERLINK(\"http://x\",\"y\")", "fe80::2", "3",
         "N/A", ""},
    };
    EXPECT_EQ(*rows, want);
    // The daemon's file is deleted after it is read, and no log_web marker is left behind.
    EXPECT_FALSE(fs::exists(root().at("/tmp/log/export.dat")));
    EXPECT_FALSE(fs::exists(root().at("/tmp/log/log_web")));
}

TEST_F(LogTest, ExportReadsOnlyFilesOfTheLogFolder)
{
    const std::string daemon_file = export_file({{entry(4, 201, "1.2.3.4", "admin"), "x"}});
    fs::create_directories(root().at("/tmp/log"));
    fs::create_directories(root().at("/tmp/other"));
    write_file(root().at("/tmp/other/export.dat"), daemon_file);
    write_file(root().at("/tmp/export.dat"), daemon_file);
    fs::create_symlink(root().at("/tmp/other/export.dat"), root().at("/tmp/log/link.dat"));
    fs::create_directories(root().at("/tmp/log/folder.dat"));
    // Paths outside the folder, through "..", a link, a folder, the folder itself and a relative
    // path: each export prints just the heading.
    for (const char *path : {"/tmp/other/export.dat", "/tmp/log/../export.dat", "/tmp/log/link.dat",
                             "/tmp/log/folder.dat", "/tmp/log/", "tmp/log/export.dat"}) {
        CoreSim sim(root(), script({{3494, export_reply(path)}}));
        ASSERT_TRUE(sim.ready());
        const std::string out = post("/1003", request("4", "[10]", "2024-01-01T00:00:00", "2024-12-31T00:00:00"), FAST_WAITS).out;
        EXPECT_EQ(out.substr(out.find("\r\n\r\n") + 4), HEADING) << path;
    }
    // None of the refused files is read or deleted: each keeps its content, and the link and
    // folder remain.
    EXPECT_EQ(read_file(root().at("/tmp/other/export.dat")), daemon_file);
    EXPECT_EQ(read_file(root().at("/tmp/export.dat")), daemon_file);
    EXPECT_TRUE(fs::is_symlink(root().at("/tmp/log/link.dat")));
    EXPECT_TRUE(fs::is_directory(root().at("/tmp/log/folder.dat")));
}

TEST_F(LogTest, ExportMarker)
{
    // Without the log_web file /1022 answers NO; with it, OK.
    EXPECT_EQ(get("/1022").out, std::string(TEXT_HEADER) + "NO");
    fs::create_directories(root().at("/tmp/log"));
    write_file(root().at("/tmp/log/log_web"), "");
    EXPECT_EQ(get("/1022").out, TEXT_OK);
    fs::remove(root().at("/tmp/log/log_web"));

    // A log folder that is a link is not ours: no marker is made through it.
    fs::remove_all(root().at("/tmp/log"));
    fs::create_directories(root().at("/tmp/other"));
    // The log folder is replaced by a link to /tmp/other.
    fs::create_directory_symlink(root().at("/tmp/other"), root().at("/tmp/log"));
    CoreSim sim(root(), script({{3494, export_reply("/tmp/log/export.dat")}}));
    ASSERT_TRUE(sim.ready());
    const std::string out = post("/1003", request("4", "[10]", "2024-01-01T00:00:00", "2024-12-31T00:00:00"), FAST_WAITS).out;
    EXPECT_EQ(out.substr(out.find("\r\n\r\n") + 4), HEADING);
    // Nothing is made inside the linked folder.
    EXPECT_TRUE(fs::is_empty(root().at("/tmp/other")));
}

TEST_F(LogTest, Catalogue)
{
    for (int oem : {0, 90}) {
        // The catalogue is read for OEM type 0 and 90; they differ only in the event list.
        set_param_int(PATH_CONFIG_DB, "oem_type", oem);
        json_ptr answer = json_answer(get("/1015", "en-US"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(plain(json_object_object_get(answer.get(), "mainType")),
                  R"([{"key":1,"name":"All"},{"key":2,"name":"Event"},{"key":4,"name":"Operation"},)"
                  R"({"key":8,"name":"Information"},{"key":32,"name":"Exception"},{"key":64,"name":"Debug"}])");
        json_object *sub_types = json_object_object_get(answer.get(), "subType");
        std::vector<size_t> counts;
        for (size_t m = 0; m < json_object_array_length(sub_types); ++m)
            counts.push_back(json_object_array_length(json_object_array_get_idx(sub_types, m)));
        // Type 90 has 28 event sub types and type 0 has 26; entry 5 of the list also differs.
        const size_t events = oem == 90 ? 28 : 26;
        // Counts for each main type; the sums follow the catalogue's groups, each with one more
        // "All" entry.
        EXPECT_EQ(counts, (std::vector<size_t>{1, events, 1 + 43 + 26, 1 + 16, 1 + 11, 1 + 4})) << oem;
        json_object *event_list = json_object_array_get_idx(sub_types, 1);
        EXPECT_EQ(plain(json_object_array_get_idx(event_list, 0)), R"({"key":10,"name":"All"})");
        EXPECT_EQ(plain(json_object_array_get_idx(event_list, 5)),
                  oem == 90 ? R"({"key":15,"name":"People Counting"})" : R"({"key":17,"name":"Region Entrance"})");
    }
    // A language that is not installed gets the English names.
    json_ptr other = json_answer(get("/1015", "../../etc/passwd"));
    ASSERT_TRUE(other);
    EXPECT_EQ(member(json_object_array_get_idx(json_object_object_get(other.get(), "mainType"), 3), "name"),
              R"("Information")");
}

TEST_F(LogTest, BrowserEntries)
{
    std::string detail2 = "[";
    // 130 numbers: the first is 0x01020304, number 127 is -1 and number 129 is 77; only 128 of
    // them, 512 bytes, fit in the detail.
    for (int i = 0; i < 130; ++i)
        detail2 += (i ? "," : "") + std::to_string(i == 0 ? 0x01020304 : i == 127 ? -1 : i == 129 ? 77 : 0);
    detail2 += "]";
    // 8589934603 is 2^33 + 11, so the sub type must be kept as 64 bits; the user and ip in the
    // body are not used.
    const std::string body = R"({"mainTypeValue":2,"subTypeValue":8589934603,"pts":1700000000,"parameterValue":900,)"
                             R"("remote":1,"chanNo":5,"size":9,"ip":"6.6.6.6","user":"mallory","detail2":)" +
                             detail2 + "}";
    struct Case {
        const char *what;
        std::string frame;
        std::string want;
    } cases[] = {
        {"the daemon's text", hex_frame(8488, "OK"), TEXT_OK},
        {"a text without payload", hex_frame(8488, std::string(2, '\0')), std::string(TEXT_HEADER) + "N/A"},
        {"no reply", "", TEXT_CGI_ERROR},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), answer_script(3488, c.frame));
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/1021", body, FAST_WAITS).out, c.want) << c.what;
        const std::vector<LoggedMessage> log = sent(sim, 1);
        ASSERT_EQ(log.size(), 1u);
        ASSERT_EQ(log[0].length, sizeof(op_log_record));
        const op_log_record rec = payload_as<op_log_record>(log[0]);
        EXPECT_EQ(rec.main_type, 2);
        EXPECT_EQ(rec.sub_type, 8589934603);
        EXPECT_EQ(rec.time, 1700000000);
        EXPECT_EQ(rec.channel, 5);
        EXPECT_EQ(rec.size, 9);
        // The record holds the session's user and the local address instead of the ones in the
        // body.
        EXPECT_EQ(std::string(field_text(rec.user_name)), TEST_ADMIN_NAME);
        EXPECT_EQ(std::string(field_text(rec.client_addr)), "127.0.0.1");
        const std::string detail(rec.detail, sizeof rec.detail);
        // 0x01020304 is stored as the bytes 1, 2, 3, 4, most significant first.
        EXPECT_EQ(detail.substr(0, 4), std::string("\1\2\3\4", 4));
        // Number 127 fills bytes 508 to 511 with 0xff, and the numbers after it are dropped.
        EXPECT_EQ(detail.substr(508), std::string(4, '\xff'));
    }
    EXPECT_EQ(post("/1021", "not json", FAST_WAITS).out, TEXT_CGI_ERROR);
}

TEST_F(LogTest, RetentionPeriods)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    struct Case {
        std::string body;
        std::string want;
        // The values the store must hold after each post: a refused post leaves the last saved
        // pair.
        disk_maintain_info stored;
    } cases[] = {
        {R"({"logRetention":4,"photoRetention":-1})", TEXT_OK, {4, -1}},
        {R"({"logRetention":3,"photoRetention":0})", "", {4, -1}},
        {R"({"logRetention":14,"photoRetention":0})", "", {4, -1}},
        {R"({"logRetention":-2,"photoRetention":0})", "", {4, -1}},
        {R"({"logRetention":1})", "", {4, -1}},
        {R"({"logRetention":12,"photoRetention":1})", TEXT_OK, {12, 1}},
        {R"({"logRetention":0,"photoRetention":2})", TEXT_OK, {0, 2}},
    };
    size_t changes = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(post("/1017", c.body).out, c.want) << c.body;
        // Counts the saves that were answered.
        changes += c.want.empty() ? 0 : 1;
        disk_maintain_info stored;
        read_disk_maintain_info(PATH_CONFIG_DB, &stored);
        EXPECT_EQ(stored.logRetention, c.stored.logRetention) << c.body;
        EXPECT_EQ(stored.photoRetention, c.stored.photoRetention) << c.body;
        EXPECT_EQ(get("/1016").out, std::string(JSON_HEADER) + R"({"logRetention":)" +
                                        std::to_string(c.stored.logRetention) + R"(,"photoRetention":)" +
                                        std::to_string(c.stored.photoRetention) + "}")
            << c.body;
    }
    const std::vector<LoggedMessage> log = sent(sim, changes);
    // Each accepted save sends one message of id 2102 with no payload.
    EXPECT_EQ(ids_of(log), std::vector<uint32_t>(changes, 2102));
    for (const LoggedMessage &m : log)
        EXPECT_EQ(m.length, 0u);
}
