// PPPoE, DDNS and e-mail settings: secrets never shown and kept when left
// empty, the checks of a change, and the test mail through coresim's
// recorder mode to a real SMTP server.
#include "module_test.h"

#include "oplog.h"
#include "records/ddns.h"
#include "records/email.h"
#include "records/port.h"
#include "records/pppoe.h"
#include "smtp_sink.h"
#include "wire/network.h"

using namespace testing_nvr;

namespace {

class ServiceAccountsTest : public ModuleTest {};

// The answer's JSON text as printed, or the whole output when it is not JSON.
std::string json_of(const ProcResult &r)
{
    // compare(0, n, header) is also safe when the output is shorter than the header. Output that
    // is not JSON is returned with a marker, so a failing comparison shows what was actually
    // printed.
    const std::string header = JSON_HEADER;
    return r.out.compare(0, header.size(), header) == 0 ? r.out.substr(header.size()) : "(not JSON) " + r.out;
}

// Reads the stored PPPoE password straight from the config database, bypassing the CGI, which
// never shows it.
std::string pppoe_secret()
{
    pppoe_record r;
    read_pppoe(PATH_CONFIG_DB, &r);
    return r.password;
}

// Joins the DDNS password and freeDNSHash with '|', so one comparison covers both secrets. The
// expected value is "ddns-secret|hash-key".
std::string ddns_secrets()
{
    ddns_record r;
    read_ddns(PATH_CONFIG_DB, &r);
    return std::string(r.password) + "|" + r.freeDNSHash;
}

std::string email_secret()
{
    email_record r;
    read_email(PATH_CONFIG_DB, &r);
    return r.password;
}

// This is the section name carried by a 1702 config-section message.
std::string section_of(const LoggedMessage &m)
{
    return std::string(payload_as<config_section_msg>(m).section);
}

// Builds a complete, valid e-mail body whose second receiver has an empty name. The members are
// appended after a comma. When they repeat a default key such as enableTls, the tests rely on the
// later value taking effect.
std::string email_body(const std::string &members)
{
    return R"({"smtpPort": 2525, "enableTls": 0, "enableAttach": 1, "captureInterval": 5,
               "userName": "mailer", "smtpServer": "127.0.0.1", "senderName": "Front door",
               "senderAddr": "nvr@example.org", "enableHostName": 1, "hostName": "front-door",
               "receivers": [{"receiverName": "Guard", "receiverAddr": "guard@example.org"},
                             {"receiverName": "", "receiverAddr": "office@example.org"}])" +
           (members.empty() ? "" : ", " + members) + "}";
}

} // namespace

// Each page is set once with its secret and once without it: empty for PPPoE and DDNS, absent for
// e-mail. The stored secret must survive the second change, and the page must show it as "". The
// DDNS hash is also omitted from the second body, yet it is kept in the store and shown empty.
TEST_F(ServiceAccountsTest, SecretsAreNeverShownAndKeptWhenLeftEmpty)
{
    struct Case {
        const char *name;
        const char *set, *show;
        std::string with_secret, without_secret;
        const char *section;
        int32_t param_type;
        // Reads the page's secret back from the store, for comparison with secret.
        std::string (*stored)();
        std::string secret;
        std::string shown; // the answer of the "get" after both changes
    };
    // The e-mail answer lists a third receiver with both fields empty, even though only two were
    // posted.
    const Case cases[] = {
        {"PPPoE", "/7011", "/7010",
         R"({"enable": 1, "autoConnect": 1, "userName": "dsl-user", "password": "ppp-secret"})",
         R"({"enable": 1, "autoConnect": 0, "userName": "dsl-user2", "password": ""})", "pppoe", 915, pppoe_secret,
         "ppp-secret",
         R"({"enable":1,"autoConnect":0,"userName":"dsl-user2","password":"","pppoeipaddr":"0.0.0.0"})"},
        {"DDNS", "/7021", "/7020",
         R"({"enable": 1, "updateFreq": 10, "domain": "dyn.example", "userName": "me", "password": "ddns-secret",
             "hostName": "nvr.dyn.example", "ddnsurl": "https://dyn.example/u", "freeDNSHash": "hash-key",
             "http": 8080, "rtsp": 8554})",
         R"({"enable": 1, "updateFreq": 20, "domain": "dyn.example", "userName": "me", "password": "",
             "hostName": "nvr.dyn.example", "ddnsurl": "https://dyn.example/u", "http": 8081, "rtsp": 8554})",
         "ddns", 916, ddns_secrets, "ddns-secret|hash-key",
         R"({"enable":1,"domain":"dyn.example","userName":"me","password":"","hostName":"nvr.dyn.example",)"
         R"("ddnsurl":"https://dyn.example/u","freeDNSHash":"","updateFreq":20,"http_port":8081,"rtsp_port":8554})"},
        {"e-mail", "/7031", "/7030", email_body(R"("password": "mail-secret")"), email_body(""), "mail", 917,
         email_secret, "mail-secret",
         R"({"userName":"mailer","password":"","smtpServer":"127.0.0.1","smtpPort":2525,)"
         R"("senderAddr":"nvr@example.org","senderName":"Front door","enableTls":0,"enableAttach":1,)"
         R"("captureInterval":5,"enableHostName":1,"hostName":"front-door","receivers":[)"
         R"({"receiverAddr":"guard@example.org","receiverName":"Guard"},)"
         R"({"receiverAddr":"office@example.org","receiverName":""},{"receiverAddr":"","receiverName":""}]})"},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post(c.set, c.with_secret).out, TEXT_OK) << c.name;
        EXPECT_EQ(c.stored(), c.secret) << c.name;
        EXPECT_EQ(post(c.set, c.without_secret).out, TEXT_OK) << c.name;
        EXPECT_EQ(c.stored(), c.secret) << c.name << ": an empty secret keeps the stored one";
        EXPECT_EQ(json_of(get(c.show)), c.shown) << c.name;

        // Each accepted change sends a 1702 naming the config section and then a 3485
        // operation-log record, so two changes give four messages.
        auto log = sent(sim, 4);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1702, 3485, 1702, 3485})) << c.name;
        EXPECT_EQ(section_of(log[0]), c.section) << c.name;
        // The 1702 payload is a fixed 32 bytes, whatever the length of the section name.
        EXPECT_EQ(log[0].payload.size(), 32u);
        // The log record's sub_type is 204 for all three pages. The param_type tells them apart:
        // 915 for PPPoE, 916 for DDNS and 917 for e-mail.
        EXPECT_EQ(payload_as<op_log_record>(log[1]).sub_type, 204);
        EXPECT_EQ(payload_as<op_log_record>(log[1]).param_type, c.param_type) << c.name;
    }
    // After the e-mail changes, the port record still holds the default HTTP port 80.
    port_record port;
    read_port(PATH_CONFIG_DB, &port);
    EXPECT_EQ(port.httpPort, 80) << "the e-mail page changes only the host name of the port record";
}

// Each bad body gives empty output. The last three carry CR or LF followed by a Bcc header inside
// text that ends up in mail headers. Nothing may reach coresim, and all three pages must print
// what they printed before.
TEST_F(ServiceAccountsTest, BadChangesChangeNothing)
{
    const struct {
        const char *name;
        const char *path;
        std::string body;
    } cases[] = {
        {"PPPoE not JSON", "/7011", "enable=1"},
        {"PPPoE enable missing", "/7011", R"({"userName": "u"})"},
        {"DDNS enable 2", "/7021", R"({"enable": 2, "updateFreq": 1})"},
        {"DDNS negative frequency", "/7021", R"({"enable": 1, "updateFreq": -1})"},
        {"e-mail TLS mode 3", "/7031", email_body(R"("enableTls": 3)")},
        {"e-mail port missing", "/7031", R"({"enableTls": 0, "enableAttach": 0, "captureInterval": 0})"},
        {"e-mail attach 2", "/7031", email_body(R"("enableAttach": 2)")},
        {"LF in the host name", "/7031", email_body(R"("hostName": "nvr\nBcc: all@example.org")")},
        {"CR in the sender name", "/7031", email_body(R"("senderName": "x\rBcc: all@example.org")")},
        {"LF in a receiver", "/7031",
         email_body(R"("receivers": [{"receiverName": "a", "receiverAddr": "a@example.org\nBcc: b@example.org"}])")},
    };
    // The snapshot is taken before coresim starts; these gets only read the stored settings.
    const std::string dump = json_of(get("/7010")) + json_of(get("/7020")) + json_of(get("/7030"));
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const auto &c : cases)
        EXPECT_EQ(post(c.path, c.body).out, "") << c.name;
    EXPECT_TRUE(sim.messages().empty());
    EXPECT_EQ(json_of(get("/7010")) + json_of(get("/7020")) + json_of(get("/7030")), dump);
}

// TLS mode 2 is accepted and stored as it is, while mode 3 is refused in the test above.
TEST_F(ServiceAccountsTest, TlsModeTwoIsStored)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(post("/7031", email_body(R"("enableTls": 2)")).out, TEXT_OK);
    email_record rec;
    read_email(PATH_CONFIG_DB, &rec);
    EXPECT_EQ(rec.enableTls, 2);
}

// The account is stored with a password and then changed with an empty one. The mail server must
// still receive the first password, which proves the test mail uses the stored secret.
TEST_F(ServiceAccountsTest, TestMailReachesTheServerWithTheStoredAccount)
{
    SmtpSink smtp(root());
    ASSERT_TRUE(smtp.ready()) << "python3-aiosmtpd missing? (scripts/setup)";
    const std::string port = R"("smtpPort": )" + std::to_string(smtp.port());
    {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        ASSERT_EQ(post("/7031", email_body(port + R"(, "password": "mail-pass")")).out, TEXT_OK);
        ASSERT_EQ(post("/7031", email_body(port + R"(, "password": "")")).out, TEXT_OK);
    }
    {
        // In recorder mode coresim carries out the test mail, so the mail really travels to the
        // SMTP sink.
        CoreSim recorder(root(), {"--recorder"});
        ASSERT_TRUE(recorder.ready());
        EXPECT_EQ(get("/7032").out, TEXT_OK);
        auto log = sent(recorder, 1);
        ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3409}));
        // The 3409 message carries the text "testmail".
        EXPECT_EQ(std::string(payload_as<test_mail_msg>(log[0]).text), "testmail");

        const auto mails = smtp.mails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].mail_from, "nvr@example.org");
        // Both receivers get the mail in the stored order, including the one with an empty name.
        EXPECT_EQ(mails[0].rcpt_tos, (std::vector<std::string>{"guard@example.org", "office@example.org"}));
        EXPECT_EQ(mails[0].auth_login, "mailer");
        EXPECT_EQ(mails[0].auth_password, "mail-pass");
        EXPECT_NE(mails[0].data.find("From: \"Front door\" <nvr@example.org>"), std::string::npos) << mails[0].data;
        EXPECT_NE(mails[0].data.find("Subject: Test mail from front-door"), std::string::npos) << mails[0].data;

        // With the server stopped, the test mail gives ERROR. With TLS switched on, the plain-text
        // sink cannot complete the exchange, so the answer is ERROR as well.
        smtp.stop();
        EXPECT_EQ(get("/7032").out, std::string(TEXT_HEADER) + "ERROR") << "the server is down";
        ASSERT_EQ(post("/7031", email_body(port + R"(, "enableTls": 1)")).out, TEXT_OK);
        EXPECT_EQ(get("/7032").out, std::string(TEXT_HEADER) + "ERROR") << "TLS is not spoken";
    }
    // A coresim that never answers gives TEXT_CGI_ERROR. NVR_TIME_SCALE=250 shortens the wait for
    // that silence.
    CoreSim silent(root(), "{}");
    ASSERT_TRUE(silent.ready());
    EXPECT_EQ(get("/7032", "", {"NVR_TIME_SCALE=250"}).out, TEXT_CGI_ERROR);
}
