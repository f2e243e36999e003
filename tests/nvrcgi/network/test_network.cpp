// The network endpoints through the built nvrcgi: the settings of each mode
// stored and shown back, what the daemon is told, the kernel's IPv6 view
// standing in for unset addresses, and requests that must change nothing.
#include "module_test.h"

#include <filesystem>

#include "netif.h"
#include "oplog.h"
#include "records/network.h"
#include "text.h"
#include "wire/network.h"

using namespace testing_nvr;

namespace {

// Paths of the kernel's IPv6 tables, read under the test root.
constexpr const char IF_INET6[] = "/proc/net/if_inet6";
constexpr const char IPV6_ROUTE[] = "/proc/net/ipv6_route";

// The kernel's tables as the root shows them; every test starts without.
class NetworkTest : public ModuleTest {
protected:
    void SetUp() override
    {
        // Deleting both tables means a test sees kernel addresses or routes only if it writes them
        // itself.
        ModuleTest::SetUp();
        std::filesystem::remove(root().at(IF_INET6));
        std::filesystem::remove(root().at(IPV6_ROUTE));
    }

    // Makes the table's parent folders under the root first; the ASSERT only ends this helper, not
    // the calling test.
    static void kernel_table(const char *fixed, const std::string &lines)
    {
        std::filesystem::create_directories(std::filesystem::path(root().at(fixed)).parent_path());
        ASSERT_TRUE(write_file(root().at(fixed), lines));
    }
};

// One line of each table: 2001:db8::<last> with prefix 64 (scope 00 global,
// 20 link-local), and a route on ifname through fe80::1.
std::string address_line(const char *ifname, const char *scope, const char *last = "0001")
{
    // Scope "20" selects the fe80 network; any other scope gives 2001:db8.
    const std::string net = std::string(scope) == "20" ? "fe800000000000000000" : "20010db8000000000000";
    return net + "00000000" + last + " 02 40 " + scope + " 80 " + ifname + "\n";
}

std::string route_line(const char *ifname, bool is_default)
{
    // A default route has an all-zero destination with prefix length 00; otherwise the destination
    // is 2001:db8:: with length hex 40, i.e. 64.
    const std::string dest = is_default ? "00000000000000000000000000000000 00" : "20010db8000000000000000000000000 40";
    return dest + " 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 "
                  "00000000 00000003 " + ifname + "\n";
}

// json-c keeps members in the order they were added, so the first key is the first member nvrcgi
// wrote.
std::vector<std::string> keys_of(json_object *obj)
{
    std::vector<std::string> keys;
    json_object_object_foreach(obj, key, value)
    {
        (void)value;
        keys.push_back(key);
    }
    return keys;
}

std::string member_text(json_object *obj, const char *key)
{
    json_object *v = nullptr;
    // "(absent)" stands for a member that was left out, matching the expectations written in the
    // case tables.
    return json_object_object_get_ex(obj, key, &v) ? json_object_get_string(v) : "(absent)";
}

network_record stored()
{
    network_record rec;
    EXPECT_EQ(read_network(PATH_CONFIG_DB, &rec), 0);
    return rec;
}

// Every operation log here carries param_type 914; only the main and sub types differ between
// logs.
void expect_op_log(const LoggedMessage &m, int32_t main_type, int64_t sub_type)
{
    ASSERT_EQ(m.id, 3485u);
    op_log_record rec = payload_as<op_log_record>(m);
    EXPECT_EQ(rec.main_type, main_type);
    EXPECT_EQ(rec.sub_type, sub_type);
    EXPECT_EQ(rec.param_type, 914);
}

// The first three messages in order: 3023 with a 4-byte payload carrying slaveClear, 1702 naming
// the section "network" zero-padded to 32 bytes (7 + 25), and an operation log with sub type 204.
void expect_notices(const std::vector<LoggedMessage> &log, int32_t slave_clear)
{
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].id, 3023u);
    ASSERT_EQ(log[0].payload.size(), 4u);
    EXPECT_EQ(payload_as<slave_clear_msg>(log[0]).slave_clear, slave_clear);
    EXPECT_EQ(log[1].id, 1702u);
    ASSERT_EQ(log[1].payload.size(), 32u);
    config_section_msg section = payload_as<config_section_msg>(log[1]);
    EXPECT_EQ(std::string(section.section, sizeof section.section), std::string("network") + std::string(25, '\0'));
    expect_op_log(log[2], OP_LOG_MAIN_OPERATION, 204);
}

std::array<std::string, 2> lan_macs()
{
    // 18 bytes holds six colon-separated pairs (17 characters) plus the terminator.
    char eth0[18], eth1[18];
    get_lan_macs(eth0, eth1);
    return {eth0, eth1};
}

} // namespace

TEST_F(NetworkTest, MultiAddressChangeIsStoredNoticedAndShown)
{
    network_record before = stored();
    // A stored port-2 gateway that type 2 must keep, since the body sends a different one.
    copy_text(before.eth1_ip6.gateway, "2001:db8::fe");
    write_network(PATH_CONFIG_DB, &before);
    // Kernel address 2001:db8::2 on eth1, which the view shows for port 2 because the body leaves
    // ip6Addr2 and ip6netmask2 empty.
    kernel_table(IF_INET6, address_line("eth1", "00", "0002"));

    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string body =
        R"({"mode": 0, "Conflict": 0, "slaveClear": 7,
            "enableNetwork1": 1, "networkType": 0, "ipAddr": "10.0.0.5", "netmask": "255.0.0.0",
            "gateway": "10.0.0.1", "DNS1": "10.0.0.2", "DNS2": "", "mtu": 1400,
            "ip6networkType": 0, "ip6Addr": "2001:db8::5", "ip6netmask": "64", "ip6gateway": "2001:db8::1",
            "enableNetwork2": 1, "networkType2": 1, "ipAddr2": "172.16.0.5", "netmask2": "255.255.0.0",
            "gateway2": "172.16.0.1", "DNS12": "172.16.0.2", "DNS22": "172.16.0.3",
            "ip6networkType2": 2, "ip6Addr2": "", "ip6netmask2": "", "ip6gateway2": "2001:db8::99"})";
    EXPECT_EQ(post("/7041", body).out, TEXT_OK);
    auto log = sent(sim, 3);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3023, 1702, 3485}));
    expect_notices(log, 7);

    network_record rec = stored();
    EXPECT_EQ(rec.mode, 0);
    // The body has no "mtu2", yet it is stored as 0 while the given "mtu" 1400 is shown for port
    // 1.
    EXPECT_EQ(rec.eth1.mtu, 0) << "a missing integer key is stored as 0";
    EXPECT_STREQ(rec.eth1_ip6.gateway, "2001:db8::fe") << "type 2 keeps the stored gateway";
    EXPECT_STREQ(rec.bond.ip, before.bond.ip) << "the bonded block is not touched";

    json_ptr shown = json_answer(get("/7040", "0"));
    ASSERT_TRUE(shown);
    const auto macs = lan_macs();
    // Compared as whole text, so member order and the absence of ip6gateway2 (no route table was
    // written) both count.
    EXPECT_EQ(plain(shown.get()),
              R"({"mode":0,"hostName":"NVR","enableNetwork1":1,"networkType":0,"ipAddr":"10.0.0.5",)"
              R"("netmask":"255.0.0.0","gateway":"10.0.0.1","ip6networkType":0,"ip6Addr":"2001:db8::5",)"
              R"("ip6netmask":"64","ip6gateway":"2001:db8::1","macAddr":")" + macs[0] +
                  R"(","DNS1":"10.0.0.2","DNS2":"","mtu":1400,"enableNetwork2":1,"networkType2":1,)"
                  R"("ipAddr2":"172.16.0.5","netmask2":"255.255.0.0","gateway2":"172.16.0.1","ip6networkType2":2,)"
                  R"("ip6Addr2":"2001:db8::2","ip6netmask2":"64","macAddr2":")" + macs[1] +
                  R"(","DNS12":"172.16.0.2","DNS22":"172.16.0.3","mtu2":0})");
    unsigned char hw[6];
    // When eth1's hardware address cannot be read, the shown MAC must be the fixed text below.
    if (get_interface_mac("eth1", hw) != 0) {
        EXPECT_EQ(macs[1], "0A:3F:72:0A:19:C9");
    }
}

TEST_F(NetworkTest, BondedChangeWithConflictLogsTwiceAndKeepsThePorts)
{
    const network_record before = stored();
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string body =
        R"({"mode": 2, "Conflict": 1, "slaveClear": 1, "primaryNet": 1,
            "enableNetwork1": 1, "networkType": 1, "ipAddr": "192.168.7.9", "netmask": "255.255.255.0",
            "gateway": "192.168.7.1", "DNS1": "192.168.7.1", "DNS2": "192.168.7.2", "mtu": 9000,
            "ip6networkType": 1, "ip6Addr": "2001:db8:7::9", "ip6netmask": "48", "ip6gateway": "2001:db8:7::1",
            "ipAddr2": "10.9.9.9"})";
    EXPECT_EQ(post("/7041", body).out, TEXT_OK);
    auto log = sent(sim, 4);
    // Conflict set adds a second operation log after the three notices, with main type 32 and sub
    // type 406.
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{3023, 1702, 3485, 3485}));
    expect_notices(log, 1);
    expect_op_log(log[3], 32, 406);

    network_record rec = stored();
    // In bonded mode both port records stay byte for byte as they were, so "ipAddr2" in the body
    // is ignored.
    EXPECT_EQ(std::memcmp(&rec.eth0, &before.eth0, sizeof rec.eth0), 0);
    EXPECT_EQ(std::memcmp(&rec.eth1, &before.eth1, sizeof rec.eth1), 0);
    EXPECT_EQ(get("/7042").out, std::string(TEXT_HEADER) + "2");

    // View "1" shows only the bonded block, with no second-port members.
    json_ptr shown = json_answer(get("/7040", "1"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(plain(shown.get()),
              R"({"mode":2,"hostName":"NVR","primaryNet":1,"enableNetwork1":1,"networkType":1,)"
              R"("ipAddr":"192.168.7.9","netmask":"255.255.255.0","gateway":"192.168.7.1","macAddr":")" +
                  lan_macs()[0] +
                  R"(","DNS1":"192.168.7.1","DNS2":"192.168.7.2","mtu":9000,"ip6networkType":1,)"
                  R"("ip6Addr":"2001:db8:7::9","ip6netmask":"48","ip6gateway":"2001:db8:7::1"})");
}

TEST_F(NetworkTest, UnsetIPv6SettingsShowTheKernelsView)
{
    struct Case {
        const char *name;
        int32_t type;
        const char *stored_addr;
        std::string addresses, routes;
        const char *addr, *prefix, *gateway; // "(absent)" when left out
    };
    // Types 0 and 1 with a stored address show the stored values; type 2 shows bond0's kernel
    // address with prefix 64 even when one is stored, ignoring eth0's; the gateway comes from
    // bond0's default route before any other bond0 route; only type 2 accepts a link-local
    // address.
    const Case cases[] = {
        {"type 0 shows the stored setting", 0, "2001:db8::77", address_line("bond0", "00"),
         route_line("bond0", true), "2001:db8::77", "56", "2001:db8::fe"},
        {"type 1 with a stored address shows it", 1, "2001:db8::77", "", "", "2001:db8::77", "56", "2001:db8::fe"},
        {"type 2, no gateway route", 2, "2001:db8::77", address_line("bond0", "00") + address_line("eth0", "00", "0009"),
         "", "2001:db8::1", "64", "(absent)"},
        {"default route first", 2, "", address_line("bond0", "00"),
         route_line("eth0", true) + route_line("bond0", false) + route_line("bond0", true), "2001:db8::1", "64",
         "fe80::1"},
        {"any route when no default", 2, "", "", route_line("bond0", false), "(absent)", "(absent)", "fe80::1"},
        {"type 1 unset takes no link-local address", 1, "", address_line("bond0", "20"), "", "(absent)",
         "(absent)", "(absent)"},
        {"type 2 takes a link-local address", 2, "", address_line("bond0", "20"), "", "fe80::1", "64",
         "(absent)"},
    };
    for (const Case &c : cases) {
        // SetUp runs again per case, clearing the kernel tables the previous case wrote.
        SetUp();
        network_record rec = stored();
        rec.mode = NETWORK_MODE_BOND;
        rec.bond_ip6_type = c.type;
        copy_text(rec.bond_ip6.addr, c.stored_addr);
        copy_text(rec.bond_ip6.prefix, "56");
        copy_text(rec.bond_ip6.gateway, "2001:db8::fe");
        write_network(PATH_CONFIG_DB, &rec);
        if (!c.addresses.empty())
            kernel_table(IF_INET6, c.addresses);
        if (!c.routes.empty())
            kernel_table(IPV6_ROUTE, c.routes);
        json_ptr shown = json_answer(get("/7040", "1"));
        ASSERT_TRUE(shown) << c.name;
        EXPECT_EQ(member_text(shown.get(), "ip6Addr"), c.addr) << c.name;
        EXPECT_EQ(member_text(shown.get(), "ip6netmask"), c.prefix) << c.name;
        EXPECT_EQ(member_text(shown.get(), "ip6gateway"), c.gateway) << c.name;
        // Whatever the case, "mode" stays the first member.
        EXPECT_EQ(keys_of(shown.get()).front(), "mode") << c.name;
    }
}

TEST_F(NetworkTest, BadChangesChangeNothing)
{
    struct Case {
        const char *name;
        std::string body;
    };
    // Otherwise valid ports, so the two mode cases are refused for the mode alone.
    const std::string ports = R"("ipAddr": "10.0.0.5", "ipAddr2": "10.0.0.6", "ip6networkType": 0)";
    const Case cases[] = {
        {"no body", ""},
        {"not JSON", "mode=0"},
        {"not an object", "[0]"},
        {"unknown mode", R"({"mode": 3, )" + ports + "}"},
        {"negative mode", R"({"mode": -1, )" + ports + "}"},
        {"command in an address", R"({"mode": 0, "ipAddr": "10.0.0.5;reboot"})"},
        {"short address", R"({"mode": 0, "DNS12": "10.0.0"})"},
        {"address as a number", R"({"mode": 1, "gateway": 167772161})"},
        {"bad IPv6 address", R"({"mode": 1, "ip6Addr": "2001:db8::zz"})"},
        {"IPv6 prefix too long", R"({"mode": 0, "ip6netmask2": "129"})"},
        {"IPv6 gateway in IPv4 form", R"({"mode": 2, "ip6networkType": 0, "ip6gateway": "10.0.0.1"})"},
    };
    const network_record before = stored();
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases) {
        ProcResult r = post("/7041", c.body);
        // A refusal exits with status 0 and prints nothing at all.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
    // No case may send any message, and the stored record must match the earlier one byte for
    // byte.
    EXPECT_TRUE(sim.messages().empty());
    network_record after = stored();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}

TEST_F(NetworkTest, ShowQueriesOutsideTheModes)
{
    const struct {
        const char *query;
        std::string out;
    } cases[] = {
        {"3", ""}, {"99", ""}, {"", ""}, {"x", ""}, {"-1", std::string(JSON_HEADER) + "null"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(get("/7040", c.query).out, c.out) << c.query;
}

TEST_F(NetworkTest, FactoryMacInColonForm)
{
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {
        {"A1B2C3D4E5F6", "A1:B2:C3:D4:E5:F6"}, {"A1B2C", "A1:B2:C"}, {"A1B2C3", "A1:B2:C3"}, {"", ""},
    };
    for (const auto &c : cases) {
        mac_conf_record conf{};
        copy_text(conf.mac0, c.stored);
        write_mac_conf(PATH_CONFIG_DB, &conf);
        EXPECT_EQ(get("/7044").out, std::string(JSON_HEADER) + R"({"mac0":")" + c.shown + R"("})") << c.stored;
    }
}

TEST_F(NetworkTest, FreshStoreModeAndRestartNotice)
{
    // A fresh store reports mode 0.
    EXPECT_EQ(get("/7042").out, std::string(TEXT_HEADER) + "0");
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // /7043 sends one message, 1712, whose 32-byte payload is all zero.
    EXPECT_EQ(get("/7043").out, TEXT_OK);
    auto log = sent(sim, 1);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{1712}));
    EXPECT_EQ(log[0].payload, std::vector<uint8_t>(32, 0));
}
