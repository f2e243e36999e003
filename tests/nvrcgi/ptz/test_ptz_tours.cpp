// Tours and patterns: storing ("/6055"), uploading ("/6056") and deleting
// ("/6057") a tour, starting and stopping one ("/5002", "/5003"), pattern
// commands ("/5004"), byte for byte, and the requests refused before
// anything is stored or sent.
#include "ptz_test.h"

#include "oplog.h"
#include "records/ptz.h"
#include "store_sql.h"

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

TEST_F(PtzTest, UploadingATourStoresNothing)
{
    const ptz_tour_store before = markers();
    write_ptz_tour(PATH_CONFIG_DB, CHANNEL, &before);
    const std::string dump = sql_dump(db_file());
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
    EXPECT_EQ(sql_dump(db_file()), dump);
}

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

TEST_F(PtzTest, TourAndPatternCommands)
{
    struct Case {
        const char *path;
        std::string body;
        Sent want;
        int32_t log_param;
    } cases[] = {
        {"/5002", R"({"chn": 70, "tourid": 1, "fisheyeType": 2, "streamId": 3})",
         msg(1260, ptz_tour_command{70, 1, {}, 2, 3}), 900},
        {"/5003", R"({"chn": 70, "tourid": 8})", msg(1261, ptz_tour_command{70, 8, {}, 0, 0}), 900},
        {"/5004", R"({"chn": 70, "action": 0, "tourid": 2})",
         msg(1254, ptz_control_block{70, 26, 2, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
        {"/5004", R"({"chn": 70, "action": 1, "tourid": 2})",
         msg(1254, ptz_control_block{70, 21, 2, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
        {"/5004", R"({"chn": 70, "action": 2, "tourid": 2})",
         msg(1254, ptz_control_block{70, 25, 2, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
        {"/5004", R"({"chn": 70, "action": 3, "tourid": 2})",
         msg(1254, ptz_control_block{70, 27, 2, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
        {"/5004", R"({"chn": 70, "action": 4, "tourid": 2})",
         msg(1254, ptz_control_block{70, 40, 2, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
        {"/5004", R"({"chn": 70, "action": 7, "tourid": 2})",
         msg(1254, ptz_control_block{70, 0, 2, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
        {"/5004", R"({"chn": 70, "action": -1, "tourid": 2})",
         msg(1254, ptz_control_block{70, 0, 2, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
        // A pattern number is the camera's: it passes through.
        {"/5004", R"({"chn": 70, "action": 1, "tourid": 12})",
         msg(1254, ptz_control_block{70, 21, 12, 0, 0, 0, 0, 0, {}, 0, 0}), 904},
    };
    for (const Case &c : cases) {
        const LoggedMessage m = one_message(c.path, c.body, c.log_param, 71);
        EXPECT_EQ(m.id, c.want.id) << c.path << " " << c.body;
        EXPECT_EQ(bytes_of(m), c.want.payload) << c.path << " " << c.body;
    }
}

TEST_F(PtzTest, ToursOutsideTheStoreAreRefused)
{
    const ptz_tour_store before = markers();
    write_ptz_tour(PATH_CONFIG_DB, CHANNEL, &before);
    const std::string dump = sql_dump(db_file());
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
    EXPECT_EQ(sql_dump(db_file()), dump);

    // The bounds themselves are taken: 48 points, tour 8, the last channel.
    EXPECT_EQ(post("/6055", save("63", "8", "48", points(PTZ_TOUR_POINTS))).out, TEXT_OK);
    EXPECT_EQ(stored_tours(63).tours[7].points[47].preset_id, 48);
    EXPECT_EQ(post("/6055", save("63", "1", "0", "[]")).out, TEXT_OK);
}
