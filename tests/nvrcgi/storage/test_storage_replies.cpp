// How the storage module prints each reply of the daemon, and the disk list
// that merges the configured disks into what the daemon reports.
#include "storage_test.h"

#include <cstring>

#include "params.h"

using namespace testing_nvr;

namespace {

// With these bodies fixed for all their cases, each case's output follows from its reply alone.
const std::string REMOVE_BODY = R"({"port": 4, "hddType": 0})";
const std::string SELF_CHECK_BODY = R"({"num": 1, "port": [4]})";

// Both helpers prepend the page's header so that want strings match the whole output: text for
// plain answers, json for JSON ones.
std::string text(const char *answer)
{
    return std::string(TEXT_HEADER) + answer;
}

std::string json(const std::string &answer)
{
    return std::string(JSON_HEADER) + answer;
}

// A self-check item with only result set; unread stays zero unless a case fills it.
self_check_item self_check(const char *result)
{
    self_check_item item{};
    copy_text(item.result, result);
    return item;
}

// A share reply item: count is how many paths the answer should hold, and path is one of them.
share_path_item share(int32_t count, const char *path)
{
    share_path_item item{};
    item.count = count;
    copy_text(item.path, path);
    return item;
}

// A reported disk in state 1 with port, type and vendor set and everything else zero.
disk_item disk(int32_t port, int32_t type, const char *vendor)
{
    disk_item d{};
    d.port_id = port;
    d.type = type;
    copy_text(d.vendor, vendor);
    d.state = 1;
    return d;
}

// Finds a disk by portId and prints it plain, without escaping slashes, so paths like /share
// compare literally. It returns "(none)" when no entry has the port, which makes a failed match
// show in the message.
std::string element(json_object *answer, int32_t port)
{
    json_object *disks = json_object_object_get(answer, "HDD");
    for (size_t i = 0; i < json_object_array_length(disks); ++i) {
        json_object *d = json_object_array_get_idx(disks, i);
        if (json_object_get_int(json_object_object_get(d, "portId")) == port)
            return json_object_to_json_string_ext(d, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
    }
    return "(none)";
}

} // namespace

// One fresh simulator per case. Get cases pass body as the query and post cases as the body, both
// with FAST_WAITS. The printed form follows the reply's frame type, not the page. So /6100 prints
// eSATA and share replies, and /6207 prints RAID, hot-spare, rebuild and network-disk results as
// OK or Error.
TEST_F(StorageTest, RepliesArePrinted)
{
    self_check_item full{};
    std::memset(full.result, 'x', sizeof full.result);
    std::memcpy(full.result + sizeof full.result - 6, "PASSED", 6); // no NUL: the item ends the text
    self_check_item passed_outside = self_check("FAILED");
    // PASSED outside the result field is not read, so this item answers 0.
    std::memcpy(passed_outside.unread, "PASSED", 6);
    share_path_item long_path = share(0, "");
    // A path that fills its field prints as 16384 characters.
    std::memset(long_path.path, 'p', sizeof long_path.path);

    // Format results print 0 as OK, 1 as USING and -1 as ERROR FORMAT. A -3 under its own frame
    // type prints NAS LOW CAP, and -2 prints nothing. The /6207 results print OK for 0 and Error
    // for any other value, and a too-short removal answer prints Error rather than JSON_CGI_ERROR.
    // Shares print no more than the count and no more than the reply holds: count 2 of three items
    // gives two paths, count 5 of one gives one, and 0 or -4 give NO with an empty list.
    struct Case {
        const char *what;
        const char *path;
        std::string body; // a query when get is set
        bool get;
        std::string script;
        std::string want;
    } cases[] = {
        {"formatted", "/6102", "1", true, script({{3434, word_frame(8434, 0)}}), text("OK")},
        {"disk in use", "/6102", "1", true, script({{3434, word_frame(8434, 1)}}), text("USING")},
        {"format failed", "/6102", "1", true, script({{3434, word_frame(8434, -1)}}), text("ERROR FORMAT")},
        {"network disk too small", "/6102", "1", true, script({{3434, word_frame(8402, -3)}}), text("NAS LOW CAP")},
        {"a result without a text", "/6102", "1", true, script({{3434, word_frame(8434, -2)}}), ""},
        {"format result too short", "/6102", "1", true, script({{3434, hex_frame(8434, std::string(3, '\0'))}}), JSON_CGI_ERROR},
        {"self-evaluation passed", "/6206", SELF_CHECK_BODY, false,
         script({{3403, frames<self_check_item>(8403, {self_check("PASSED")})}}), json(R"({"selfEvaluation":1})")},
        {"self-evaluation failed", "/6206", SELF_CHECK_BODY, false,
         script({{3403, frames<self_check_item>(8403, {passed_outside})}}), json(R"({"selfEvaluation":0})")},
        {"self-evaluation filling its field", "/6206", SELF_CHECK_BODY, false,
         script({{3403, frames<self_check_item>(8403, {full})}}), json(R"({"selfEvaluation":1})")},
        {"self-evaluation too short", "/6206", SELF_CHECK_BODY, false,
         script({{3403, hex_frame(8403, std::string(39, 'P'))}}), JSON_CGI_ERROR},
        {"removed", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8496, 0)}}), text("OK")},
        {"not removed", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8496, 2)}}), text("Error")},
        {"removal answer too short", "/6207", REMOVE_BODY, false, script({{3496, hex_frame(8496, std::string(3, '\0'))}}),
         text("Error")},
        {"RAID built", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8420, 0)}}), text("OK")},
        {"RAID not deleted", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8421, -1)}}), text("Error")},
        {"hot spare set", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8423, 0)}}), text("OK")},
        {"hot spare not cleared", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8424, 1)}}), text("Error")},
        {"rebuild refused", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8425, -1)}}), text("Error")},
        {"network disk edited", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8439, 0)}}), text("OK")},
        {"network disk not added", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8507, 3)}}), text("Error")},
        {"network disk deleted", "/6207", REMOVE_BODY, false, script({{3496, word_frame(8508, 0)}}), text("OK")},
        {"eSATA mode", "/6100", "", true, script({{3433, frames<esata_mode>(8431, {{1, 2}})}}),
         json(R"({"mode":1,"esata":2})")},
        {"eSATA mode too short", "/6100", "", true, script({{3433, hex_frame(8431, std::string(7, '\1'))}}),
         JSON_CGI_ERROR},
        {"eSATA mode taken", "/6100", "", true, script({{3433, word_frame(8475, 5)}}), json(R"({"status":"OK"})")},
        {"shares: as many as counted", "/6100", "", true,
         script({{3433, frames<share_path_item>(8440, {share(2, "/a"), long_path, share(0, "/c")})}}),
         json(R"({"resultString":"OK","NAS":[{"filePath":"/a"},{"filePath":")" + std::string(16384, 'p') +
              R"("}]})")},
        {"shares: no more than the reply holds", "/6100", "", true,
         script({{3433, frames<share_path_item>(8440, {share(5, "/a")})}}),
         json(R"({"resultString":"OK","NAS":[{"filePath":"/a"}]})")},
        {"no shares", "/6100", "", true, script({{3433, frames<share_path_item>(8440, {share(0, "/a")})}}),
         json(R"({"resultString":"NO","NAS":[]})")},
        {"shares counted below 0", "/6100", "", true, script({{3433, frames<share_path_item>(8440, {share(-4, "/a")})}}),
         json(R"({"resultString":"NO","NAS":[]})")},
        {"a reply type the module does not print", "/6100", "", true, script({{3433, word_frame(8434 + 1, 0)}}),
         JSON_CGI_ERROR},
        {"an empty reply", "/6100", "", true, script({{3433, hex_frame(8433, "")}}), JSON_CGI_ERROR},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        const ProcResult r = c.get ? get(c.path, c.body, FAST_WAITS) : post(c.path, c.body, FAST_WAITS);
        EXPECT_EQ(r.out, c.want) << c.what;
    }
}

// 391 zero bytes of disk-list reply, with no configured disks, give NO, esataType 0 and an empty
// HDD list.
TEST_F(StorageTest, DiskListWithoutDisks)
{
    CoreSim sim(root(), script({{3433, hex_frame(8433, std::string(391, '\0'))}}));
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(get("/6100").out, json(R"({"resultString":"NO","esataType":0,"HDD":[]})"));
}

TEST_F(StorageTest, DiskListMergesConfiguredDisks)
{
    // Three records: a network disk, a local disk whose stored address must not show, and a
    // disabled network disk.
    const disk_record nas = network_disk(17, "10.0.0.5", "/share");
    disk_record local = network_disk(5, "kept", "away");
    local.type = 0;
    disk_record disabled = network_disk(9, "10.0.0.9", "/off");
    disabled.enable = 0;
    for (const disk_record &r : {nas, local, disabled})
        ASSERT_EQ(write_disk(PATH_CONFIG_DB, &r), 0);
    // Printed back as esataType.
    set_param_int(PATH_CONFIG_DB, "esata_type", 2);

    // This is how a configured network disk the daemon does not report prints: state 2, sizes 0,
    // raid_id equal to its port, and raid_level 7 from the record.
    const std::string absent_nas =
        R"({"portId":17,"vendorName":"nas","address":"10.0.0.5","directory":"/share","totalSize":0,"usedSize":0,)"
        R"("freeSize":0,"hddType":3,"state":2,"group":0,"property":1,"raid_id":17,"raid_level":7,"raid_state":0,)"
        R"("raid_progress":0,"raid_sata_cnt":0,"raid_task":0,"raid_sata_port":0})";
    {
        // Nothing reported: the configured disks are listed as absent.
        CoreSim none(root(), script({{3433, hex_frame(8433, std::string(4, '\0'))}}));
        ASSERT_TRUE(none.ready());
        json_ptr answer = json_answer(get("/6100"));
        ASSERT_TRUE(answer);
        // With configured disks the answer is OK even though nothing was reported, unlike the test
        // without disks.
        EXPECT_EQ(json_object_get_string(json_object_object_get(answer.get(), "resultString")), std::string("OK"));
        EXPECT_EQ(json_object_get_int(json_object_object_get(answer.get(), "esataType")), 2);
        EXPECT_EQ(element(answer.get(), 17), absent_nas);
        // Two entries come from the three records written.
        EXPECT_EQ(json_object_array_length(json_object_object_get(answer.get(), "HDD")), 2u);
    }

    disk_item raid = disk(25, 4, "RAID");
    // Sizes print in units of 2^30 bytes, truncated: 2000398934016 prints as 1863 and (3 << 30) -
    // 1 prints as 2. 0xFFFFFFFF << 30 is 4294967295 units, which prints as -1.
    raid.total_size = 2000398934016;
    raid.used_size = (uint64_t{3} << 30) - 1;
    raid.free_size = uint64_t{0xFFFFFFFF} << 30;
    raid.group = 2;
    raid.raid_level = 5;
    raid.raid_state = 3;
    raid.raid_progress = 40;
    raid.member_count = 3;
    // raid_sata_port prints one bit per member value, for the first member_count members only.
    // Members 1, 2 and 5 make 2 + 4 + 32 = 38, and 9 is left out.
    const int32_t members[] = {1, 2, 5, 9};
    std::copy(std::begin(members), std::end(members), raid.members);
    disk_item many = disk(30, 4, "many");
    // member_count 99 prints as given, but the mask takes no more members than the array holds.
    // Values 1 through 16 set bits 1 through 16, which is 131070.
    many.member_count = 99;
    for (int i = 0; i < RAID_MEMBERS; ++i)
        many.members[i] = i + 1;
    disk_item mounted = disk(17, 3, "mounted");
    copy_text(mounted.directory, "/own");
    // Two items for port 3: only the later one, vendor "later", is listed.
    disk_item first = disk(3, 0, "first");
    disk_item later = disk(3, 0, "later");
    disk_item local_item = disk(5, 0, "sata");
    // Port 40 is reported but does not appear in the list, and neither does the disabled port 9.
    disk_item far = disk(40, 0, "far");
    CoreSim sim(root(), script({{3433, frames<disk_item>(8433, {far, raid, first, mounted, later, many, local_item})}}));
    ASSERT_TRUE(sim.ready());
    json_ptr answer = json_answer(get("/6100"));
    ASSERT_TRUE(answer);

    std::vector<int32_t> ports;
    json_object *disks = json_object_object_get(answer.get(), "HDD");
    for (size_t i = 0; i < json_object_array_length(disks); ++i)
        ports.push_back(json_object_get_int(json_object_object_get(json_object_array_get_idx(disks, i), "portId")));
    // Listed in port order, whatever order the reply has, and each port only once.
    EXPECT_EQ(ports, (std::vector<int32_t>{3, 5, 17, 25, 30}));

    // raid_task prints 40, the same as raid_progress.
    EXPECT_EQ(element(answer.get(), 25),
              R"({"portId":25,"vendorName":"RAID","address":"","directory":"","totalSize":1863,"usedSize":2,)"
              R"("freeSize":-1,"hddType":4,"state":1,"group":2,"property":0,"raid_id":25,"raid_level":5,)"
              R"("raid_state":3,"raid_progress":40,"raid_sata_cnt":3,"raid_task":40,"raid_sata_port":38})");
    // A network disk reported without its server gets it from the store;
    // a local disk is taken as the daemon reports it.
    EXPECT_NE(element(answer.get(), 17).find(R"("vendorName":"mounted","address":"10.0.0.5","directory":"/own")"),
              std::string::npos);
    EXPECT_NE(element(answer.get(), 5).find(R"("vendorName":"sata","address":"","directory":"")"), std::string::npos);
    EXPECT_NE(element(answer.get(), 3).find(R"("vendorName":"later")"), std::string::npos);
    EXPECT_NE(element(answer.get(), 30).find(R"("raid_sata_cnt":99,"raid_task":0,"raid_sata_port":131070})"),
              std::string::npos);
}
