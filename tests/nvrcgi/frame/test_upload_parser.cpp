// The multipart parser and the form entry list, in process.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "form.h"
#include "harness.h"
#include "headers.h"
#include "multipart.h"
#include "paths.h"
#include "request_env.h"
#include "upload.h"
#include "upload_stream.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

const TempRoot &root()
{
    return process_root();
}

// The error_code keeps a missing "/tmp" (see TemporaryFileNotCreatable) from throwing; the result
// is then empty. Names carry the "/tmp/" prefix, the form temp_path takes.
std::set<std::string> tmp_files()
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(root().at("/tmp"), ec))
        names.insert("/tmp/" + e.path().filename().string());
    return names;
}

// A FILE holding exactly `data`, as standard input would.
FILE *input_of(const std::string &data)
{
    // Rewound so the parser starts at the first byte; the caller closes the file.
    FILE *f = std::tmpfile();
    std::fwrite(data.data(), 1, data.size(), f);
    std::rewind(f);
    return f;
}

// Whatever the parser left on its input, read up to end of file.
std::string rest_of(FILE *f)
{
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += static_cast<char>(c);
    return s;
}

// in_file is set when the entry has a temporary path, and value then holds the file's contents
// read back from disk.
struct Part {
    std::string name, value, file_name, content_type;
    bool in_file = false;
    bool operator==(const Part &) const = default;
};

// Used by gtest in failure messages; PrintToString escapes the value, so NUL, CR and LF bytes
// show.
std::ostream &operator<<(std::ostream &os, const Part &p)
{
    return os << "{" << p.name << "|" << testing::PrintToString(p.value) << "|" << p.file_name << "|"
              << p.content_type << "|" << (p.in_file ? "file" : "memory") << "}";
}

// rc stays -1 until parse_multipart_body has run.
struct Parsed {
    int rc = -1;
    std::vector<Part> parts;
    std::string unread;  // what the parser left on its input
};

// Parses body as the request body (of its own size unless a length is
// announced), checks what must hold of every parse, and releases the
// entries again.
Parsed parse(const std::string &boundary, const std::string &body, std::optional<long> content_length = {})
{
    root();
    FILE *in = input_of(body);
    g_request.in = in;
    g_request.boundary = boundary.c_str();
    // A missing length announces the body's own size; any given value, negative ones included, is
    // cast to 32 bits as announced.
    g_request.content_length = static_cast<int32_t>(content_length.value_or(static_cast<long>(body.size())));
    Parsed p;
    p.rc = parse_multipart_body();

    std::set<std::string> named;
    for (const form_entry *e = g_form_entries; e; e = e->next) {
        // An entry counts as a file when its temp_path is non-empty.
        Part part{e->name, "", e->file_name, e->content_type, e->temp_path[0] != '\0'};
        // For an in-memory entry with value "hi" and length 2 this checks value[2]; for a file
        // entry the index is 0, so its value must be empty.
        EXPECT_EQ(e->value[e->value_length * !part.in_file], '\0');
        if (part.in_file) {
            named.insert(e->temp_path);
            EXPECT_STREQ(e->value, "");
            struct stat st;
            // device_path maps the entry's "/tmp/..." path into the test root.
            EXPECT_EQ(stat(device_path(e->temp_path).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u) << e->temp_path;
            part.value = read_file(device_path(e->temp_path));
            // For a file entry value_length is the file's size, not a memory length.
            EXPECT_EQ(static_cast<size_t>(e->value_length), part.value.size());
        } else {
            part.value.assign(e->value, static_cast<size_t>(e->value_length));
        }
        p.parts.push_back(part);
    }
    // No temporary file but those of stored entries, even after a failure.
    EXPECT_EQ(tmp_files(), named);
    // Read before the file is closed and after parsing, so it holds exactly what the parser left
    // unread.
    p.unread = rest_of(in);
    // Releasing must free every entry and delete their temporary files, which the next two checks
    // confirm.
    release_form_entries();
    EXPECT_EQ(g_form_entries, nullptr);
    EXPECT_TRUE(tmp_files().empty());
    std::fclose(in);
    return p;
}

std::string field(const std::string &name, const std::string &value)
{
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

std::string file_field(const std::string &name, const std::string &file_name, const std::string &data)
{
    return "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file_name +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data;
}

// Parts between boundary lines, closed by the end marker, as browsers send them.
std::string body_of(const std::vector<std::string> &parts, const std::string &b = "XyZ")
{
    std::string s;
    for (const auto &p : parts)
        s += "--" + b + "\r\n" + p + "\r\n";
    return s + "--" + b + "--\r\n";
}

// An in-memory part; the type is empty unless the part sent one.
Part mem(const std::string &name, const std::string &value, const std::string &type = "")
{
    return {name, value, "", type, false};
}

// A file part with the content type file_field always sends.
Part file(const std::string &name, const std::string &file_name, const std::string &data)
{
    return {name, data, file_name, "application/octet-stream", true};
}

} // namespace

TEST(UploadParser, BodiesBecomeEntries)
{
    // The 30-byte count is the literal's full length. It holds "--XyZ" twice, but never right
    // after CRLF, and ends in a lone CR, so only the CRLF body_of appends starts the real
    // delimiter.
    const std::string tricky = std::string("x\r\n--XyQ\r\n--X\r\n-\r--XyZ--XyZ\r\n\r", 30);
    // The explicit length keeps both NUL bytes, which a plain C string would cut at the first.
    const std::string with_nuls("a\0b\0", 4);
    const std::string full = body_of({field("a", "1"), file_field("file", "f.bin", "0123456789")});
    struct Case {
        const char *what;
        std::string boundary, body;
        int rc;
        std::vector<Part> parts;
    } cases[] = {
        {"empty body", "XyZ", "", PARSE_OK, {}},
        {"no boundary in the body", "XyZ", "just text\r\n--Xy\r\n", PARSE_OK, {}},
        {"no boundary parameter", "", "just text", PARSE_OK, {}},
        {"preamble and epilogue", "XyZ", "preamble\r\n" + body_of({field("a", "1")}) + "epilogue", PARSE_OK,
         {mem("a", "1")}},
        {"field and file", "XyZ", full, PARSE_OK, {mem("a", "1"), file("file", "f.bin", "0123456789")}},
        {"cut off in a field", "XyZ", "--XyZ\r\n" + field("a", "1") + "\r\n--XyZ\r\n" + field("b", "part"),
         PARSE_IO, {mem("a", "1")}},
        {"cut off in a file", "XyZ", "--XyZ\r\n" + field("a", "1") + "\r\n--XyZ\r\n" + file_field("f", "x", "half"),
         PARSE_IO, {mem("a", "1")}},
        {"cut off in a header", "XyZ", "--XyZ\r\nContent-Disp", PARSE_IO, {}},
        {"ends right after a boundary", "XyZ", "--XyZ\r\n" + field("a", "1") + "\r\n--XyZ\r\n", PARSE_OK,
         {mem("a", "1")}},
        {"boundary prefixes inside the data", "XyZ", body_of({field("a", tricky), file_field("f", "t", tricky)}),
         PARSE_OK, {mem("a", tricky), file("f", "t", tricky)}},
        {"the end marker ends parsing", "XyZ", body_of({field("a", "1")}) + "--XyZ\r\n" + field("b", "2") + "\r\n--XyZ--",
         PARSE_OK, {mem("a", "1")}},
        {"header names and values in any case", "XyZ",
         body_of({"content-disposition: FORM-DATA; NAME=a\r\ncontent-TYPE: text/plain; charset=utf-8\r\n\r\nv"}),
         PARSE_OK, {mem("a", "v", "text/plain")}},
        {"extra parameter ignored", "XyZ", body_of({"Content-Disposition: form-data; name=a; size=3\r\n\r\nabc"}),
         PARSE_OK, {mem("a", "abc")}},
        {"':' in a file name, blanks after the header's ':'", "XyZ",
         body_of({"Content-Disposition: \t form-data; name=f; filename=\"c:x.bin\"\r\n\r\nd"}), PARSE_OK,
         {{"f", "d", "c:x.bin", "", true}}},
        {"quoted name holding ';'", "XyZ", body_of({field("a;b", "v")}), PARSE_OK, {mem("a;b", "v")}},
        {"NUL bytes in a field", "XyZ", body_of({field("n", with_nuls)}), PARSE_OK, {mem("n", with_nuls)}},
        {"two parts of one name", "XyZ", body_of({field("a", "first"), field("a", "second")}), PARSE_OK,
         {mem("a", "first"), mem("a", "second")}},
        {"empty file name stays in memory", "XyZ", body_of({file_field("f", "", "d")}), PARSE_OK,
         {mem("f", "d", "application/octet-stream")}},
        {"empty parts", "XyZ", body_of({field("a", ""), file_field("f", "e", "")}), PARSE_OK,
         {mem("a", ""), file("f", "e", "")}},
        {"bare LF line ends", "XyZ", "--XyZ\r\nContent-Disposition: form-data; name=a\n\nv\r\n--XyZ--", PARSE_OK,
         {mem("a", "v")}},
        {"a part that is no form field is passed over whole", "XyZ",
         body_of({"Content-Disposition: attachment; name=x\r\n\r\n" + field("smuggled", "z"), field("b", "2")}),
         PARSE_OK, {mem("b", "2")}},
        {"a part without disposition is passed over", "XyZ", body_of({"X-Other: 1\r\n\r\nz", field("b", "2")}),
         PARSE_OK, {mem("b", "2")}},
        {"a header with an empty value does not end the block", "XyZ",
         body_of({"Content-Type:\r\nContent-Disposition: form-data; name=a\r\n\r\nv"}), PARSE_OK, {mem("a", "v")}},
        {"boundary made of dashes", "-", body_of({field("a", "--\r\n--\r\n-"), field("b", "-")}, "-"), PARSE_OK,
         {mem("a", "--\r\n--\r\n-"), mem("b", "-")}},
    };
    // parse checks temporary files and releases the entries itself, so cases do not affect one
    // another.
    for (const Case &c : cases) {
        Parsed p = parse(c.boundary, c.body);
        EXPECT_EQ(p.rc, c.rc) << c.what;
        EXPECT_EQ(p.parts, c.parts) << c.what;
    }
}

TEST(UploadParser, NeverReadsPastTheAnnouncedLength)
{
    const std::string body = body_of({field("a", "1"), file_field("file", "f.bin", "0123456789")});
    // The announced length ends inside the file part: the part is lost, and
    // the bytes after the announced length are still on the input.
    Parsed cut = parse("XyZ", body + "NEXT", static_cast<long>(body.size()) - 20);
    EXPECT_EQ(cut.rc, PARSE_IO);
    EXPECT_EQ(cut.parts, std::vector<Part>{mem("a", "1")});
    EXPECT_EQ(cut.unread, body.substr(body.size() - 20) + "NEXT");

    // Without an announced length the size includes "NEXT", which is read as epilogue after the
    // end marker and still parses.
    Parsed whole = parse("XyZ", body + "NEXT");
    EXPECT_EQ(whole.rc, PARSE_OK);
    Parsed exact = parse("XyZ", body + "NEXT", static_cast<long>(body.size()));
    EXPECT_EQ(exact.rc, PARSE_OK);
    EXPECT_EQ(exact.unread, "NEXT");
    // A negative announced length yields no entries.
    EXPECT_EQ(parse("XyZ", body, -5).parts.size(), 0u);
}

// Random parts full of boundary fragments come back exactly as sent.
TEST(UploadParser, RandomBodiesRoundTrip)
{
    const char *boundaries[] = {"XyZ", "-", "a-a", "--FormBoundary7MA4YWxk"};
    // A fixed seed makes every round reproducible.
    std::mt19937 rng(20240305);
    for (int round = 0; round < 300; round++) {
        const std::string b = boundaries[round % 4];
        const std::string delimiter = "\r\n--" + b;
        // Built with a length of 4 so the NUL byte is kept; mixing CR, LF, dash, NUL and the
        // boundary's own characters makes partial delimiters frequent.
        const std::string alphabet = std::string("\r\n-\0", 4) + b;
        std::vector<std::string> sent;
        std::vector<Part> want;
        // Zero to three parts, so bodies holding only the end marker are covered too.
        int count = static_cast<int>(rng() % 4);
        for (int i = 0; i < count; i++) {
            std::string data;
            do {
                data.clear();
                for (size_t n = rng() % 40; n > 0; n--)
                    data += alphabet[rng() % alphabet.size()];
            } while (data.find(delimiter) != std::string::npos);
            std::string name = "p" + std::to_string(i);
            if (rng() % 2) {
                sent.push_back(file_field(name, name + ".bin", data));
                want.push_back(file(name, name + ".bin", data));
            } else {
                sent.push_back(field(name, data));
                want.push_back(mem(name, data));
            }
        }
        Parsed p = parse(b, body_of(sent, b));
        ASSERT_EQ(p.rc, PARSE_OK) << "round " << round;
        ASSERT_EQ(p.parts, want) << "round " << round;
    }
}

TEST(UploadParser, TemporaryFileNotCreatable)
{
    // Without "/tmp" no temporary file can be made: the parse must fail while keeping the field
    // stored before the file part.
    fs::remove_all(root().at("/tmp"));
    Parsed p = parse("XyZ", body_of({field("a", "1"), file_field("file", "f.bin", "d")}));
    // Recreated because the process root is shared with the other tests.
    fs::create_directories(root().at("/tmp"));
    EXPECT_EQ(p.rc, PARSE_IO);
    EXPECT_EQ(p.parts, std::vector<Part>{mem("a", "1")});
}

// A file part that cannot be written whole (here: the file size limit, as a
// full disk would) fails the parse instead of leaving a cut file behind.
TEST(UploadParser, WriteErrorFailsTheParse)
{
    const std::string body = body_of({field("a", "1"), file_field("file", "f.bin", std::string(300000, 'd'))});
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered, well below the 300000-byte file; the hard limit stays so the
    // old value can be restored.
    struct rlimit small = {100000, old.rlim_max};
    // Ignoring SIGXFSZ turns a write past the limit into a write error instead of ending the
    // process.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    // The input file is written before the limit is lowered, since writing it would itself exceed
    // 100000 bytes.
    FILE *in = input_of(body);
    setrlimit(RLIMIT_FSIZE, &small);
    g_request.in = in;
    g_request.boundary = "XyZ";
    g_request.content_length = static_cast<int32_t>(body.size());
    int rc = parse_multipart_body();
    // The limit and handler are restored before any assertion can return early from the test.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(rc, PARSE_IO);
    ASSERT_NE(form_find_entry("a"), nullptr);
    EXPECT_EQ(form_find_entry("file"), nullptr);
    EXPECT_EQ(tmp_files().size(), 0u);
    release_form_entries();
    std::fclose(in);
}

TEST(UploadParser, TemporaryFileIsPrivate)
{
    root();
    char path[UPLOAD_TEMP_PATH_SIZE];
    unique_fd fd;
    // A zero umask means the 0600 mode must come from the creation call itself, not from masking.
    mode_t old = umask(0);
    ASSERT_EQ(make_upload_temp_file(path, fd), PARSE_OK);
    umask(old);
    EXPECT_TRUE(std::regex_match(path, std::regex("/tmp/cgic[A-Za-z0-9]{6}"))) << path;
    EXPECT_TRUE(fd);
    struct stat st;
    ASSERT_EQ(stat(device_path(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The file belongs to no form entry, so the test removes it itself.
    unlink(device_path(path).c_str());
}

TEST(UploadStream, PutBackComesFirstAndInOrder)
{
    FILE *in = input_of("abcdefgh");
    upload_stream s;
    // The stream may consume at most 6 bytes of "abcdefgh".
    upload_stream_init(s, in, 6);
    char buf[8] = {};
    ASSERT_EQ(upload_stream_read(s, buf, 3), 3);  // abc
    // Putting back "bc" lowers consumed from 3 to 1; the getc then raises it to 2.
    upload_stream_unread(s, "bc", 2);
    ASSERT_EQ(upload_stream_getc(s), 'b');        // ring: c
    // Putting back "b" lowers consumed to 1: three read, two put back, one taken again, one put
    // back.
    upload_stream_unread(s, "b", 1);              // ahead of the c still held
    EXPECT_EQ(s.consumed, 1);
    // The first two bytes come from the put-back bytes and the next three from the input, stopping
    // at the 6-byte limit.
    ASSERT_EQ(upload_stream_read(s, buf, 8), 5);  // bcdef: the length limit
    EXPECT_EQ(std::string(buf, 5), "bcdef");
    EXPECT_EQ(s.consumed, 6);
    // At the limit a read of one byte returns -1 and getc -1, while a read of zero bytes still
    // returns 0; "gh" stays on the input.
    EXPECT_EQ(upload_stream_read(s, buf, 1), -1);
    EXPECT_EQ(upload_stream_read(s, buf, 0), 0);
    EXPECT_EQ(upload_stream_getc(s), -1);
    EXPECT_EQ(rest_of(in), "gh");
    std::fclose(in);

    // Input that ends before the announced length.
    in = input_of("ab");
    upload_stream_init(s, in, 10);
    EXPECT_EQ(upload_stream_read(s, buf, 4), 2);
    // Input that ends before the announced length reads 0 rather than -1.
    EXPECT_EQ(upload_stream_read(s, buf, 4), 0);
    std::fclose(in);
}

TEST(UploadParser, SplitHeaderValue)
{
    struct Case {
        const char *header, *main, *name, *file_name;
    } cases[] = {
        {"form-data; name=upfile; filename=a.bin", "form-data", "upfile", "a.bin"},
        {"  form-data ;name=\"a b\" ; FileName = \"x;y\" ; z=1", "form-data ", "a b", "x;y"},
        {"\"quoted; main\" junk; name=n", "quoted; main", "n", ""},
        {"form-data; name=\"open", "form-data", "open", ""},
        {"form-data; file-name=x; name=n", "form-data", "", ""},
        {"form-data; name", "form-data", "", ""},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        static constexpr const char *names[] = {"name", "filename"};
        // main starts as "?" so the empty-header case proves it is written even then.
        char main[32] = "?", name[32] = "", file_name[32] = "";
        char *const values[] = {name, file_name};
        // Per the cases: leading blanks are skipped but a trailing one stays in main; parameter
        // names match in any case, with blanks allowed around '='; quoted values may hold ';' and
        // spaces, and an unclosed quote takes the rest; "file-name" matches neither name, and a
        // name without '=' leaves its value empty.
        split_header_value(c.header, main, sizeof main, names, values, sizeof name);
        EXPECT_STREQ(main, c.main) << c.header;
        EXPECT_STREQ(name, c.name) << c.header;
        EXPECT_STREQ(file_name, c.file_name) << c.header;
    }
    char main[4], name[4] = "";
    char *const values[] = {name};
    static constexpr const char *names[] = {"name"};
    // Buffers of 4 take 3 characters and a NUL, so both main and the value are cut to fit.
    split_header_value("form-data; name=abcdef", main, sizeof main, names, values, sizeof name);
    EXPECT_STREQ(main, "for");
    EXPECT_STREQ(name, "abc");
}

TEST(FormEntries, LookupAndFileNames)
{
    root();
    FILE *in = input_of(body_of({field("a", "first"), field("a", "second"), file_field("f", "abcd", "x"),
                                 file_field("file", "C:\\dir\\cfg.bin", "y")}));
    g_request.in = in;
    g_request.boundary = "XyZ";
    // Far above the body's size; parsing still stops at the end marker.
    g_request.content_length = 1 << 20;
    ASSERT_EQ(parse_multipart_body(), PARSE_OK);
    ASSERT_NE(form_find_entry("a"), nullptr);
    // With two parts named "a", lookup returns the first, and names are case-sensitive.
    EXPECT_STREQ(form_find_entry("a")->value, "first");
    EXPECT_EQ(form_find_entry("A"), nullptr);

    struct Case {
        const char *name;
        size_t size;
        int rc;
        const char *want;
    } cases[] = {
        {"f", 4, FORM_TRUNCATED, "abc"}, {"f", 5, FORM_OK, "abcd"}, {"a", 8, FORM_NO_FILE_NAME, ""},
        {"none", 8, FORM_NOT_FOUND, ""}, {"file", 64, FORM_OK, "C:\\dir\\cfg.bin"},
    };
    for (const Case &c : cases) {
        char buf[64];
        // Filled with 'x' so each case shows the buffer was written and NUL-terminated even when
        // the lookup fails.
        std::memset(buf, 'x', sizeof buf);
        // Per the cases: "abcd" in 4 bytes gives "abc" with FORM_TRUNCATED, and 5 bytes fit it. A
        // field without a file name, or a missing one, leaves an empty string. The client's name
        // comes back as sent, not cut to a base name.
        EXPECT_EQ(form_file_name(c.name, buf, c.size), c.rc) << c.name << " " << c.size;
        EXPECT_STREQ(buf, c.want) << c.name << " " << c.size;
    }
    release_form_entries();
    EXPECT_EQ(form_find_entry("a"), nullptr);
    EXPECT_TRUE(tmp_files().empty());
    std::fclose(in);
}

TEST(Upload, BaseNames)
{
    // 74 characters, cut to 63 so the base fits the 64-byte buffer with its NUL.
    const std::string long_name = std::string(70, 'n') + ".bin";
    struct Case {
        const char *client;
        int rc;
        std::string base;
    } cases[] = {
        {"cfg.bin", 0, "cfg.bin"},
        {"C:\\Users\\me\\cfg.bin", 0, "cfg.bin"},
        {"dir/sub\\x.bin", 0, "x.bin"},
        {"a\\b/c", 0, "c"},
        {"/abs/path/p.pem", 0, "p.pem"},
        {"q\"$(id)`id`'.bin", 0, "q\"$(id)`id`'.bin"},
        {"..bin", 0, "..bin"},
        {long_name.c_str(), 0, long_name.substr(0, 63)},
        {"", -1, ""},
        {"C:\\dir\\", -1, ""},
        {".", -1, "."},
        {"..", -1, ".."},
        {"dir/..", -1, ".."},
        {"x\\.", -1, "."},
    };
    for (const Case &c : cases) {
        char base[64];
        // Refused names still leave the last component in base, e.g. ".." for "dir/..", while
        // "..bin" is an ordinary name.
        EXPECT_EQ(upload_base_name(c.client, base, sizeof base), c.rc) << c.client;
        EXPECT_EQ(base, c.base) << c.client;
    }
    EXPECT_TRUE(is_raw_upload_path("/1010"));
    EXPECT_TRUE(is_raw_upload_path("/6082"));
    EXPECT_FALSE(is_raw_upload_path("/1019"));
    // Raw paths match whole: "/10100" is not "/1010".
    EXPECT_FALSE(is_raw_upload_path("/10100"));
}

TEST(Headers, CookieExpiryAndHeaderLines)
{
    char text[64];
    // 2024-03-05 10:00:00 UTC plus 600 seconds.
    ASSERT_EQ(format_cookie_expiry(1709632800 + 600, text, sizeof text), 0);
    EXPECT_STREQ(text, "Tue, 05-Mar-2024 10:10:00 GMT");
    ASSERT_EQ(format_cookie_expiry(0, text, sizeof text), 0);
    EXPECT_STREQ(text, "Thu, 01-Jan-1970 00:00:00 GMT");

    char *buf = nullptr;
    size_t len = 0;
    // Header output goes to g_request.out, which an in-memory stream captures here until it is
    // reset to stdout.
    g_request.out = open_memstream(&buf, &len);
    // The expiry depends on the current time, so the seconds before and after the call bound the
    // text to look for.
    time_t before = std::time(nullptr);
    print_set_cookie_header("userName", "temp", 600, "/", "192.168.1.9");
    time_t after = std::time(nullptr);
    // The expected output holds only the userName cookie, so a lifetime this large must print no
    // Set-Cookie line.
    print_set_cookie_header("big", "x", std::numeric_limits<long>::max(), "/", "d");
    print_location_header("../../html/index.html");
    std::fclose(g_request.out);
    g_request.out = stdout;
    std::string out(buf, len);
    std::free(buf);

    std::string line = "Set-Cookie: userName=temp; domain=192.168.1.9; expires=";
    // The cookie line ends with its path, and the Location line is followed by the blank line that
    // ends the headers.
    std::string tail = "; path=/\r\nLocation: ../../html/index.html\r\n\r\n";
    bool matched = false;
    // Each second in the bracket is tried, since the clock may tick during the call.
    for (time_t t = before; t <= after; t++) {
        format_cookie_expiry(t + 600, text, sizeof text);
        matched |= out == line + text + tail;
    }
    EXPECT_TRUE(matched) << out;
}
