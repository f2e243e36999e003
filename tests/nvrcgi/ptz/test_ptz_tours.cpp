// Tours and patterns: storing ("/6055"), uploading ("/6056") and deleting
// ("/6057") a tour, starting and stopping one ("/5002", "/5003"), pattern
// commands ("/5004"), byte for byte, and the requests refused before
// anything is stored or sent.
#include "ptz_test.h"

#include "oplog.h"
#include "records/ptz.h"

using namespace testing_nvr;

namespace {

constexpr int CHANNEL = 6;

// Every point of every tour of the channel holds values that name it.
ptz_tour_store markers()
{
    ptz_tour_store tours{};
    for (int t = 0; t < PTZ_TOURS; ++t)
        for (int p = 0; p < PTZ_TOUR_POINTS; ++p)
            tours.tours[t].points[p] = {100 * t + p + 1, 1000 + p, 2000 + t};
    return tours;
}

ptz_tour_store stored_tours(int channel)
{
    ptz_tour_store tours;
    read_ptz_tour(PATH_CONFIG_DB, channel, &tours);
    return tours;
}

// Four points, so that a rowsize below 4 can be seen to ignore the last ones: the 99s are never
// stored or sent.
const std::string PATH3 = R"([{"preset": 7, "speed": 3, "time": 15}, {"preset": 8, "speed": 4, "time": 16},)"
                          R"( {"preset": 9, "speed": 5, "time": 17}, {"preset": 99, "speed": 99, "time": 99}])";

// A path of n points, presets 1 to n.
std::string points(int n)
{
    std::string path = "[";
    for (int p = 0; p < n; ++p)
        path += std::string(p ? ", " : "") + R"({"preset": )" + std::to_string(p + 1) + "}";
    return path + "]";
}

// The message coresim logged for one request, and the operation-log
// record after it, whose parameter type and channel are checked.
LoggedMessage one_message(const std::string &path, const std::string &body, int32_t log_param, int32_t log_channel)
{
    CoreSim sim(PtzTest::root(), "{}");
    EXPECT_TRUE(sim.ready());
    EXPECT_EQ(PtzTest::post(path, body).out, TEXT_OK) << path << " " << body;
    const std::vector<LoggedMessage> log = sent(sim, 2);
    if (log.size() != 2) {
        ADD_FAILURE() << path << " " << body << ": " << log.size() << " messages";
        return {};
    }
    EXPECT_EQ(log[1].id, static_cast<uint32_t>(MSG_OP_LOG));
    const op_log_record rec = payload_as<op_log_record>(log[1]);
    EXPECT_EQ(rec.sub_type, 206) << path;
    EXPECT_EQ(rec.param_type, log_param) << path;
    EXPECT_EQ(rec.channel, log_channel) << path;
    EXPECT_EQ(sim.wait_messages(3, 200).size(), 2u) << path;
    return log[0];
}

} // namespace

// tourid 2 is stored in tours[1]. Only the three points rowsize names change; points 3 to 47 keep
// their markers. The 1264 notice carries tourid 2 unchanged, with the points as preset, time,
// speed.
TEST_F(PtzTest, StoringATourChangesOnlyItsSentPoints)
{
    const ptz_tour_store before = markers();
    write_ptz_tour(PATH_CONFIG_DB, CHANNEL, &before);
    const LoggedMessage m = one_message(
        "/6055", R"({"chn": 6, "tourid": 2, "rowsize": 3, "path": )" + PATH3 + "}", 904, CHANNEL + 1);

    ptz_tour_store expected = before;
    expected.tours[1].points[0] = {7, 15, 3};
    expected.tours[1].points[1] = {8, 16, 4};
    expected.tours[1].points[2] = {9, 17, 5};
    EXPECT_EQ(bytes_of(stored_tours(CHANNEL)), bytes_of(expected));

    ptz_tour_notice notice{};
    notice.channel = CHANNEL;
    notice.tour = 2;
    notice.point_count = 3;
    notice.points[0] = {7, 15, 3};
    notice.points[1] = {8, 16, 4};
    notice.points[2] = {9, 17, 5};
    EXPECT_EQ(m.id, 1264u);
    EXPECT_EQ(bytes_of(m), bytes_of(notice));
}

// Channel 70 is beyond the store and is still sent. tourid 8 becomes tour_index 7 and fills
// tours[7]. rowsize 2 takes only the first two points of PATH3.
TEST_F(PtzTest, UploadingATourStoresNothing)
{
    const ptz_tour_store before = markers();
    write_ptz_tour(PATH_CONFIG_DB, CHANNEL, &before);
    const std::string dump = store_rows();
    // The channel passes through unchecked.
    const LoggedMessage m = one_message(
        "/6056", R"({"chn": 70, "tourid": 8, "streamId": 1, "rowsize": 2, "path": )" + PATH3 + "}", 904, 71);

    ptz_tour_upload upload{};
    upload.channel = 70;
    upload.stream_id = 1;
    upload.tour_index = 7;
    upload.tours[7].preset_ids[0] = 7;
    upload.tours[7].preset_ids[1] = 8;
    upload.tours[7].dwell_times[0] = 15;
    upload.tours[7].dwell_times[1] = 16;
    upload.tours[7].speeds[0] = 3;
    upload.tours[7].speeds[1] = 4;
    EXPECT_EQ(m.id, 1269u);
    EXPECT_EQ(bytes_of(m), bytes_of(upload));
    EXPECT_EQ(store_rows(), dump);
}

// tourid 3 clears tours[2]. Only each point's preset id becomes 0; the time and speed markers
// stay.
TEST_F(PtzTest, DeletingATourEmptiesItsPointsOnly)
{
    const ptz_tour_store before = markers();
    write_ptz_tour(PATH_CONFIG_DB, CHANNEL, &before);
    const LoggedMessage m =
        one_message("/6057", R"({"chn": 6, "tourid": 3, "fisheyeType": 1, "streamId": 2})", 904, CHANNEL + 1);

    ptz_tour_store expected = before;
    for (ptz_tour_point &point : expected.tours[2].points)
        point.preset_id = 0;
    EXPECT_EQ(bytes_of(stored_tours(CHANNEL)), bytes_of(expected));
    EXPECT_EQ(m.id, 1257u);
    EXPECT_EQ(bytes_of(m), bytes_of(ptz_tour_command{CHANNEL, 3, {}, 1, 2}));
}

// Channel 70 is sent unchanged and logged as 71 with parameter 900. An absent fisheyeType or
// streamId is sent as 0.
TEST_F(PtzTest, TourCommandsPassTheChannelThrough)
{
    const LoggedMessage start =
        one_message("/5002", R"({"chn": 70, "tourid": 1, "fisheyeType": 2, "streamId": 3})", 900, 71);
    EXPECT_EQ(start.id, 1260u);
    EXPECT_EQ(bytes_of(start), bytes_of(ptz_tour_command{70, 1, {}, 2, 3}));
    const LoggedMessage stop = one_message("/5003", R"({"chn": 70, "tourid": 8})", 900, 71);
    EXPECT_EQ(stop.id, 1261u);
    EXPECT_EQ(bytes_of(stop), bytes_of(ptz_tour_command{70, 8, {}, 0, 0}));
}

// Actions 0 to 4 map to codes 26, 21, 25, 27 and 40. Any other action, such as 7 or -1, sends code
// 0. The "tourid" goes out as preset_id, even 12.
TEST_F(PtzTest, PatternCommandsSendTheActionsCode)
{
    // The pattern number is the camera's: "tourid" passes through.
    const struct {
        int32_t action, code, pattern;
    } cases[] = {{0, 26, 2}, {1, 21, 2}, {2, 25, 2}, {3, 27, 2}, {4, 40, 2}, {7, 0, 2}, {-1, 0, 2}, {1, 21, 12}};
    for (const auto &c : cases) {
        const std::string body = R"({"chn": 70, "action": )" + std::to_string(c.action) + R"(, "tourid": )" +
                                 std::to_string(c.pattern) + "}";
        ptz_control_block block{};
        block.channel = 70;
        block.action = c.code;
        block.preset_id = c.pattern;
        const LoggedMessage m = one_message("/5004", body, 904, 71);
        EXPECT_EQ(m.id, 1254u) << body;
        EXPECT_EQ(bytes_of(m), bytes_of(block)) << body;
    }
}

// Tours must be 1 to 8, rowsize 0 to 48 and no more than the path holds, and the path must be a
// list. "/6055" and "/6057" also reject channels 64 and -1, while "/6056" has no channel case
// because it does not check the channel. "/5002" is refused without a tourid.
TEST_F(PtzTest, ToursOutsideTheStoreAreRefused)
{
    const ptz_tour_store before = markers();
    write_ptz_tour(PATH_CONFIG_DB, CHANNEL, &before);
    const std::string dump = store_rows();
    auto save = [](const std::string &chn, const std::string &tour, const std::string &rows, const std::string &path) {
        return R"({"chn": )" + chn + R"(, "tourid": )" + tour + R"(, "rowsize": )" + rows + R"(, "path": )" + path +
               "}";
    };
    const std::string two = R"([{"preset": 1}, {"preset": 2}])";
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"/6055", save("6", "0", "1", two)},
        {"/6055", save("6", "9", "1", two)},
        {"/6055", save("6", "1", "-1", two)},
        {"/6055", save("6", "1", "49", points(49))}, // one more than a tour holds
        {"/6055", save("6", "1", "3", two)},   // more points than the path holds
        {"/6055", save("6", "1", "1", R"({"preset": 1})")}, // a path that is no list
        {"/6055", save("64", "1", "1", two)},  // a channel the store lacks
        {"/6055", save("-1", "1", "1", two)},
        {"/6055", "x"},
        {"/6056", save("6", "0", "1", two)},
        {"/6056", save("6", "9", "1", two)},
        {"/6056", save("6", "1", "49", two)},
        {"/6056", save("6", "1", "3", two)},
        {"/6056", "x"},
        {"/6057", R"({"chn": 6, "tourid": 0})"},
        {"/6057", R"({"chn": 6, "tourid": 9})"},
        {"/6057", R"({"chn": 64, "tourid": 1})"},
        {"/6057", "x"},
        {"/5002", R"({"chn": 6, "tourid": 0})"},
        {"/5002", R"({"chn": 6})"},
        {"/5003", R"({"chn": 6, "tourid": 9})"},
        {"/5003", "x"},
        {"/5004", "x"},
    };
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const auto &[path, body] : cases)
        EXPECT_EQ(post(path, body).out, "") << path << " " << body;
    EXPECT_TRUE(sim.wait_messages(1, 300).empty());
    EXPECT_EQ(store_rows(), dump);

    // The bounds themselves are taken: 48 points, tour 8, the last channel.
    EXPECT_EQ(post("/6055", save("63", "8", "48", points(PTZ_TOUR_POINTS))).out, TEXT_OK);
    EXPECT_EQ(stored_tours(63).tours[7].points[47].preset_id, 48);
    EXPECT_EQ(post("/6055", save("63", "1", "0", "[]")).out, TEXT_OK);
}
