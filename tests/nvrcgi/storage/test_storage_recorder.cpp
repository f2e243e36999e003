// The demo's recorder answers the disk page: two local disks and the
// configured network disks, formats, self-evaluations and removals.
#include "storage_test.h"

using namespace testing_nvr;

namespace {

// "port:state:property:size" of every disk of a list answer.
std::vector<std::string> disks_of(const ProcResult &r)
{
    // Parses the answer and flattens each HDD entry to one string, so a whole list compares in one
    // expectation. json-c reads a missing member as 0.
    std::vector<std::string> out;
    json_ptr answer = json_answer(r);
    json_object *disks = json_object_object_get(answer.get(), "HDD");
    for (size_t i = 0; i < json_object_array_length(disks); ++i) {
        json_object *d = json_object_array_get_idx(disks, i);
        auto member = [d](const char *key) { return std::to_string(json_object_get_int(json_object_object_get(d, key))); };
        out.push_back(member("portId") + ":" + member("state") + ":" + member("property") + ":" + member("totalSize"));
    }
    return out;
}

} // namespace

// The network disk is written to the store before the simulator starts, so the recorder lists it
// after its two local disks, ports 1 and 2, sized 1863 and 3726.
TEST_F(StorageTest, RecorderModeAnswersTheDiskPage)
{
    const disk_record nas = network_disk(17, "10.0.0.5", "/share");
    ASSERT_EQ(write_disk(PATH_CONFIG_DB, &nas), 0);
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());

    EXPECT_EQ(disks_of(get("/6100")), (std::vector<std::string>{"1:1:0:1863", "2:1:0:3726", "17:1:1:8192"}));
    EXPECT_NE(get("/6100").out.find(R"("address":"10.0.0.5","directory":"/share")"), std::string::npos);

    // Setting port 2's property to 1 shows up in the second entry of the next list.
    EXPECT_EQ(post("/6101", R"({"portId": 2, "propety": 1})").out, TEXT_OK);
    EXPECT_EQ(disks_of(get("/6100"))[1], "2:1:1:3726");

    // Port 1 formats, while port 9, which is not in the list, answers ERROR FORMAT. The
    // self-evaluation answers 1 and 0 for the same two ports.
    EXPECT_EQ(get("/6102", "1").out, TEXT_OK);
    EXPECT_EQ(get("/6102", "9").out, std::string(TEXT_HEADER) + "ERROR FORMAT");
    EXPECT_EQ(post("/6206", R"({"num": 1, "port": [1]})").out, std::string(JSON_HEADER) + R"({"selfEvaluation":1})");
    EXPECT_EQ(post("/6206", R"({"num": 1, "port": [9]})").out, std::string(JSON_HEADER) + R"({"selfEvaluation":0})");

    // No RAID volume was built; a removed local disk leaves the
    // list, an unmounted network disk stays in it as absent.
    EXPECT_EQ(post("/6207", R"({"port": 10, "hddType": 4})").out, std::string(TEXT_HEADER) + "Error");
    // Removing port 2 works once; the second removal fails because the disk has left the list.
    EXPECT_EQ(post("/6207", R"({"port": 2, "hddType": 0})").out, TEXT_OK);
    EXPECT_EQ(post("/6207", R"({"port": 2, "hddType": 0})").out, std::string(TEXT_HEADER) + "Error");
    // Port 17 stays in the list with state 2 and size 0.
    EXPECT_EQ(post("/6207", R"({"port": 17, "hddType": 3})").out, TEXT_OK);
    EXPECT_EQ(disks_of(get("/6100")), (std::vector<std::string>{"1:1:0:1863", "17:2:1:0"}));
}

// A RAID volume of the two disks and a network disk, as the demo shows them.
TEST_F(StorageTest, RecorderModeBuildsVolumesAndMountsShares)
{
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    const std::string mirror = R"({"id": 11, "enable": 1, "sata_port": 6, "sata_cnt": 2, "level": 1})";
    // Volume 11 joins the list after both local disks with 1863, the size of disk 1. Building it
    // again with the same id fails, and so does deleting it twice.
    EXPECT_EQ(post("/6104", mirror).out, TEXT_OK);
    EXPECT_EQ(post("/6104", mirror).out, std::string(TEXT_HEADER) + "Error");
    EXPECT_EQ(disks_of(get("/6100")), (std::vector<std::string>{"1:1:0:1863", "2:1:0:3726", "11:1:0:1863"}));
    EXPECT_NE(get("/6100").out.find(R"("raid_level":1,"raid_state":0,"raid_progress":0,"raid_sata_cnt":2,)"
                                    R"("raid_task":0,"raid_sata_port":6)"),
              std::string::npos);
    EXPECT_EQ(post("/6105", "11").out, TEXT_OK);
    EXPECT_EQ(post("/6105", "11").out, std::string(TEXT_HEADER) + "Error");

    // The share list for this server holds three paths. Mounting one at port 20 lists it like the
    // stored network disk, with property 1 and size 8192.
    EXPECT_EQ(post("/6202", R"({"port": 20, "serverAddr": "10.0.0.5"})").out,
              std::string(JSON_HEADER) + R"({"resultString":"OK","NAS":[{"filePath":"/volume1/nvr"},)"
                                         R"({"filePath":"/volume1/backup"},{"filePath":"/export/video"}]})");
    EXPECT_EQ(post("/6201", R"({"num": 1, "port": [20], "vendor": ["nas"], "address": ["10.0.0.5"],)"
                            R"( "directory": ["/volume1/nvr"]})")
                  .out,
              TEXT_OK);
    EXPECT_EQ(disks_of(get("/6100")), (std::vector<std::string>{"1:1:0:1863", "2:1:0:3726", "20:1:1:8192"}));
    // The eSATA settings posted are the ones read back.
    EXPECT_EQ(post("/6204", R"({"mode": 1, "esata": 1})").out, std::string(JSON_HEADER) + R"({"status":"OK"})");
    EXPECT_EQ(get("/6205").out, std::string(JSON_HEADER) + R"({"mode":1,"esata":1})");
}
