// The upload branch as a CGI process: what the handler gets, where the
// uploaded file ends up, what is left in "/tmp", and the exit status.
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "paths.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

// One POST request for the probe: path becomes PATH_INFO, body is fed on standard input, and
// content_length lets a case announce a size other than the body's, such as one cut short or one
// above an image limit.
struct Upload {
    std::string path;
    std::string body;
    std::string query = "";
    std::string content_type = "multipart/form-data; boundary=XyZ";
    long content_length = -1;  // -1: the body's size
};

// Builds the CGI environment from the root's own variable plus method, path, type and length, then
// runs frame_probe with the body as input; status and output come back for comparison.
ProcResult post(const TempRoot &root, const Upload &u)
{
    // A negative length means the real size: for body "abc" with the default -1 the header reads
    // CONTENT_LENGTH=3, while announcing 10 sends CONTENT_LENGTH=10 with only 3 bytes behind it.
    long length = u.content_length < 0 ? static_cast<long>(u.body.size()) : u.content_length;
    std::vector<std::string> env = {root.env(), "REQUEST_METHOD=POST", "PATH_INFO=" + u.path,
                                    "CONTENT_TYPE=" + u.content_type, "CONTENT_LENGTH=" + std::to_string(length)};
    // QUERY_STRING is absent rather than empty when there is no query, and the raw-path reports
    // then show nothing after "& ".
    if (!u.query.empty())
        env.push_back("QUERY_STRING=" + u.query);
    return run_process({bin_path("frame_probe")}, env, u.body);
}

// Names and modes of the files left in a folder of the root ("/tmp").
std::set<std::string> tmp_listing(const TempRoot &root, const char *folder = "/tmp")
{
    // A set, so the comparison does not depend on directory order; each entry is "name mode", e.g.
    // "cfg.bin 600".
    std::set<std::string> out;
    for (const auto &e : fs::directory_iterator(root.at(folder))) {
        struct stat st;
        // stat follows symbolic links, so a link is listed with its target's mode.
        stat(e.path().c_str(), &st);
        char mode[8];
        // Masking with 07777 drops the file-type bits and keeps permissions plus setuid, setgid
        // and sticky bits, printed in octal.
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 07777));
        out.insert(e.path().filename().string() + " " + mode);
    }
    return out;
}

// A part without a file name, which the handler keeps as an in-memory entry.
std::string field(const std::string &name, const std::string &value)
{
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

// A file part; a file name holding a double quote can only be sent bare.
std::string file_field(const std::string &name, const std::string &file_name, const std::string &data)
{
    // With the double quote in the name, the filename parameter reads filename=q"$(touch ...),
    // relying on the parser taking a bare value up to the line end.
    const std::string quote = file_name.find('"') == std::string::npos ? "\"" : "";
    return "Content-Disposition: form-data; name=\"" + name + "\"; filename=" + quote + file_name + quote +
           "\r\nContent-Type: application/octet-stream\r\n\r\n" + data;
}

// Each part follows "--XyZ" and a CRLF and is closed by a CRLF, so that CRLF and the next "--XyZ"
// form the delimiter; the boundary is fixed to match Upload's default content type.
std::string body_of(const std::vector<std::string> &parts)
{
    std::string s;
    for (const auto &p : parts)
        s += "--XyZ\r\n" + p + "\r\n";
    return s + "--XyZ--\r\n";
}

// Every report from the probe begins with this header.
const std::string header = "Content-type: text/plain\r\n\r\n";

// What the report endpoint prints for a file moved to /tmp/<base> from the
// "file" field, when that was the only field.
std::string moved_report(const std::string &base, const std::string &client, const std::string &data)
{
    // For base "cfg.bin" and data "new" this gives "arg=/tmp/cfg.bin", then "file=600 3:new", the
    // entry line with an empty value because the data sits in a file, "temp=none" since the file
    // was moved, and "left=0" bytes unread.
    return header + "arg=/tmp/" + base + "\nfile=600 " + std::to_string(data.size()) + ":" + data + "\nentry=file|" +
           client + "|application/octet-stream|" + std::to_string(data.size()) + "|\ntemp=none\nleft=0\n";
}

} // namespace

// A client name is cut to its last component after '/' or '\\'. A name that leaves nothing, "." or
// "..", or that is 128 characters long, is refused quietly: exit status 0, no output and nothing
// in "/tmp".
TEST(UploadCgi, MovedUnderTheClientsBaseName)
{
    // Both shell forms in this name would create "pwned" in the working directory if the name ever
    // reached a shell, so the check after the loop covers every case at once; the double quote
    // also makes it travel unquoted.
    const std::string shell_name = "q\"$(touch pwned)`touch pwned`|'.bin";
    // 123 'n' plus ".bin" is 127 characters, which is accepted and cut to its first 63; one more
    // 'x' makes 128, which is refused outright.
    const std::string name127 = std::string(123, 'n') + ".bin";
    struct Case {
        const char *what;
        std::string client;
        std::string base;  // empty: refused, nothing printed
    } cases[] = {
        {"plain", "cfg.bin", "cfg.bin"},
        {"Windows path", "C:\\Users\\me\\cfg.bin", "cfg.bin"},
        {"mixed separators", "dir/sub\\x.bin", "x.bin"},
        {"shell characters", shell_name, shell_name},
        {"127 characters, base cut to 63", name127, name127.substr(0, 63)},
        {"128 characters", name127 + "x", ""},
        {"empty base name", "C:\\dir\\", ""},
        {"dot", "a/.", ""},
        {"dot dot", "..", ""},
    };
    // A fresh root per case, so each listing shows only what that one upload left.
    for (const Case &c : cases) {
        TempRoot root;
        ProcResult r = post(root, {"/upload", body_of({file_field("file", c.client, "data")})});
        EXPECT_EQ(r.status, 0) << c.what;
        // Refusal is not a failure: the exit status stays 0 even though nothing is printed.
        if (c.base.empty()) {
            EXPECT_EQ(r.out, "") << c.what;
            EXPECT_TRUE(tmp_listing(root).empty()) << c.what;
            continue;
        }
        EXPECT_EQ(r.out, moved_report(c.base, c.client, "data")) << c.what;
        EXPECT_EQ(tmp_listing(root), std::set<std::string>{c.base + " 600"}) << c.what;
    }
    EXPECT_FALSE(file_exists("pwned"));
}

TEST(UploadCgi, HandlersAndLeftovers)
{
    // Three parts: "note" stays in memory, while "cert" and "file" each go to a temporary file
    // during parsing.
    const std::string mixed = body_of({field("note", "hi"), file_field("cert", "c.pem", "PEM"),
                                       file_field("file", "fw.img", "IMG")});
    // Each entry line of a file part is followed by a temp line for its temporary file ("none"
    // once it is gone); cert's is fixed here, and the file part's differs per case.
    const std::string entries = "entry=note|||2|hi\nentry=cert|c.pem|application/octet-stream|3|\ntemp=600 3:PEM\n"
                                "entry=file|fw.img|application/octet-stream|3|\n";
    // A file part that is never closed by a boundary, so the parse fails and the process exits
    // with 255.
    const std::string unparsable = "--XyZ\r\n" + file_field("file", "a.bin", "cut");
    const std::string small = body_of({file_field("file", "b", "B")});
    // Stops at "left=" so each case appends the count of bytes still unread, e.g. 5 for the
    // "EXTRA" after the announced length.
    const std::string small_report = header + "arg=/tmp/b\nfile=600 1:B\nentry=file|b|application/octet-stream|1|\n"
                                              "temp=none\nleft=";
    const std::string multipart = "multipart/form-data; boundary=XyZ";
    struct Case {
        const char *what;
        Upload upload;
        int status;
        // Random temporary names are written as cgicXXXXXX because the loop rewrites the six
        // random characters before comparing.
        std::string out;  // temporary names as cgicXXXXXX
        std::set<std::string> left_in_tmp;
    } cases[] = {
        {"other file fields are deleted, the moved one stays", {"/upload", mixed}, 0,
         header + "arg=/tmp/fw.img\nfile=600 3:IMG\n" + entries + "temp=none\nleft=0\n", {"fw.img 600"}},
        {"/1019 gets the temporary file and the query", {"/1019", mixed, "a=1"}, 0,
         header + "arg=/tmp/cgicXXXXXX & a=1\nfile=600 3:IMG\n" + entries + "temp=600 3:IMG\nleft=0\n", {}},
        // The image went to its fixed file (ImageUploadsGoToTheirFixedFiles).
        {"/6082 is raw: temp and the query", {"/6082", mixed, "q"}, 0,
         header + "arg=temp & q\nfile=none\n" + entries + "temp=none\nleft=0\n", {}},
        {"/1010 is raw as well", {"/1010", mixed, "reset"}, 0,
         header + "arg=temp & reset\nfile=none\n" + entries + "temp=none\nleft=0\n", {}},
        {"/1010 with a body that does not parse", {"/1010", unparsable}, 255, "", {}},
        {"raw path, no boundary parameter", {"/6082", "hello", "", "multipart/form-data"}, 0,
         header + "arg=temp & \nfile=none\nleft=0\n", {}},
        {"no file field", {"/upload", body_of({file_field("cert", "c.pem", "PEM")})}, 0, "", {}},
        {"file field without a file name", {"/upload", body_of({field("file", "x")})}, 0, "", {}},
        {"empty body", {"/upload", ""}, 0, "", {}},
        {"cut off in a file part", {"/upload", unparsable}, 255, "", {}},
        {"cut off by the announced length", {"/1019", mixed, "", multipart, static_cast<long>(mixed.size()) - 30},
         255, "", {}},
        {"bytes after the announced length stay unread",
         {"/upload", small + "EXTRA", "", multipart, static_cast<long>(small.size())}, 0, small_report + "5\n",
         {"b 600"}},
        {"type and parameter name in any case", {"/upload", small, "", "Multipart/Form-Data; BOUNDARY=XyZ"}, 0,
         small_report + "0\n", {"b 600"}},
    };
    for (const Case &c : cases) {
        TempRoot root;
        ProcResult r = post(root, c.upload);
        EXPECT_EQ(r.status, c.status) << c.what;
        // Replaces the random six-character suffix of every temporary name so expected output can
        // be written literally.
        EXPECT_EQ(std::regex_replace(r.out, std::regex("cgic[A-Za-z0-9]{6}"), "cgicXXXXXX"), c.out) << c.what;
        EXPECT_EQ(tmp_listing(root), c.left_in_tmp) << c.what;
    }
}

// A firmware image goes whole to the fixed file the upgrade reads, or not
// at all; one above the limit is refused before its body is read.
TEST(UploadCgi, ImageUploadsGoToTheirFixedFiles)
{
    // The note field comes first, so the image is not the body's first part.
    const std::string image = body_of({field("note", "n"), file_field("file", "fw.bin", "IMAGE")});
    // Only "IMA" arrives before the input ends; the case checks that no partial updateFM.bin is
    // left.
    const std::string cut = "--XyZ\r\n" + file_field("file", "fw.bin", "IMA");
    const std::string multipart = "multipart/form-data; boundary=XyZ";
    // 128 MiB plus one byte is announced while the body stays small, so refusal rests on
    // CONTENT_LENGTH alone; the status is still 0, with a 413 reply.
    const long over = (128L << 20) + 1;
    struct Case {
        const char *what;
        Upload upload;
        int status;
        std::set<std::string> shm;   // files left in "/dev/shm", "name mode"
        const char *out_begins;
    } cases[] = {
        {"recorder image", {"/1010", image}, 0, {"updateFM.bin 600"}, "Content-type: text/plain"},
        {"camera image", {"/6082", image}, 0, {"updateIPCFM.bin 600"}, "Content-type: text/plain"},
        {"cut off: no image, no temporary file", {"/1010", cut}, 255, {}, ""},
        {"above 128 MiB by its announced length", {"/1010", image, "", multipart, over}, 0, {},
         "Status: 413 Payload Too Large\r\nContent-type: text/plain\r\n\r\nCGI ERROR"},
        {"camera images above 64 MiB", {"/6082", image, "", multipart, (64L << 20) + 1}, 0, {},
         "Status: 413 Payload Too Large\r\n"},
    };
    for (const Case &c : cases) {
        TempRoot root;
        ProcResult r = post(root, c.upload);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_TRUE(r.out.starts_with(c.out_begins)) << c.what << ": " << r.out;
        EXPECT_EQ(tmp_listing(root, "/dev/shm"), c.shm) << c.what;
        // The text before the space in each "name mode" entry is the file name, and its contents
        // must be the whole image.
        for (const std::string &f : c.shm)
            EXPECT_EQ(read_file(root.at("/dev/shm/" + f.substr(0, f.find(' ')))), "IMAGE") << c.what;
        // The temporary file of an image upload never stays in "/tmp", whether the image was
        // stored, cut off or refused.
        EXPECT_EQ(tmp_listing(root), std::set<std::string>{}) << c.what;
    }
    // An image already there is replaced.
    TempRoot root;
    // A stale image in place must not block or mix with the new one.
    write_file(root.at("/dev/shm/updateFM.bin"), "old image");
    post(root, {"/1010", image});
    EXPECT_EQ(read_file(root.at("/dev/shm/updateFM.bin")), "IMAGE");
}

// An upload of the same base name overwrites a file already in "/tmp".
TEST(UploadCgi, ReplacesAnExistingFile)
{
    TempRoot root;
    write_file(root.at("/tmp/cfg.bin"), "old contents");
    ProcResult r = post(root, {"/upload", body_of({file_field("file", "cfg.bin", "new")})});
    EXPECT_EQ(r.out, moved_report("cfg.bin", "cfg.bin", "new"));
    EXPECT_EQ(read_file(root.at("/tmp/cfg.bin")), "new");
}

TEST(UploadCgi, NeverReplacesTheSystemsFiles)
{
    TempRoot root;
    // Every file the system keeps in "/tmp", a link, a folder and a hidden file.
    std::vector<std::string> names = {"link", "folder", ".hidden", ".new"};
    // Parent folders are made first; for a path such as "/tmp/a/b" the name recorded is "a", so
    // the folder holding a system file is itself a forbidden upload name.
    for (std::string_view path : SYSTEM_TMP_PATHS) {
        fs::create_directories(root.at(path.substr(0, path.rfind('/'))));
        ASSERT_TRUE(write_file(root.at(path), "the system's"));
        // Takes for granted that every system path starts with "/tmp/".
        std::string_view in_tmp = path.substr(std::string_view("/tmp/").size());
        names.emplace_back(in_tmp.substr(0, in_tmp.find('/')));
    }
    const std::string target = root.at("/mnt/target");
    ASSERT_TRUE(write_file(target, "target"));
    // The link points outside "/tmp", so writing through it would change "/mnt/target"; the checks
    // after the loop show it stayed a link and the target kept its text.
    fs::create_symlink(target, root.at("/tmp/link"));
    fs::create_directory(root.at("/tmp/folder"));
    ASSERT_TRUE(write_file(root.at("/tmp/.hidden"), "hidden"));
    const std::set<std::string> before = tmp_listing(root);

    for (const std::string &name : names) {
        // Each name is sent behind a Windows path so that base-name reduction yields exactly that
        // name.
        ProcResult r = post(root, {"/upload", body_of({file_field("file", "C:\\up\\" + name, "forged")})});
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.out, "") << name << ": refused like a missing file name";
    }
    EXPECT_EQ(tmp_listing(root), before);
    for (std::string_view path : SYSTEM_TMP_PATHS)
        EXPECT_EQ(read_file(root.at(path)), "the system's") << path;
    EXPECT_EQ(read_file(target), "target");
    EXPECT_TRUE(fs::is_symlink(root.at("/tmp/link")));
    EXPECT_EQ(read_file(root.at("/tmp/.hidden")), "hidden");
}

// A file of several megabytes, full of boundary fragments, some across the
// reader's block edges, arrives unchanged.
TEST(UploadCgi, LargeFileArrivesUnchanged)
{
    // A fixed seed makes the 3 MiB of data the same on every run.
    std::mt19937 rng(7);
    // 3 << 20 is 3145728 bytes, the size the report must print.
    std::string data(3 << 20, '\0');
    for (char &c : data)
        c = static_cast<char>(rng());
    const std::string fragments[] = {"\r\n--Xy\r\n--XyQ", "\r\n--Xy", "\r\n-", "\r", "--XyZ"};
    // Fragments land at 100, 65633, and so on, 65533 apart, three short of 65536, so each one sits
    // at a different offset from any 64 KiB edge; at + 16 keeps the longest, 13-byte fragment
    // inside the data.
    for (size_t at = 100; at + 16 < data.size(); at += 65536 - 3) {
        const std::string &f = fragments[at % 5];
        data.replace(at, f.size(), f);
    }
    TempRoot root;
    ProcResult r = post(root, {"/upload", body_of({field("a", "1"), file_field("file", "big.bin", data)})});
    EXPECT_EQ(r.status, 0);
    // rfind with start 0 returns 0 only when the output begins with this prefix.
    EXPECT_EQ(r.out.rfind(header + "arg=/tmp/big.bin\nfile=600 3145728:", 0), 0u);
    // Compared with == so a mismatch reports true or false instead of printing megabytes of data.
    EXPECT_TRUE(read_file(root.at("/tmp/big.bin")) == data);
    EXPECT_EQ(tmp_listing(root), std::set<std::string>{"big.bin 600"});
}
