// What each disk endpoint sends to the daemon, byte for byte, what it keeps
// in the store, and the requests it refuses without sending anything.
#include "storage_test.h"

#include <algorithm>

#include "log_detail.h"
#include "oplog.h"

using namespace testing_nvr;

namespace {

// One expected operation-log message. expect_logs compares sub_type, param_type and channel with
// the op_log_record fields. A detail_kind of 0 with an empty detail means the record must unpack
// to kind 0 and zero bytes.
struct OpLog {
    int64_t sub_type;
    int32_t param_type;
    int32_t channel;
    int32_t detail_kind = 0; // 0: no detail
    std::string detail = {};
};

// Builds the exact bytes the endpoint should pack as a format detail. The struct is
// value-initialised first, so every byte outside port and result is zero, and the comparison
// covers those bytes too. For example, a format of port 36 that succeeds expects format_detail(36,
// 1), and a refused format of port 3 expects format_detail(3, -1).
std::string format_detail(int32_t port, int32_t result)
{
    format_log_detail d{};
    d.port = port;
    d.result = result;
    return bytes_of(d);
}

// The kind text is always "NAS". Empty address and directory strings leave those fields all zero,
// which is what a deletion logs from a record that holds no server or share.
std::string network_detail(const char *address, const char *directory)
{
    network_disk_log_detail d{};
    copy_text(d.kind, "NAS");
    copy_text(d.address, address);
    copy_text(d.directory, directory);
    return bytes_of(d);
}

// Asserts the count first so the indexed loop never reads past logged. Each message must carry id
// 3485 and main_type 4. Its detail is unpacked into a LOG_DETAIL_ROOM buffer, and only the first
// size bytes are compared, so the buffer needs no clearing. `what` names the case in every
// failure.
void expect_logs(const std::vector<LoggedMessage> &logged, const std::vector<OpLog> &want, const char *what)
{
    ASSERT_EQ(logged.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        const op_log_record rec = payload_as<op_log_record>(logged[i]);
        EXPECT_EQ(logged[i].id, 3485u) << what;
        EXPECT_EQ(rec.main_type, 4) << what;
        EXPECT_EQ(rec.sub_type, want[i].sub_type) << what;
        EXPECT_EQ(rec.param_type, want[i].param_type) << what;
        EXPECT_EQ(rec.channel, want[i].channel) << what;
        int32_t kind = 0;
        char detail[LOG_DETAIL_ROOM];
        size_t size = 0;
        kxfs_log_unpack_detail(rec.detail, &kind, detail, sizeof detail, &size);
        EXPECT_EQ(kind, want[i].detail_kind) << what;
        EXPECT_EQ(std::string(detail, size), want[i].detail) << what;
    }
}

// server_addr is zero-filled by the braces before the text is copied in, so the bytes after the
// address match what the endpoint sends.
share_search_request share_search(int32_t port, const char *server)
{
    share_search_request r{port, {}};
    copy_text(r.server_addr, server);
    return r;
}

// Zero-initialised, so unused member slots and fields are zero. sata_cnt is the number of members.
// The members must fit in r.members, because std::copy does no bounds check. In the cases, a
// sata_port mask of 38 (bits 1, 2 and 5) with sata_cnt 3 expects members {1, 2, 5}. A mask of
// 32768 (bit 15) expects {15}.
raid_request raid_create(int32_t id, int32_t enable, int32_t level, std::vector<int32_t> members)
{
    raid_request r{};
    r.id = id;
    r.enable = enable;
    r.level = level;
    r.sata_cnt = static_cast<int32_t>(members.size());
    std::copy(members.begin(), members.end(), r.members);
    return r;
}

// Only the id is set. The same bytes are expected from /6105 and from /6207 when hddType is 4.
raid_request raid_delete(int32_t id)
{
    raid_request r{};
    r.id = id;
    return r;
}

// A list holding just one port. Every other port entry and field stays zero.
network_disk_list one_network_disk(int32_t port)
{
    network_disk_list l{};
    l.count = 1;
    l.ports[0] = port;
    return l;
}

} // namespace

// Each case checks three things: the response text, the exact messages the daemon received, and,
// after them, the operation logs the endpoint wrote.
TEST_F(StorageTest, RequestBytes)
{
    // script pairs each request id with the reply frame the simulator answers with. A script of
    // "{}" gives no replies. The sent entries must arrive first, in order, and the operation logs
    // follow them.
    struct Case {
        const char *what;
        const char *path;
        std::string body; // a query when get is set
        bool get;
        std::string script;
        std::string want;
        std::vector<Sent> sent; // before the operation logs
        std::vector<OpLog> logs;
    } cases[] = {
        {"disk list", "/6100", "", true, script({{3433, hex_frame(8433, std::string(4, '\0'))}}),
         std::string(JSON_HEADER) + R"({"resultString":"NO","esataType":0,"HDD":[]})", {{3433, ""}}, {}},
        {"property", "/6101", R"({"portId": 35, "propety": 1})", false, "{}", TEXT_OK,
         {msg(3435, disk_property_msg{35, 1, {0, 0}})}, {{204, 919, 35}}},
        {"property 0 of port 0", "/6101", R"({"portId": 0, "propety": 0})", false, "{}", TEXT_OK,
         {msg(3435, disk_property_msg{0, 0, {0, 0}})}, {{204, 919, 0}}},
        {"format done", "/6102", "36", true, script({{3434, word_frame(8434, 0)}}), TEXT_OK,
         {msg(3434, disk_port_msg{36})}, {{207, 900, 36, LOG_DETAIL_DISK_FORMAT, format_detail(36, 1)}}},
        {"format refused", "/6102", "3", true, script({{3434, word_frame(8434, 1)}}), std::string(TEXT_HEADER) + "USING",
         {msg(3434, disk_port_msg{3})}, {{207, 900, 3, LOG_DETAIL_DISK_FORMAT, format_detail(3, -1)}}},
        {"self-evaluation of the last port", "/6206", R"({"num": 2, "port": [4, 7]})", false, "{}", JSON_CGI_ERROR,
         {msg(3403, disk_port_msg{7})}, {}},
        {"self-evaluation without ports", "/6206", R"({"num": 0, "port": []})", false, "{}", JSON_CGI_ERROR,
         {msg(3403, disk_port_msg{0})}, {}},
        {"remove a RAID volume", "/6207", R"({"port": 12, "hddType": 4})", false,
         script({{3421, word_frame(8421, 0)}}), TEXT_OK, {msg(3421, raid_delete(12))}, {{224, 900, 12}}},
        {"remove a network disk", "/6207", R"({"port": 20, "hddType": 3})", false,
         script({{3508, word_frame(8508, 0)}}), TEXT_OK, {msg(3508, one_network_disk(20))}, {}},
        {"remove a local disk", "/6207", R"({"port": 2, "hddType": 1})", false,
         script({{3496, word_frame(8496, 0)}}), TEXT_OK, {msg(3496, disk_port_msg{2})}, {{224, 900, 2}}},
        {"RAID volume of ports 1, 2 and 5", "/6104", R"({"id": 10, "enable": 1, "sata_port": 38, "sata_cnt": 3, "level": 5})",
         false, script({{3420, word_frame(8420, 0)}}), TEXT_OK, {msg(3420, raid_create(10, 1, 5, {1, 2, 5}))}, {}},
        {"RAID volume refused", "/6104", R"({"id": 15, "enable": 0, "sata_port": 32768, "sata_cnt": 1, "level": 0})",
         false, script({{3420, word_frame(8420, -1)}}), std::string(TEXT_HEADER) + "Error",
         {msg(3420, raid_create(15, 0, 0, {15}))}, {}},
        {"RAID delete of 16", "/6105", "16", false, script({{3421, word_frame(8421, 0)}}), TEXT_OK,
         {msg(3421, raid_delete(16))}, {}},
        {"hot spare off", "/6106", R"({"port": 3, "hotflag": 0})", false, script({{3424, word_frame(8424, 0)}}),
         TEXT_OK, {msg(3424, disk_port_msg{3})}, {}},
        {"hot spare on", "/6106", R"({"port": 4, "hotflag": 2})", false, script({{3423, word_frame(8423, 0)}}),
         TEXT_OK, {msg(3423, disk_port_msg{4})}, {}},
        {"rebuild", "/6107", R"({"diskport": 4, "raidport": 11})", false, script({{3425, word_frame(8425, 0)}}),
         TEXT_OK, {msg(3425, raid_rebuild_msg{4, 11})}, {}},
        {"share search", "/6202", R"({"port": 18, "serverAddr": "10.0.0.9"})", false,
         script({{3440, hex_frame(8440, std::string(sizeof(share_path_item), '\0'))}}),
         std::string(JSON_HEADER) + R"({"resultString":"NO","NAS":[]})",
         {msg(3440, share_search(18, "10.0.0.9"))}, {}},
        {"network disk change", "/6203", R"({"port": 17, "vendor": "v", "address": "10.0.0.7", "directory": "/nvr"})",
         false, script({{3439, word_frame(8439, 0)}}), TEXT_OK, {msg(3439, disk_port_msg{17})},
         {{221, 0, 17, LOG_DETAIL_NETWORK_DISK_EDIT, network_detail("10.0.0.7", "/nvr")}}},
        {"network disks added", "/6201",
         R"({"num": 1, "port": [20], "vendor": ["v"], "address": ["10.0.0.8"], "directory": ["/a"]})", false,
         script({{3507, word_frame(8507, 0)}}), TEXT_OK, {msg(3507, one_network_disk(20))},
         {{219, 0, 20, LOG_DETAIL_NETWORK_DISK, network_detail("10.0.0.8", "/a")}}},
        {"network disk deleted, logged with what its record holds", "/6200", R"({"num": 1, "port": [21]})", false,
         script({{3508, word_frame(8508, 0)}}), TEXT_OK, {msg(3508, one_network_disk(21))},
         {{220, 0, 21, LOG_DETAIL_NETWORK_DISK, network_detail("", "")}}},
        {"eSATA mode set", "/6204", R"({"mode": 1, "esata": 2})", false, script({{3475, word_frame(8475, 0)}}),
         std::string(JSON_HEADER) + R"({"status":"OK"})", {msg(3475, esata_mode{1, 2})}, {}},
        {"eSATA mode", "/6205", "", true, script({{3431, reply_frame(8431, esata_mode{3, 4})}}),
         std::string(JSON_HEADER) + R"({"mode":3,"esata":4})", {msg(3431, int32_t{0})}, {}},
    };
    for (const Case &c : cases) {
        // A fresh simulator per case, so messages and replies from one case never reach the next.
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        // For a GET, body goes as the query. For a POST, it goes as the request body.
        const ProcResult r = c.get ? get(c.path, c.body, FAST_WAITS) : post(c.path, c.body, FAST_WAITS);
        EXPECT_EQ(r.out, c.want) << c.what;
        // Requests and operation logs reach the simulator as one ordered stream, so the test waits
        // for both together.
        const size_t total = c.sent.size() + c.logs.size();
        const std::vector<LoggedMessage> log = sent(sim, total);
        ASSERT_EQ(log.size(), total) << c.what;
        expect_sent(log, c.sent, c.what);
        // The slice after the request messages is checked as logs. A log sent before a request
        // would fail both checks.
        expect_logs({log.begin() + static_cast<ptrdiff_t>(c.sent.size()), log.end()}, c.logs, c.what);
        // Asking for one more message than expected and still getting exactly total proves nothing
        // extra arrived afterwards.
        EXPECT_EQ(sim.wait_messages(total + 1, 100).size(), total) << c.what;
    }
}

// The property changes only the property; removing a local disk forgets
// what was kept of its port, removing a RAID volume or network disk keeps it.
TEST_F(StorageTest, KeepsDiskRecords)
{
    // Scripted success replies for local-disk removal (3496), RAID removal (3421) and network-disk
    // removal (3508).
    CoreSim sim(root(), script({{3496, word_frame(8496, 0)}, {3421, word_frame(8421, 0)},
                                {3508, word_frame(8508, 0)}}));
    ASSERT_TRUE(sim.ready());
    // Four stored records with group 9. A removal that clears a record resets group and enable,
    // and one that keeps it leaves them.
    for (int32_t port : {2, 17, 20, 33}) {
        disk_record r = network_disk(port, "10.0.0.5", "/share");
        r.group = 9;
        ASSERT_EQ(write_disk(PATH_CONFIG_DB, &r), 0);
    }
    // Closes the test's store handles so the endpoint processes read what was just written.
    store_close_all();

    // Setting property 0 on port 17 must change that field alone. Every other byte, group 9
    // included, must stay as written.
    ASSERT_EQ(post("/6101", R"({"portId": 17, "propety": 0})").out, TEXT_OK);
    disk_record want = network_disk(17, "10.0.0.5", "/share");
    want.group = 9;
    want.property = 0;
    EXPECT_EQ(bytes_of(stored_disk(17)), bytes_of(want));

    // Removing a local disk (hddType 0) resets the record to port_id 2 and property 1, with every
    // other byte zero.
    ASSERT_EQ(post("/6207", R"({"port": 2, "hddType": 0})").out, TEXT_OK);
    disk_record removed{};
    removed.port_id = 2;
    removed.property = 1;
    EXPECT_EQ(bytes_of(stored_disk(2)), bytes_of(removed));

    // Removing a network disk (hddType 3) or a RAID volume (hddType 4) leaves the record enabled.
    ASSERT_EQ(post("/6207", R"({"port": 20, "hddType": 3})").out, TEXT_OK);
    ASSERT_EQ(post("/6207", R"({"port": 33, "hddType": 4})").out, TEXT_OK);
    EXPECT_EQ(stored_disk(20).enable, 1);
    EXPECT_EQ(stored_disk(33).enable, 1);
}

// Each body here is refused before any message is built. Values accepted elsewhere mark the
// limits. /6101 takes port 35 but not 36. /6102 takes 36 but not 37. /6104 takes ids 10 and 15 but
// not 9 or 16. It takes a mask of 38 with sata_cnt 3 but not with 2.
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
        {"/6104", R"({"id": 9, "enable": 1, "sata_port": 6, "sata_cnt": 2, "level": 1})", false},
        {"/6104", R"({"id": 16, "enable": 1, "sata_port": 6, "sata_cnt": 2, "level": 1})", false},
        {"/6104", R"({"id": 10, "enable": 1, "sata_port": 7, "sata_cnt": 3, "level": 1})", false},
        {"/6104", R"({"id": 10, "enable": 1, "sata_port": 38, "sata_cnt": 2, "level": 1})", false},
        {"/6104", R"({"id": 10, "enable": 1, "sata_port": 65542, "sata_cnt": 3, "level": 1})", false},
        {"/6104", R"({"id": 10, "enable": 1, "sata_port": -2, "sata_cnt": 31, "level": 1})", false},
        {"/6104", R"({"id": 10, "enable": 1, "sata_port": 6, "sata_cnt": 2, "level": -1})", false},
        {"/6104", R"({"id": 10, "enable": 1, "sata_port": 6, "sata_cnt": 2})", false},
        {"/6104", R"({"id": 10, "sata_port": 6, "sata_cnt": 2, "level": 1})", false},
        {"/6105", "17", false},
        {"/6105", "9", false},
        {"/6105", R"("12")", false},
        {"/6105", "not json", false},
        {"/6106", "not json", false},
        {"/6107", "not json", false},
        {"/6201", R"({"num": 2, "port": [3, 34], "vendor": ["", ""], "address": ["", ""], "directory": ["", ""]})",
         false},
        {"/6201", R"({"num": 1, "port": [0], "vendor": [""], "address": [""], "directory": [""]})", false},
        {"/6203", R"({"port": 34, "address": "10.0.0.7"})", false},
        {"/6203", R"({"address": "10.0.0.7"})", false},
        {"/6204", "not json", false},
    };
    // One simulator with no script serves every case. Any message an endpoint sent would show up
    // in the single wait at the end.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases) {
        const ProcResult r = c.get ? get(c.path, c.body) : post(c.path, c.body);
        // A refusal writes no response text at all.
        EXPECT_EQ(r.out, "") << c.path << " " << c.body;
    }
    // Waiting for one message for 200 and getting none proves that no case sent anything.
    EXPECT_EQ(sim.wait_messages(1, 200).size(), 0u);
    // Port 3 received refused property values of 2 and -1. Its stored property still reads 0, so a
    // refusal also leaves the store untouched.
    EXPECT_EQ(stored_disk(3).property, 0);
}

// The port check of the disk page answers without the daemon.
TEST_F(StorageTest, PortCheck)
{
    // Ports 0 and 16 answer OK with no simulator started. The refusals above show that 17 and "x"
    // answer nothing.
    for (const char *port : {"0", "16"})
        EXPECT_EQ(get("/6103", port).out, TEXT_OK) << port;
}

// No replies are scripted, so every request goes unanswered. Each endpoint must answer its JSON or
// text error and must have sent exactly the listed ids, in order. Format and local-disk removal
// still send their 3485 operation log after the missing reply.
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
        {"/6104", R"({"id": 10, "enable": 1, "sata_port": 6, "sata_cnt": 2, "level": 1})", false, TEXT_CGI_ERROR,
         {3420}},
        {"/6105", "10", false, TEXT_CGI_ERROR, {3421}},
        {"/6106", R"({"port": 1, "hotflag": 1})", false, TEXT_CGI_ERROR, {3423}},
        {"/6107", "{}", false, TEXT_CGI_ERROR, {3425}},
        {"/6200", R"({"num": 1, "port": [17]})", false, TEXT_CGI_ERROR, {3508}},
        {"/6201", R"({"num": 1, "port": [17], "vendor": [""], "address": [""], "directory": [""]})", false,
         TEXT_CGI_ERROR, {3507}},
        {"/6203", R"({"port": 17})", false, TEXT_CGI_ERROR, {3439}},
        {"/6202", R"({"port": 17, "serverAddr": "x"})", false, JSON_CGI_ERROR, {3440}},
        {"/6204", "{}", false, JSON_CGI_ERROR, {3475}},
        {"/6205", "", true, JSON_CGI_ERROR, {3431}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        // For a GET, body goes as the query. For a POST, it goes as the request body.
        const ProcResult r = c.get ? get(c.path, c.body, FAST_WAITS) : post(c.path, c.body, FAST_WAITS);
        EXPECT_EQ(r.out, c.want) << c.path << " " << c.body;
        // Comparing id vectors checks both the order and the count of what was sent before the
        // endpoint gave up.
        EXPECT_EQ(ids_of(sent(sim, c.ids.size())), c.ids) << c.path << " " << c.body;
    }
}

// Network disks are kept as disk records and logged with their server and
// share: at most 33 per request, and only as many as every array holds.
TEST_F(StorageTest, NetworkDisksKeptAndLogged)
{
    // Only add (3507) and delete (3508) are answered, which covers the three posts below.
    CoreSim sim(root(), script({{3507, word_frame(8507, 0)}, {3508, word_frame(8508, 0)}}));
    ASSERT_TRUE(sim.ready());
    std::string ports, texts;
    // Builds ports 1..40 and the matching quoted texts "1".."40", so every array holds 40 entries.
    for (int i = 1; i <= 40; ++i) {
        ports += (i > 1 ? "," : "") + std::to_string(i);
        texts += (i > 1 ? ",\"" : "\"") + std::to_string(i) + "\"";
    }
    ASSERT_EQ(post("/6201", R"({"num": 40, "port": [)" + ports + "], \"vendor\": [" + texts + "], \"address\": [" +
                                texts + "], \"directory\": [" + texts + "]}")
                  .out,
              TEXT_OK);
    // One network_disk_list message, then one operation log per kept disk: 1 + 33 = 34.
    std::vector<LoggedMessage> log = sent(sim, 34);
    ASSERT_EQ(log.size(), 34u);
    network_disk_list want{};
    std::vector<OpLog> logs;
    for (int i = 1; i <= 33; ++i) {
        const std::string text = std::to_string(i);
        // The expected record uses the text as address and directory. The vendor is cleared and
        // set to the text, and raid_level is 0.
        disk_record r = network_disk(i, text.c_str(), text.c_str());
        std::memset(r.vendor, 0, sizeof r.vendor);
        copy_text(r.vendor, text);
        r.raid_level = 0;
        EXPECT_EQ(bytes_of(stored_disk(i)), bytes_of(r)) << i;
        want.ports[i - 1] = i;
        logs.push_back({219, 0, i, LOG_DETAIL_NETWORK_DISK, network_detail(text.c_str(), text.c_str())});
    }
    want.count = 33;
    // Disk 34 was beyond the 33 kept, so no enabled record exists for it.
    EXPECT_EQ(stored_disk(34).enable, 0);
    EXPECT_EQ(bytes_of(log[0]), bytes_of(want));
    expect_logs({log.begin() + 1, log.end()}, logs, "add");

    // Deleting: the same 33 of 40, each logged from its record.
    ASSERT_EQ(post("/6200", R"({"num": 40, "port": [)" + ports + "]}").out, TEXT_OK);
    // sent returns every message since the simulator started, so the delete's list is at index 34
    // and its logs start at 35.
    log = sent(sim, 34 + 34);
    ASSERT_EQ(log.size(), 68u);
    EXPECT_EQ(bytes_of(log[34]), bytes_of(want));
    // Deletion logs the same details as the add, taken from the stored records, with sub_type 220
    // instead of 219.
    for (OpLog &l : logs)
        l.sub_type = 220;
    expect_logs({log.begin() + 35, log.end()}, logs, "delete");

    // Arrays of different lengths: only the disks every array describes.
    ASSERT_EQ(post("/6201", R"({"num": 5, "port": [5, 6, 7], "vendor": ["a", "b"], "address": ["x", "y", "z"],)"
                            R"( "directory": ["d", "e", "f"]})")
                  .out,
              TEXT_OK);
    // The previous 68 messages, plus the list and two logs: 71.
    log = sent(sim, 68 + 3);
    ASSERT_EQ(log.size(), 71u);
    // num is 5 and the arrays hold 3, 2, 3 and 3 entries. The count is 2, the length of the
    // shortest array.
    EXPECT_EQ(payload_as<network_disk_list>(log[68]).count, 2);
}

TEST_F(StorageTest, RaidMode)
{
    // Before any set, the mode reads as 0.
    EXPECT_EQ(get("/6108").out, std::string(TEXT_HEADER) + "0");
    // Each set answers OK and the next read shows what was stored. In these cases only "1" stores
    // 1. A query of "7" or "x" reads back as 0.
    for (const auto &[query, stored] : {std::pair{"1", "1"}, {"7", "0"}, {"1", "1"}, {"x", "0"}}) {
        EXPECT_EQ(get("/6109", query).out, TEXT_OK) << query;
        EXPECT_EQ(get("/6108").out, std::string(TEXT_HEADER) + stored) << query;
    }
}
