// SNMP settings: the communities and v3 passwords never shown and kept when
// left empty; the agent's UDP port checked only when it moves.
#include "module_test.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include "records/snmp.h"
#include "unique_fd.h"
#include "wire/network.h"

using namespace testing_nvr;

namespace {

using SnmpTest = ModuleTest;

// Closes the stores on both sides of the read, so the record reflects what the CGI wrote.
snmp_record stored()
{
    store_close_all();
    snmp_record rec;
    read_snmp(PATH_CONFIG_DB, &rec);
    store_close_all();
    return rec;
}

// Joins the six SNMP secrets with '|' in a fixed order: the two communities, then the read and
// write v3 passwords.
std::string secrets(const snmp_record &r)
{
    return std::string(r.write_community) + "|" + r.read_community + "|" + r.read_auth_password + "|" +
           r.read_pri_password + "|" + r.write_auth_password + "|" + r.write_pri_password;
}

// A valid body with all three versions enabled and no secrets or port. The caller's members are
// appended after a comma.
std::string snmp_body(const std::string &secrets_and_port)
{
    return R"({"v1_enable": 1, "v2c_enable": 1, "v3_enable": 1, "read_security_name": "reader",
               "read_level_security": 2, "read_auth_algorithm": 1, "read_pri_algorithm": 1,
               "write_security_name": "writer", "write_level_security": 3, "write_auth_algorithm": 0,
               "write_pri_algorithm": 0)" +
           (secrets_and_port.empty() ? "" : ", " + secrets_and_port) + "}";
}

const char SECRETS[] = R"("write_community": "wc", "read_community": "rc", "read_auth_password": "rap",
                          "read_pri_password": "rpp", "write_auth_password": "wap", "write_pri_password": "wpp")";

// A UDP socket holding a port of the wildcard address (0: any free one).
struct UdpHolder {
    unique_fd fd;
    int port = 0;
    // The address is zeroed, so the socket binds the wildcard address; port 0 lets the kernel pick
    // a free port. getsockname reads back the port actually bound. port stays 0 if binding fails.
    // The socket is closed when the holder is destroyed.
    explicit UdpHolder(int wanted = 0)
    {
        fd.reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(wanted));
        socklen_t len = sizeof a;
        if (bind(fd.get(), reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            getsockname(fd.get(), reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
};

} // namespace

// A free UDP port is found and released before it is posted as the agent's port. After the second
// change, every community and password must still be stored, though some were sent empty and the
// others left out. The page must show all of them as "", together with the port record's default
// ports.
TEST_F(SnmpTest, SecretsAreNeverShownAndKeptWhenLeftEmpty)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    UdpHolder probe;
    const int port = probe.port;
    // Closing the probe frees the port, so the posted port is not seen as held by another service.
    probe.fd.reset(); // free again for the agent
    const std::string port_member = R"("port": )" + std::to_string(port);
    EXPECT_EQ(post("/7091", snmp_body(std::string(SECRETS) + ", " + port_member)).out, TEXT_OK);
    EXPECT_EQ(secrets(stored()), "wc|rc|rap|rpp|wap|wpp");

    // Left empty or out: kept.
    EXPECT_EQ(post("/7091", snmp_body(R"("write_community": "", "read_auth_password": "", )" + port_member)).out,
              TEXT_OK);
    EXPECT_EQ(secrets(stored()), "wc|rc|rap|rpp|wap|wpp");
    EXPECT_EQ(json_text_of(get("/7090")),
              R"({"v1_enable":1,"v2c_enable":1,"write_community":"","read_community":"","v3_enable":1,)"
              R"("read_security_name":"reader","read_level_security":2,"read_auth_algorithm":1,)"
              R"("read_auth_password":"","read_pri_algorithm":1,"read_pri_password":"",)"
              R"("write_security_name":"writer","write_level_security":3,"write_auth_algorithm":0,)"
              R"("write_auth_password":"","write_pri_algorithm":0,"write_pri_password":"","port":)" +
                  std::to_string(port) + R"(,"sshPort":22,"httpPort":80,"rtspPort":554,"httpsPort":443})");

    // Each of the two accepted changes sends one 1702 message naming the "snmp" section.
    auto log = sent(sim, 2);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1702, 1702}));
    EXPECT_EQ(std::string(payload_as<config_section_msg>(log[0]).section), "snmp");
}

// The stored port is held by a UDP socket, just as a running agent would hold it. The stored
// record is zeroed, so v1_enable reads 1 only after an accepted write. A port held by another
// socket gives POE_Port_Error; 0 and 65536 give empty output. Posting the stored port again, or
// leaving the port out, is accepted even though the port is busy.
TEST_F(SnmpTest, PortIsCheckedOnlyWhenItMoves)
{
    UdpHolder agent; // the agent already runs on the stored port
    ASSERT_GT(agent.port, 0);
    snmp_record rec{};
    rec.port = agent.port;
    ASSERT_EQ(write_snmp(PATH_CONFIG_DB, &rec), 0);
    store_close_all();
    UdpHolder other;
    ASSERT_GT(other.port, 0);

    const struct {
        const char *name;
        std::string port_member;
        std::string answer;
        int stored_port;
    } cases[] = {
        {"another service's UDP port", R"("port": )" + std::to_string(other.port), "POE_Port_Error", agent.port},
        {"port 0", R"("port": 0)", "", agent.port},
        {"port 65536", R"("port": 65536)", "", agent.port},
        {"unchanged, though held", R"("port": )" + std::to_string(agent.port), "OK", agent.port},
        {"left out", "", "OK", agent.port},
    };
    for (const auto &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        const std::string answer = post("/7091", snmp_body(c.port_member)).out;
        EXPECT_EQ(answer, c.answer.empty() ? "" : std::string(TEXT_HEADER) + c.answer) << c.name;
        const snmp_record now = stored();
        EXPECT_EQ(now.port, c.stored_port) << c.name;
        EXPECT_EQ(now.v1_enable, c.answer == "OK" ? 1 : 0) << c.name << ": written only when accepted";
        // An accepted change is given up to 10000 to send its one message. A refused one is
        // watched for 300, and no message may arrive.
        EXPECT_EQ(sim.wait_messages(1, c.answer == "OK" ? 10000 : 300).size(), c.answer == "OK" ? 1u : 0u) << c.name;
    }
    // A body that is not JSON is refused with empty output.
    EXPECT_EQ(post("/7091", "v1_enable=1").out, "") << "not JSON";
}
