// HTTPS certificates: the CA folder and the files the recorder makes, the
// subject as data, the install check and the move across file systems,
// what a delete removes, the request download and the HTTPS switch.
#include "module_test.h"

#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>

#include "params.h"
#include "records/ssl_params.h"
#include "text.h"
#include "wire/network.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

// Fixture that starts every test with the SSL folder emptied, holding only the request subfolder,
// so files from one test never reach the next.
class CertificatesTest : public ModuleTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that root() already points at the prepared tree before any
        // path under it is removed or made.
        ModuleTest::SetUp();
        // std::filesystem::remove_all removes a symbolic link itself rather than what it points
        // to, so a linked demoCA left inside is dropped without touching its target.
        fs::remove_all(root().at(PATH_SSL_DIR));
        // create_directories makes both the SSL folder and its request folder, so helpers can
        // write "tmp/..." paths without creating parents.
        fs::create_directories(root().at(PATH_SSL_REQUEST_DIR));
    }
};

// The name may hold subfolders, e.g. ssl("tmp/ssl_key.pem") gives the request key under the root's
// SSL folder.
std::string ssl(const std::string &name)
{
    return ModuleTest::root().at(PATH_SSL_DIR) + "/" + name;
}

mode_t mode_of(const std::string &path)
{
    struct stat st;
    // lstat reports a link's own mode, not its target's; masking with 07777 drops the file type
    // bits, so a regular file made with 0600 yields 0600u, and a missing path yields 0, which no
    // mode check here accepts.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The openssl command's output (its tool is the test's reference).
std::string openssl(std::vector<std::string> args)
{
    // The absolute tool path and the fixed PATH keep the reference command independent of the
    // environment the tests run in.
    args.insert(args.begin(), "/usr/bin/openssl");
    return run_process(args, {"PATH=/usr/bin:/bin"}).out;
}

// A key and a certificate of it made by the openssl command, as PEM texts.
struct key_pair {
    std::string key, cert;
};
// Each call writes its files under the common name, so make_pair("in-use") and
// make_pair("pending") never overwrite each other; the key is an unencrypted P-256 key and the
// certificate is self-signed for two days.
key_pair make_pair(const std::string &common_name)
{
    const std::string dir = ModuleTest::root().at("/fixtures");
    fs::create_directories(dir);
    const std::string key = dir + "/" + common_name + ".key", cert = dir + "/" + common_name + ".pem";
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", key,
             "-out", cert, "-days", "2", "-subj", "/CN=" + common_name});
    return {read_file(key), read_file(cert)};
}

// A certificate for an existing key.
std::string cert_for(const std::string &key_pem, const std::string &common_name)
{
    // Unlike make_pair this does not create the fixtures folder, so a test must call make_pair
    // before it; both files use fixed names and each call overwrites the previous one.
    const std::string dir = ModuleTest::root().at("/fixtures");
    const std::string key = dir + "/reuse.key", cert = dir + "/reuse.pem";
    write_file(key, key_pem);
    // Signing with -key reuses the given key, so the new certificate carries the same public key
    // as key_pem, which is what makes "renewed" pair with the key in use.
    openssl({"req", "-x509", "-key", key, "-out", cert, "-days", "2", "-subj", "/CN=" + common_name});
    return read_file(cert);
}

ProcResult upload(const std::string &file_name, const std::string &data)
{
    // The name bare (not quoted), so that a double quote in it is part of it.
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=" + file_name +
                             "\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--b--\r\n";
    // The request goes straight to nvrcgi with the multipart body as built, one part named "file".
    return run_nvrcgi(ModuleTest::root(),
                      {.method = "POST", .path = "/7084", .content_type = "multipart/form-data; boundary=b", .body = body});
}

// Directories are listed as well as files, e.g. both "tmp" and "tmp/ssl_cert.csr"; sorting makes
// the result comparable regardless of the order in which the directory is walked.
std::vector<std::string> files_under(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The organization holds "/CN=" and "=", so any subject assembled by joining "/O=" text would
// split it into extra fields; the tests check it stays one value.
std::string subject_body(int type)
{
    return R"({"InstallType": )" + std::to_string(type) +
           R"(, "Country": "DE", "CommonName": "nvr.example.org", "Validity": 30, "Password": "pw",
               "Province": "Hesse", "Region": "Kassel", "Organization": "A/CN=evil=x", "Company": "Ops",
               "Email": "ops@example.org", "startTime": "2026-01-01", "endTime": "2026-12-31"})";
}

} // namespace

TEST_F(CertificatesTest, CreatesCertificateOrRequestWithSafeFilesAndSubjectAsData)
{
    // An old CA folder that is a link to elsewhere: removed, never followed.
    const std::string elsewhere = root().at("/outside");
    // A file outside the SSL folder whose survival shows the link was not followed.
    fs::create_directories(elsewhere);
    write_file(elsewhere + "/keep", "x");
    // The old CA folder is a link, so the recorder must replace it rather than write or delete
    // through it.
    fs::create_directory_symlink(elsewhere, ssl("demoCA"));

    struct Case {
        int type;
        const char *file;          // what the recorder made
        // openssl arguments before the file path: x509 reads a certificate, req a signing request;
        // multiline prints one field per line.
        std::vector<const char *> subject_tool;
        // The private key file that must end up readable by its owner only.
        const char *key;
    };
    const Case cases[] = {
        {0, "ssl_cert.pem", {"x509", "-noout", "-subject", "-nameopt", "multiline", "-in"}, "ssl_key.pem"},
        {1, "tmp/ssl_cert.csr", {"req", "-noout", "-subject", "-nameopt", "multiline", "-in"}, "tmp/ssl_key.pem"},
    };
    // SetUp is not repeated between the two cases, so the request case runs with the certificate
    // case's files and CA folder still present.
    for (const Case &c : cases) {
        CoreSim sim(root(), {"--recorder"});
        ASSERT_TRUE(sim.ready());
        // Device time: making an RSA key may take the recorder seconds on a
        // loaded machine.
        EXPECT_EQ(post("/7080", subject_body(c.type), {"NVR_TIME_SCALE=1"}).out, TEXT_OK) << c.type;
        // Exactly one message is expected per creation, checked for its id and its fixed payload
        // size before it is read as ssl_create_msg.
        auto log = sent(sim, 1);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3316})) << c.type;
        ASSERT_EQ(log[0].payload.size(), 892u);
        const ssl_create_msg m = payload_as<ssl_create_msg>(log[0]);
        EXPECT_EQ(m.install_type, c.type);
        EXPECT_EQ(std::string(m.organization), "A/CN=evil=x");
        EXPECT_EQ(std::string(m.password), "pw");
        // Only a certificate carries validity and times; for a request every byte of both time
        // fields must be zero, not just the first.
        if (c.type == 0) {
            EXPECT_EQ(m.validity, 30);
            EXPECT_EQ(std::string(m.start_time), "2026-01-01");
            EXPECT_EQ(std::string(m.end_time), "2026-12-31");
        } else {
            EXPECT_EQ(m.validity, 0) << "a request has no validity";
            EXPECT_EQ(std::string(m.start_time, sizeof m.start_time), std::string(16, '\0'));
            EXPECT_EQ(std::string(m.end_time, sizeof m.end_time), std::string(16, '\0'));
        }

        // The subject is read back by the reference tool from the very file the recorder made.
        std::vector<std::string> args(c.subject_tool.begin(), c.subject_tool.end());
        args.push_back(ssl(c.file));
        const std::string subject = openssl(args);
        // With multiline output the whole text must sit on the organizationName line, which shows
        // the slash and "CN=" were kept as data.
        EXPECT_NE(subject.find("organizationName          = A/CN=evil=x\n"), std::string::npos) << subject;
        EXPECT_NE(subject.find("commonName                = nvr.example.org\n"), std::string::npos) << subject;
        // No line may end in "evil", which would mean part of the organization became a field of
        // its own.
        EXPECT_EQ(subject.find("evil\n"), std::string::npos) << "no field of its own: " << subject;

        EXPECT_EQ(mode_of(ssl(c.key)), 0600u) << c.key;
        // The CA folder and its certificate store are owner-only; serial starts at "01" with a
        // newline and index.txt is empty.
        EXPECT_EQ(mode_of(ssl("demoCA")), 0700u);
        EXPECT_EQ(mode_of(ssl("demoCA/newcerts")), 0700u);
        EXPECT_EQ(mode_of(ssl("demoCA/index.txt")), 0600u);
        EXPECT_EQ(mode_of(ssl("demoCA/serial")), 0600u);
        EXPECT_EQ(read_file(ssl("demoCA/serial")), "01\n");
        EXPECT_EQ(read_file(ssl("demoCA/index.txt")), "");
        // Every entry in the SSL folder, at any depth, must lack the others-write bit 0002.
        for (const auto &e : fs::recursive_directory_iterator(root().at(PATH_SSL_DIR)))
            EXPECT_EQ(mode_of(e.path().string()) & 0002, 0u) << e.path() << " is world-writable";
    }
    // Checked after both cases, so neither creation deleted through the old link.
    EXPECT_TRUE(file_exists(elsewhere + "/keep"));

    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    // A fresh CoreSim answers /7081 from the certificate left by the first case; the dates text
    // must hold the start and end sent in subject_body.
    const json_ptr shown = json_answer(get("/7081"));
    EXPECT_EQ(member(shown.get(), "checkfile"), R"("OK")");
    EXPECT_EQ(member(shown.get(), "common_name"), R"("nvr.example.org")");
    EXPECT_EQ(member(shown.get(), "country"), R"("DE")");
    EXPECT_NE(member(shown.get(), "dates").find("Jan  1 00:00:00 2026 GMT - Dec 31 00:00:00 2026 GMT"),
              std::string::npos)
        << member(shown.get(), "dates");
    // The request summary is compared as whole text, so it may carry no member besides these four.
    EXPECT_EQ(json_text_of(get("/7089")),
              R"({"checkfile":"OK","country_req":"DE","common_name_req":"nvr.example.org","email_req":"ops@example.org"})");
}

namespace {

// The certificate files as they stand, for "changed nothing".
std::string ssl_state()
{
    // Each file's name and contents are joined into one string; comparing two snapshots shows any
    // change among the four files.
    std::string state;
    for (const char *f : {"ssl_cert.pem", "ssl_key.pem", "ssl_cert_save.pem", "tmp/ssl_key.pem"})
        state += std::string(f) + "=" + read_file(ssl(f)) + "\n";
    return state;
}

// Installs through "/7084" against the recorder; the upload's key is either
// the installed one or the pending request's.
struct install_case {
    // Label used in failure messages.
    const char *name;
    // The filename exactly as the client sends it, unquoted in the upload.
    std::string client_name;
    std::string data;
    // Text expected after the header in nvrcgi's answer.
    const char *answer;
    // Whether the upload should replace ssl_cert.pem and send message 3318.
    bool installed;
};

// Rebuilds the certificate files on every call, so each case starts from the same state regardless
// of the cases run before it.
void check_install(const install_case &c, const key_pair &in_use, const std::string &pending_key)
{
    write_file(ssl("ssl_key.pem"), in_use.key);
    write_file(ssl("ssl_cert.pem"), in_use.cert);
    write_file(ssl("tmp/ssl_key.pem"), pending_key);
    // Both keys are set to 0600 so that a later mode check reflects what the install did, not how
    // write_file created them.
    for (const char *key : {"ssl_key.pem", "tmp/ssl_key.pem"})
        fs::permissions(ssl(key), fs::perms::owner_read | fs::perms::owner_write);
    // Removing the saved copy first means its presence afterwards can only come from this install.
    fs::remove(ssl("ssl_cert_save.pem"));
    const std::string before = ssl_state();

    CoreSim sim(ModuleTest::root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(upload(c.client_name, c.data).out, std::string(TEXT_HEADER) + c.answer) << c.name;
    // The upload must not be left in the temporary folder under the client's name, even for a
    // refused upload or a name with shell characters.
    EXPECT_FALSE(file_exists(ModuleTest::root().at(PATH_TMP_DIR) + "/" + c.client_name)) << c.name << ": upload left";
    // A refused upload must leave all four files as they were and send no message at all.
    if (!c.installed) {
        EXPECT_EQ(ssl_state(), before) << c.name;
        EXPECT_TRUE(sim.messages().empty()) << c.name << ": no 3318";
        return;
    }
    EXPECT_EQ(ids_of(sent(sim, 1)), (std::vector<uint32_t>{3318})) << c.name;
    // The installed file is the upload byte for byte, so a chain after the first certificate stays
    // in it.
    EXPECT_EQ(read_file(ssl("ssl_cert.pem")), c.data) << c.name;
    // The certificate that was in use is kept as the saved copy.
    EXPECT_EQ(read_file(ssl("ssl_cert_save.pem")), in_use.cert) << c.name;
    EXPECT_EQ(mode_of(ssl("ssl_key.pem")), 0600u) << c.name;
    for (const auto &e : fs::recursive_directory_iterator(ModuleTest::root().at(PATH_SSL_DIR)))
        EXPECT_EQ(mode_of(e.path().string()) & 0002, 0u) << e.path();
}

} // namespace

TEST_F(CertificatesTest, InstallsOnlyCertificatesOfOurKeys)
{
    // Three unrelated keys: the one in use, the pending request's, and one the device never made.
    const key_pair in_use = make_pair("in-use"), pending = make_pair("pending"), stranger = make_pair("stranger");
    // renewed shares in_use's key, so it pairs with the installed key rather than the pending one.
    const std::string renewed = cert_for(in_use.key, "renewed");
    const install_case cases[] = {
        {"signed for the key in use", "renewed.pem", renewed, "OK", true},
        {"signed for the pending request", "signed.pem", pending.cert, "OK", true},
        {"a chain after it", "chain.pem", renewed + stranger.cert, "OK", true},
        {"shell characters in the client's name", R"(a"$(touch x)`id`.pem)", renewed, "OK", true},
        {"another key", "other.pem", stranger.cert, "Error", false},
        {"not PEM", "junk.pem", "hello, not a certificate", "Error", false},
        {"a private key with it", "leak.pem", renewed + in_use.key, "Error", false},
    };
    // The cases run one after another, each rebuilding its files in check_install.
    for (const install_case &c : cases)
        check_install(c, in_use, pending.key);

    // The pending key went in with its certificate; the recorder says they pair.
    check_install(cases[1], in_use, pending.key);
    EXPECT_EQ(read_file(ssl("ssl_key.pem")), pending.key);
    EXPECT_FALSE(file_exists(ssl("tmp/ssl_key.pem")));
    // A file named x in the root's tmp folder would mean the command substitution in the client's
    // name was run.
    EXPECT_FALSE(file_exists(root().at("/tmp/x"))) << "a shell ran";
}

TEST_F(CertificatesTest, InstallsFromAnUploadFolderOnAnotherFileSystem)
{
    const std::string tmp = root().at(PATH_TMP_DIR);
    // A tmpfs over the upload folder puts the upload on another file system than the SSL folder;
    // rename fails across file systems (EXDEV), so the install must still move the file another
    // way. Mounting needs privileges, hence the skip.
    if (mount("tmpfs", tmp.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The destructor detaches the mount even when an assertion ends the test early; MNT_DETACH
    // does not wait for users to let go.
    struct unmount {
        std::string at;
        ~unmount() { umount2(at.c_str(), MNT_DETACH); }
    } mounted{tmp};
    const key_pair in_use = make_pair("in-use");
    // An empty pending key: only the certificate for the key in use can match.
    check_install({"across file systems", "renewed.pem", cert_for(in_use.key, "renewed"), "OK", true}, in_use, "");
}

TEST_F(CertificatesTest, DeleteRemovesExactlyTheThreeFiles)
{
    // Seven files, each holding its own name, spread over the top folder, the request folder and
    // the CA folder.
    for (const char *f : {"ssl_cert.pem", "ssl_key.pem", "ssl_cert.csr", "ssl_cert_save.pem", "tmp/ssl_cert.csr",
                          "tmp/ssl_key.pem", "demoCA/serial"}) {
        fs::create_directories(fs::path(ssl(f)).parent_path());
        write_file(ssl(f), f);
    }
    // A file with the certificate's name outside the SSL folder must survive the delete.
    write_file(root().at("/mnt/nand/ssl_cert.pem"), "outside");
    // A stored certificate record named "old" and HTTPS switched on, both of which the delete must
    // reset.
    ssl_params_record p{};
    p.kind = SSL_PARAMS_CERTIFICATE;
    copy_text(p.common_name, "old");
    ASSERT_EQ(write_ssl_params(PATH_CONFIG_DB, &p), 0);
    ASSERT_EQ(set_param_int(PATH_CONFIG_DB, "httpsenable", 1), 0);
    // Closes the test's own store handles before nvrcgi opens the same store.
    store_close_all();

    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(get("/7085").out, TEXT_OK);
    // Only ssl_cert.pem, ssl_key.pem and ssl_cert.csr are gone; the saved copy, the pending
    // request and the CA folder stay.
    EXPECT_EQ(files_under(root().at(PATH_SSL_DIR)),
              (std::vector<std::string>{"demoCA", "demoCA/serial", "ssl_cert_save.pem", "tmp", "tmp/ssl_cert.csr",
                                        "tmp/ssl_key.pem"}));
    EXPECT_EQ(read_file(root().at("/mnt/nand/ssl_cert.pem")), "outside");
    EXPECT_EQ(get_param_int(PATH_CONFIG_DB, "httpsenable", -1), 0);
    read_ssl_params(PATH_CONFIG_DB, SSL_PARAMS_CERTIFICATE, &p);
    EXPECT_EQ(std::string(p.common_name), "");
    store_close_all();
    // Two messages in order: 3320 with an empty payload, then 3322 switching HTTPS off.
    auto log = sent(sim, 2);
    expect_sent(log, {{3320, ""}, msg(3322, https_switch_msg{0})}, "delete");
}

TEST_F(CertificatesTest, NoCertificate)
{
    // With no certificate on disk, /7081 answers NOFILE and also sends the same two messages as a
    // delete.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(get("/7081").out, std::string(JSON_HEADER) + R"({"checkfile":"NOFILE"})");
    expect_sent(sent(sim, 2), {{3320, ""}, msg(3322, https_switch_msg{0})}, "/7081 deletes");
    // Switching on is refused without a certificate, and 297 and 298 report the missing file each
    // in their own words.
    EXPECT_EQ(post("/7086", R"({"httpsenable": 1})").out, std::string(TEXT_HEADER) + "NOFILE");
    EXPECT_EQ(get("/7082").out, std::string(TEXT_HEADER) + "NotFile");
    EXPECT_EQ(json_text_of(get("/7089")), R"({"checkfile":"NOFILE"})");
    EXPECT_EQ(json_text_of(get("/7087")), R"({"enable":0})");
    // Waiting for a third message must still end with only the two from /7081.
    EXPECT_EQ(sim.wait_messages(3, 300).size(), 2u) << "no 3322 for a refused switch";
}

TEST_F(CertificatesTest, SwitchesHttpsWithACertificate)
{
    // The file's contents are not a valid certificate; its presence alone lets the switch through.
    write_file(ssl("ssl_cert.pem"), "cert");
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(post("/7086", R"({"httpsenable": 1})").out, TEXT_OK);
    EXPECT_EQ(json_text_of(get("/7087")), R"({"enable":1})");
    expect_sent(sent(sim, 1), {msg(3322, https_switch_msg{1})}, "switch");
}

TEST_F(CertificatesTest, DownloadsTheRequestInPieces)
{
    std::string request;
    // i * 7 cast to char wraps modulo 256, e.g. i = 37 gives 259, byte 3; since 7 is odd every 256
    // steps cover all byte values, zero included, so any text handling of the download would alter
    // it.
    for (int i = 0; request.size() < 10000; ++i)
        request += static_cast<char>(i * 7);
    request.resize(10000);
    write_file(ssl("tmp/ssl_cert.csr"), request);
    // The whole 10000 bytes must follow the header unchanged.
    EXPECT_EQ(get("/7082").out, "Content-Type:application/octet-stream\r\n"
                                "Content-Disposition: attachment; filename= ssl_cert.csr\r\n\r\n" +
                                    request);
}
