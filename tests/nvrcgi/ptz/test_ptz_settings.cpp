// The PTZ settings kept per channel: the serial port ("/6050", "/6051") and
// the default speeds ("/6053", "/6054").
#include "ptz_test.h"

#include "oplog.h"
#include "records/ptz.h"

using namespace testing_nvr;

namespace {

const std::string PORT = R"("connectType": 1, "baudRate": 4800, "dataBits": 7, "stopBits": 2, "parityType": 2,)"
                         R"( "protocol": 13, "address": 255)";

// The channels are inserted as raw JSON, which lets a case pass a non-array or mixed list. cnt is
// sent on its own.
std::string port_save(const std::string &channels, int cnt, const std::string &settings = PORT)
{
    return R"({"cnt": )" + std::to_string(cnt) + R"(, "chnid": )" + channels + ", " + settings + "}";
}

// A list naming channel n times.
std::string repeated(int channel, int n)
{
    std::string list = "[" + std::to_string(channel);
    for (int i = 1; i < n; ++i)
        list += ", " + std::to_string(channel);
    return list + "]";
}

// Reads the channel's port record straight from the config store, bypassing nvrcgi.
ptz_port_record stored_port(int channel)
{
    ptz_port_record port;
    read_ptz_port(PATH_CONFIG_DB, channel, &port);
    return port;
}

} // namespace

// Each refusal prints nothing, sends nothing, and leaves every store row and channel 1's port byte
// for byte as before.
TEST_F(PtzTest, PortSaveRefusesWhatThePortCannotRun)
{
    struct Case {
        const char *what;
        std::string body;
    } cases[] = {
        {"not JSON", "x"},
        {"4 data bits", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 4, "stopBits": 1)")},
        {"9 data bits", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 9, "stopBits": 1)")},
        {"a rate the port lacks", port_save("[1]", 1, R"("baudRate": 9601, "dataBits": 8, "stopBits": 1)")},
        {"no rate", port_save("[1]", 1, R"("dataBits": 8, "stopBits": 1)")},
        {"3 stop bits", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 8, "stopBits": 3)")},
        {"address 256", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 8, "stopBits": 1, "address": 256)")},
        {"address -1", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 8, "stopBits": 1, "address": -1)")},
        {"parity 3", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 8, "stopBits": 1, "parityType": 3)")},
        {"protocol 14", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 8, "stopBits": 1, "protocol": 14)")},
        {"connect type 2", port_save("[1]", 1, R"("baudRate": 9600, "dataBits": 8, "stopBits": 1, "connectType": 2)")},
        {"chnid not an array", port_save("1", 1)},
        {"no chnid", R"({"cnt": 1, )" + PORT + "}"},
        {"no cnt", R"({"chnid": [1], )" + PORT + "}"},
    };
    const ptz_port_record before = stored_port(1);
    const std::string dump = store_rows();
    // "{}" scripts no replies; the port save waits for none.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    for (const Case &c : cases)
        EXPECT_EQ(post("/6051", c.body).out, "") << c.what;
    EXPECT_TRUE(sim.wait_messages(1, 300).empty());
    EXPECT_EQ(store_rows(), dump);
    EXPECT_EQ(bytes_of(stored_port(1)), bytes_of(before));
}

// Each stored channel yields a 1252 carrying the bare channel number, then an op log with channel
// + 1. Repeats are sent once, non-integer entries such as "11" are skipped, and cnt cuts the list
// short: cnt 1 over [13, 14] stores 13 only.
TEST_F(PtzTest, PortSaveStoresEachListedChannelOnceInListOrder)
{
    struct Case {
        const char *what;
        std::string body;
        std::vector<int32_t> channels;
    } cases[] = {
        {"a channel the store lacks is skipped", port_save("[3, 99, 4]", 3), {3, 4}},
        {"list order, not channel order", port_save("[9, 8]", 2), {9, 8}},
        {"repeats count once", port_save(repeated(7, 2000), 2000), {7}},
        {"cnt counts only what the list holds", port_save("[10, \"11\", 12]", 50), {10, 12}},
        {"cnt below the list", port_save("[13, 14]", 1), {13}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), "{}");
        ASSERT_TRUE(sim.ready());
        EXPECT_EQ(post("/6051", c.body).out, TEXT_OK) << c.what;
        const size_t count = 2 * c.channels.size();
        const std::vector<LoggedMessage> log = sent(sim, count);
        ASSERT_EQ(log.size(), count) << c.what;
        for (size_t i = 0; i < c.channels.size(); ++i) {
            const int32_t channel = c.channels[i];
            EXPECT_EQ(log[2 * i].id, 1252u) << c.what;
            EXPECT_EQ(bytes_of(log[2 * i]), bytes_of(channel)) << c.what;
            ASSERT_EQ(log[2 * i + 1].id, static_cast<uint32_t>(MSG_OP_LOG)) << c.what;
            const op_log_record rec = payload_as<op_log_record>(log[2 * i + 1]);
            EXPECT_EQ(rec.sub_type, 206);
            EXPECT_EQ(rec.param_type, 904);
            EXPECT_EQ(rec.channel, channel + 1) << c.what;
            // Compared as bytes, so the member order of ptz_port_record must match this
            // initializer.
            const ptz_port_record expected{channel, 4800, 7, 2, 2, 13, 255, 0, 1};
            EXPECT_EQ(bytes_of(stored_port(channel)), bytes_of(expected)) << c.what << " " << channel;
        }
        EXPECT_EQ(sim.wait_messages(count + 1, 200).size(), count) << c.what;
    }
    // Channels not listed keep the factory port.
    const ptz_port_record factory{5, 9600, 8, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(bytes_of(stored_port(5)), bytes_of(factory));
}

TEST_F(PtzTest, PortIsReadBackByChannelNumber)
{
    // Keys left out of the body are stored as 0. Channel 63 therefore reads back connectType,
    // parityType, protocol and address as 0, while channel 1 keeps the factory values.
    EXPECT_EQ(post("/6051", port_save("[0, 63]", 2, R"("baudRate": 115200, "dataBits": 5, "stopBits": 1)")).out,
              TEXT_OK);
    EXPECT_EQ(get("/6050", "63").out, std::string(JSON_HEADER) +
                                          R"({"camId":63,"connectType":0,"baudRate":115200,"dataBits":5,)"
                                          R"("stopBits":1,"parityType":0,"protocol":0,"address":0})");
    EXPECT_EQ(get("/6050", "1").out, std::string(JSON_HEADER) +
                                         R"({"camId":1,"connectType":0,"baudRate":9600,"dataBits":8,)"
                                         R"("stopBits":1,"parityType":0,"protocol":0,"address":1})");
    // An out-of-range, negative, empty or non-numeric channel prints nothing.
    for (const char *query : {"64", "-1", "", "x"})
        EXPECT_EQ(get("/6050", query).out, "") << query;
}

// Saving writes all four speeds at once: an absent key is stored as 0, not kept. "foucs_speed" is
// the key the endpoint prints. camId 2 is logged as channel 3 with parameter 904.
TEST_F(PtzTest, SpeedsAreStoredWholeAndReadBack)
{
    const std::string factory = std::string(JSON_HEADER) +
                                R"({"pan_speed":5,"tilt_speed":5,"zoom_speed":5,"foucs_speed":5})";
    EXPECT_EQ(post("/6053", R"({"camId": 2})").out, factory);

    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    // An absent speed is stored as 0.
    EXPECT_EQ(post("/6054", R"({"camId": 2, "pan_speed": 1, "tilt_speed": 2, "zoom_speed": 3})").out, TEXT_OK);
    const std::vector<LoggedMessage> log = sent(sim, 1);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{MSG_OP_LOG}));
    const op_log_record rec = payload_as<op_log_record>(log[0]);
    EXPECT_EQ(rec.param_type, 904);
    EXPECT_EQ(rec.channel, 3);
    EXPECT_EQ(post("/6053", R"({"camId": 2})").out,
              std::string(JSON_HEADER) + R"({"pan_speed":1,"tilt_speed":2,"zoom_speed":3,"foucs_speed":0})");
    EXPECT_EQ(post("/6053", R"({"camId": 3})").out, factory);

    // A channel the store lacks is refused; a read of one shows zeros.
    for (const char *body : {R"({"camId": 64, "pan_speed": 1})", R"({"camId": -1, "pan_speed": 1})", "x"})
        EXPECT_EQ(post("/6054", body).out, "") << body;
    // Only the earlier op log was logged, so none of the three refused saves sent anything.
    EXPECT_EQ(sim.wait_messages(2, 300).size(), 1u);
    // Unlike a save, a read of channel 64 is answered, with all speeds 0.
    EXPECT_EQ(post("/6053", R"({"camId": 64})").out,
              std::string(JSON_HEADER) + R"({"pan_speed":0,"tilt_speed":0,"zoom_speed":0,"foucs_speed":0})");
    EXPECT_EQ(post("/6053", "x").out, "");
}
