// What each disk endpoint sends to the daemon, byte for byte, what it keeps
// in the store, and the requests it refuses without sending anything.
#include "storage_test.h"

#include <optional>

#include "log_detail.h"
#include "oplog.h"

using namespace testing_nvr;

namespace {

struct OpLog {
    int64_t sub_type;
    int32_t param_type;
    int32_t channel;
    std::optional<format_log_detail> detail;
};

format_log_detail format_detail(int32_t port, int32_t result)
{
    format_log_detail d{};
    d.port = port;
    d.result = result;
    return d;
}

raid_request raid_delete(int32_t id)
{
    raid_request r{};
    r.id = id;
    return r;
}

network_disk_list one_network_disk(int32_t port)
{
    network_disk_list l{};
    l.count = 1;
    l.ports[0] = port;
    return l;
}

} // namespace

TEST_F(StorageTest, RequestBytes)
{
    struct Case {
        const char *what;
        const char *path;
        std::string body; // a query when get is set
        bool get;
        std::string script;
        std::string want;
        std::vector<Sent> sent; // before the operation log
        std::optional<OpLog> log;
    } cases[] = {
        {"disk list", "/6100", "", true, script({{3433, hex_frame(8433, std::string(4, '\0'))}}),
         std::string(JSON_HEADER) + R"({"resultString":"NO","esataType":0,"HDD":[]})", {{3433, ""}}, {}},
        {"property", "/6101", R"({"portId": 35, "propety": 1})", false, "{}", TEXT_OK,
         {msg(3435, disk_property_msg{35, 1, {0, 0}})}, OpLog{204, 919, 35, {}}},
        {"property 0 of port 0", "/6101", R"({"portId": 0, "propety": 0})", false, "{}", TEXT_OK,
         {msg(3435, disk_property_msg{0, 0, {0, 0}})}, OpLog{204, 919, 0, {}}},
        {"format done", "/6102", "36", true, script({{3434, word_frame(8434, 0)}}), TEXT_OK,
         {msg(3434, disk_port_msg{36})}, OpLog{207, 900, 36, format_detail(36, 1)}},
        {"format refused", "/6102", "3", true, script({{3434, word_frame(8434, 1)}}), std::string(TEXT_HEADER) + "USING",
         {msg(3434, disk_port_msg{3})}, OpLog{207, 900, 3, format_detail(3, -1)}},
        {"self-evaluation of the last port", "/6206", R"({"num": 2, "port": [4, 7]})", false, "{}", JSON_CGI_ERROR,
         {msg(3403, disk_port_msg{7})}, {}},
        {"self-evaluation without ports", "/6206", R"({"num": 0, "port": []})", false, "{}", JSON_CGI_ERROR,
         {msg(3403, disk_port_msg{0})}, {}},
        {"remove a RAID volume", "/6207", R"({"port": 12, "hddType": 4})", false,
         script({{3421, word_frame(8421, 0)}}), TEXT_OK, {msg(3421, raid_delete(12))}, OpLog{224, 900, 12, {}}},
        {"remove a network disk", "/6207", R"({"port": 20, "hddType": 3})", false,
         script({{3508, word_frame(8508, 0)}}), TEXT_OK, {msg(3508, one_network_disk(20))}, {}},
        {"remove a local disk", "/6207", R"({"port": 2, "hddType": 1})", false,
         script({{3496, word_frame(8496, 0)}}), TEXT_OK, {msg(3496, disk_port_msg{2})}, OpLog{224, 900, 2, {}}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        const ProcResult r = c.get ? get(c.path, c.body, FAST_WAITS) : post(c.path, c.body, FAST_WAITS);
        EXPECT_EQ(r.out, c.want) << c.what;
        const size_t total = c.sent.size() + (c.log ? 1 : 0);
        const std::vector<LoggedMessage> log = sent(sim, total);
        ASSERT_EQ(log.size(), total) << c.what;
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(log[i].id, c.sent[i].id) << c.what;
            EXPECT_EQ(bytes_of(log[i]), c.sent[i].payload) << c.what;
        }
        if (c.log) {
            const op_log_record rec = payload_as<op_log_record>(log.back());
            EXPECT_EQ(log.back().id, 3485u) << c.what;
            EXPECT_EQ(rec.main_type, 4) << c.what;
            EXPECT_EQ(rec.sub_type, c.log->sub_type) << c.what;
            EXPECT_EQ(rec.param_type, c.log->param_type) << c.what;
            EXPECT_EQ(rec.channel, c.log->channel) << c.what;
            int32_t kind = 0;
            format_log_detail detail{};
            size_t size = 0;
            kxfs_log_unpack_detail(rec.detail, &kind, &detail, sizeof detail, &size);
            EXPECT_EQ(kind, c.log->detail ? LOG_DETAIL_DISK_FORMAT : 0) << c.what;
            if (c.log->detail) {
                EXPECT_EQ(size, sizeof detail) << c.what;
                EXPECT_EQ(bytes_of(detail), bytes_of(*c.log->detail)) << c.what;
            }
        }
        EXPECT_EQ(sim.wait_messages(total + 1, 100).size(), total) << c.what;
    }
}

// The property changes only the property; removing a local disk forgets
// what was kept of its port, removing a RAID volume or network disk keeps it.
TEST_F(StorageTest, KeepsDiskRecords)
{
    CoreSim sim(root(), script({{3496, word_frame(8496, 0)}, {3421, word_frame(8421, 0)},
                                {3508, word_frame(8508, 0)}}));
    ASSERT_TRUE(sim.ready());
    for (int32_t port : {2, 17, 20, 33}) {
        disk_record r = network_disk(port, "10.0.0.5", "/share");
        r.group = 9;
        ASSERT_EQ(write_disk(PATH_CONFIG_DB, &r), 0);
    }
    store_close_all();

    ASSERT_EQ(post("/6101", R"({"portId": 17, "propety": 0})").out, TEXT_OK);
    disk_record want = network_disk(17, "10.0.0.5", "/share");
    want.group = 9;
    want.property = 0;
    EXPECT_EQ(bytes_of(stored_disk(17)), bytes_of(want));

    ASSERT_EQ(post("/6207", R"({"port": 2, "hddType": 0})").out, TEXT_OK);
    disk_record removed{};
    removed.port_id = 2;
    removed.property = 1;
    EXPECT_EQ(bytes_of(stored_disk(2)), bytes_of(removed));

    ASSERT_EQ(post("/6207", R"({"port": 20, "hddType": 3})").out, TEXT_OK);
    ASSERT_EQ(post("/6207", R"({"port": 33, "hddType": 4})").out, TEXT_OK);
    EXPECT_EQ(stored_disk(20).enable, 1);
    EXPECT_EQ(stored_disk(33).enable, 1);
}

TEST_F(StorageTest, RefusalsSendNothing)
{
    struct Case {
        const char *path;
        std::string body;
        bool get;
    } cases[] = {
        {"/6101", R"({"propety": 1})", false},
        {"/6101", R"({"portId": 3})", false},
        {"/6101", R"({"portId": 36, "propety": 1})", false},
        {"/6101", R"({"portId": -1, "propety": 1})", false},
        {"/6101", R"({"portId": 3, "propety": 2})", false},
        {"/6101", R"({"portId": 3, "propety": -1})", false},
        {"/6101", "not json", false},
        {"/6102", "37", true},
        {"/6102", "-1", true},
        {"/6102", "", true},
        {"/6102", "3;reboot", true},
        {"/6103", "17", true},
        {"/6103", "x", true},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases) {
        const ProcResult r = c.get ? get(c.path, c.body) : post(c.path, c.body);
        EXPECT_EQ(r.out, "") << c.path << " " << c.body;
    }
    EXPECT_EQ(sim.wait_messages(1, 200).size(), 0u);
    EXPECT_EQ(stored_disk(3).property, 0);
}

// The port check of the disk page answers without the daemon.
TEST_F(StorageTest, PortCheck)
{
    for (const char *port : {"0", "16"})
        EXPECT_EQ(get("/6103", port).out, TEXT_OK) << port;
}

TEST_F(StorageTest, MissingRepliesAnswerTheError)
{
    struct Case {
        const char *path;
        std::string body;
        bool get;
        std::string want;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"/6100", "", true, JSON_CGI_ERROR, {3433}},
        {"/6102", "4", true, JSON_CGI_ERROR, {3434, 3485}},
        {"/6206", R"({"num": 1, "port": [4]})", false, JSON_CGI_ERROR, {3403}},
        {"/6207", R"({"port": 4, "hddType": 0})", false, TEXT_CGI_ERROR, {3496, 3485}},
        {"/6207", R"({"port": 20, "hddType": 3})", false, TEXT_CGI_ERROR, {3508}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        const ProcResult r = c.get ? get(c.path, c.body, FAST_WAITS) : post(c.path, c.body, FAST_WAITS);
        EXPECT_EQ(r.out, c.want) << c.path << " " << c.body;
        EXPECT_EQ(ids_of(sent(sim, c.ids.size())), c.ids) << c.path << " " << c.body;
    }
}
