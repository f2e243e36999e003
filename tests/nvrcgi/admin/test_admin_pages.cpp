// Device information, display, language texts, factory commands, OEM
// helpers and quick setup through nvrcgi, with coresim's log of what was sent.
#include <filesystem>

#include "json_read.h"
#include "module_test.h"
#include "params.h"
#include "records/admin_settings.h"
#include "records/camera.h"
#include "records/port.h"
#include "records/record.h"
#include "text.h"
#include "wire/admin.h"
#include "wire/cameras.h"
#include "wire/network.h"
#include "wire/oplog.h"
#include "wire/recording.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

using AdminPages = ModuleTest;

// The plain-text header, under a shorter name for the expected answers built below.
const std::string TEXT = TEXT_HEADER;

// Builds a zeroed config_section_msg holding only the section name, so a test can compare a logged
// message with it byte for byte.
config_section_msg section(const char *name)
{
    config_section_msg s{};
    copy_text(s.section, name);
    return s;
}

// Closes the store's open handles before reading, so the record is read from what the nvrcgi
// process left in the config database rather than through a handle opened earlier in the test.
camera_record stored_camera(int channel)
{
    store_close_all();
    camera_record c;
    read_camera(PATH_CONFIG_DB, channel, &c);
    return c;
}

} // namespace

// Texts that fill their fields, a reply too short for a record, and none.
TEST_F(AdminPages, DeviceInformationPrinter)
{
    // Every text field is filled to its full size with no terminating zero, so the expected
    // 32-character values show that the printer stops at the field's size.
    device_info_record full{};
    std::memset(full.deviceName, 'D', sizeof full.deviceName);
    std::memset(full.sn, 'S', sizeof full.sn);
    std::memset(full.macAddress, 'M', sizeof full.macAddress);
    full.maxCameras = 16;
    {
        // The simulator answers the device-information message with this frame; it lives only
        // inside this block, so the loop below can start simulators with other replies.
        CoreSim sim(root(), answer_script(MSG_DEVICE_INFO, reply_frame(REPLY_DEVICE_INFO, full)));
        json_ptr answer = json_answer(get("/1009"));
        ASSERT_TRUE(answer);
        // hostName is empty even though the record is full: it does not come from the
        // device-information reply.
        EXPECT_EQ(member(answer.get(), "hostName"), R"("")");
        EXPECT_EQ(member(answer.get(), "deviceName"), '"' + std::string(32, 'D') + '"');
        EXPECT_EQ(member(answer.get(), "product"), member(answer.get(), "deviceName"));
        EXPECT_EQ(member(answer.get(), "sn"), '"' + std::string(32, 'S') + '"');
        EXPECT_EQ(member(answer.get(), "macAddress"), '"' + std::string(32, 'M') + '"');
        EXPECT_EQ(member(answer.get(), "pluginVersion"), R"("1.0")");
        json_object *resource = json_member(answer.get(), "resource");
        EXPECT_EQ(member(resource, "maxCameras"), "16");
    }
    // Two bad replies: the record frame cut to 100 bytes, and no reply at all; both must end in
    // the JSON error answer from /1020.
    for (const std::string &reply : {reply_frame(REPLY_DEVICE_INFO, full, 100), std::string()}) {
        CoreSim sim(root(), answer_script(MSG_DEVICE_INFO, reply));
        EXPECT_EQ(get("/1020").out, JSON_CGI_ERROR);
    }
}

TEST_F(AdminPages, DisplaySendsResolutionsOnlyOnAChange)
{
    CoreSim sim(root(), "{}");
    // mainResolution is left as %d so that with_main can make bodies that differ only in the main
    // resolution.
    const std::string form = R"({"mainResolution":%d,"audioOutputOn":1,"audioVolume":50,"hdmiAudioOn":1,)"
                             R"("subResolution":2,"wizardEnable":0,"hostname":"lobby","deviceId":12,)"
                             R"("displayMode":0,"subEnable":0})";
    auto with_main = [&](int main) {
        char body[512];
        std::snprintf(body, sizeof body, form.c_str(), main);
        return std::string(body);
    };
    EXPECT_EQ(post("/6081", with_main(3)).out, TEXT_OK);
    // Seven messages for the first save: sub output, device number, the "hostname" section change,
    // main then sub resolution, audio, and the operation log.
    std::vector<LoggedMessage> log = sent(sim, 7);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{MSG_SUB_OUTPUT, MSG_DEVICE_NUMBER, MSG_CONFIG_CHANGED,
                                                  MSG_RESOLUTION, MSG_RESOLUTION, MSG_AUDIO, MSG_OP_LOG}));
    EXPECT_EQ(bytes_of(log[2]), bytes_of(section("hostname")));
    // The main resolution goes out as output 0 with value 3, and the sub resolution as output 1
    // with value 2, taken from subResolution.
    EXPECT_EQ(bytes_of(log[3]), bytes_of(resolution_msg{0, 3}));
    EXPECT_EQ(bytes_of(log[4]), bytes_of(resolution_msg{1, 2}));
    EXPECT_EQ(bytes_of(log[5]), bytes_of(audio_msg{1, 1, 50}));
    EXPECT_EQ(payload_as<op_log_record>(log[6]).param_type, PARAM_DISPLAY);

    EXPECT_EQ(post("/6081", with_main(3)).out, TEXT_OK);
    // Posting the same form again brings the count only from 7 to 12, five more, so the two
    // resolution messages are not sent again when nothing changed.
    log = sent(sim, 12);
    EXPECT_EQ(ids_of(log).size(), 12u) << "1001 sent without a change";

    std::string volume55 = with_main(3);
    // Only the volume changes, from 50 to 55; that request gets no answer, and the page read next
    // still shows volume 50 with the earlier hostname and device id.
    volume55.replace(volume55.find("50"), 2, "55");
    EXPECT_EQ(post("/6081", volume55).out, "");
    json_ptr shown = json_answer(get("/6080"));
    EXPECT_EQ(member(shown.get(), "audioVolume"), "50");
    EXPECT_EQ(member(shown.get(), "hostname"), R"("lobby")");
    EXPECT_EQ(member(shown.get(), "deviceId"), "12");
}

TEST_F(AdminPages, LanguageTexts)
{
    const std::string folder = root().at(PATH_LANGUAGE_DIR);
    fs::create_directories(folder);
    // The language file marks the part for sub=main with a "//live=main.json" line before and
    // after it; only the text between the markers is served.
    write_file(folder + "/en-US.json", "{//live=main.json\n\"a\":\"b\",\n\"c\":\"d\"\n}//live=main.json\n");
    const struct {
        const char *query;
        std::string answer;
    } cases[] = {
        {"page=live&lang=en-US&sub=main", std::string(JSON_HEADER) + "{\n\"a\":\"b\",\n\"c\":\"d\"\n\n}"},
        {"page=live&lang=en-US", JSON_HEADER},
        {"lang=../x&page=live", TEXT + "ERROR LANG."},
        {"lang=de-DE&page=live", TEXT + "ERROR LANG."},
        {"lang=en-US", TEXT + "ERROR PAGE."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run_nvrcgi(root(), {.path = "/json", .query = c.query, .admin_session = false}).out, c.answer)
            << c.query;
}

// The list must be JSON; a text that is not, or none, leaves it as it was.
TEST_F(AdminPages, LanguageList)
{
    fs::create_directories(root().at(PATH_LANGUAGE_DIR));
    const std::string list = root().at(std::string(PATH_LANGUAGE_DIR) + "/languages.json");
    // A JSON array is written to the list file with a trailing newline.
    EXPECT_EQ(post("/1001", R"([{"id":"en-US"}])").out, TEXT_OK);
    EXPECT_EQ(read_file(list), "[{\"id\":\"en-US\"}]\n");
    // Three bodies are refused: plain text, a bare number, and an array after 200 newlines; each
    // gets an empty answer and leaves the file as the first post wrote it.
    for (const std::string &bad : {std::string("not json"), std::string("5"), std::string(200, '\n') + "[]"})
        EXPECT_EQ(post("/1001", bad).out, "");
    EXPECT_EQ(read_file(list), "[{\"id\":\"en-US\"}]\n");
}

TEST_F(AdminPages, FactoryCommands)
{
    CoreSim sim(root(), "{}");
    // A path the shell command in one value would create if that value reached a shell; it is
    // checked after the cases.
    const std::string pwned = root().at("/pwned");
    const struct {
        const char *name;
        std::string query;
        std::string answer;
    } cases[] = {
        {"a bare word", "softversion", TEXT + "7x.7.0.9"},
        {"a bare word without a command", "orvel", TEXT + "ERROR"},
        {"pairs", "setlang=2&decode=1", TEXT + "OKOK"},
        {"an unknown name stops the run", "decode=3&abc=1&decode=4", TEXT + "OKERROR"},
        {"64 characters", "decode=" + std::string(57, '7'), TEXT + "OK"},
        {"65 characters", "decode=" + std::string(58, '7'), TEXT + "PARAM ERROR"},
        {"no pair", "decode", TEXT + "PARAM ERROR"},
        {"nothing", "", TEXT + "ERROR"},
        {"paratest needs chipinfo", "paratest=x", TEXT + "Param ERROR"},
        {"shell text in a value", "chipupdate=$(touch${IFS}" + pwned + ")", TEXT + "NG chipupdate"},
        {"a short model field", "modelupdate=", TEXT + "NG modelupdate"},
        {"a model field too long", "modelupdate=H123", TEXT + "NG modelupdate"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(get("/vb.htm", c.query).out, c.answer) << c.name;
    EXPECT_FALSE(fs::exists(pwned));
    // The decode value is read into 8 bytes, so only the first 7 of the 57 sevens come back; the
    // 65-character pair did not replace the value stored by the 64-character one.
    store_close_all();
    char decode[8];
    get_param_value(PATH_CONFIG_DB, "decode", decode, sizeof decode, "");
    EXPECT_STREQ(decode, std::string(57, '7').substr(0, 7).c_str());
    // setlang=2 is the only case checked among the sent messages: the first one must set the
    // language to 2.
    std::vector<LoggedMessage> log = sim.wait_messages(1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].id, static_cast<uint32_t>(MSG_SET_LANGUAGE));
    EXPECT_EQ(payload_as<int32_t>(log[0]), 2);
}

// The identity read through kxchip_update: the default of a device without
// a stored one.
TEST_F(AdminPages, ChipInfoReadsTheIdentity)
{
    EXPECT_EQ(get("/vb.htm", "paratest=chipinfo").out, TEXT + "OK chipinfo=KXN700804Q30XA000000R26477300040\r\n");
}

// Identity changes through our kxchip_update into the boot environment of a
// flash model, each read back: a whole identity, one short enough to be
// padded, a chip field, a model field.
TEST_F(AdminPages, IdentityUpdates)
{
    // Makes the flash model the identity updates write into; a nonzero status stops the test and
    // shows the tool's error output.
    ProcResult flash = run_process({bin_path("mkflash"), "--kernel", "0x100000", "--filesys", "0x200000"}, {root().env()});
    ASSERT_EQ(flash.status, 0) << flash.err;
    // Each step is checked by reading the identity back with paratest=chipinfo, so a step's
    // expected identity builds on the one before it.
    const std::string whole = "KXN123456AB0CD1234567EF123456789";
    const struct {
        const char *name;
        std::string query, answer, identity;
    } steps[] = {
        {"a whole identity", "chipupdate=" + whole, "OK chipupdate", whole},
        {"21 characters padded with '0'", "chipupdate=KXN999999ZZ0YY111111X", "OK chipupdate",
         "KXN999999ZZ0YY111111X00000000000"},
        {"a chip field", "chipupdate=HQ7", "OK chipupdate", "KXN999999Q70YY111111X00000000000"},
        {"a model field, padded", "modelupdate=EB1", "OK modelupdate", "KXN999999Q70EB100000X00000000000"},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(get("/vb.htm", s.query).out, TEXT + s.answer) << s.name;
        EXPECT_EQ(get("/vb.htm", "paratest=chipinfo").out, TEXT + "OK chipinfo=" + s.identity + "\r\n") << s.name;
    }
}

TEST_F(AdminPages, CameraAddressesForManyChannels)
{
    // Three channels from each address, two at a time: channels 0 to 5 get .10, .10, .11, .11,
    // .12, .12 and channel 6 keeps no address.
    EXPECT_EQ(post("/ipc", R"({"startip":"192.168.1.10","chnNum":3,"chnFre":2})").out, TEXT_OK);
    const char *expected[] = {".10", ".10", ".11", ".11", ".12", ".12"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(std::string(stored_camera(c).ipAddr), std::string("192.168.1") + expected[c]) << c;
    EXPECT_STREQ(stored_camera(6).ipAddr, "");
    // A start address with 300 in its last part gets no answer.
    EXPECT_EQ(post("/ipc", R"({"startip":"192.168.1.300","chnNum":1,"chnFre":1})").out, "");
    // A channel count of 0 is answered OK but writes nothing: channel 0 keeps the address from the
    // first post.
    EXPECT_EQ(post("/ipc", R"({"startip":"10.0.0.1","chnNum":0,"chnFre":5})").out, TEXT_OK);
    EXPECT_STREQ(stored_camera(0).ipAddr, "192.168.1.10");
}

TEST_F(AdminPages, QuickSetupMessages)
{
    CoreSim sim(root(), "{}");
    EXPECT_EQ(post("/3300", R"({"sshEnable":1})").out, TEXT_OK);
    EXPECT_EQ(post("/3300", "not json").out, "");
    // The refused "not json" post sent nothing, so after both posts only the one section-change
    // message is logged.
    std::vector<LoggedMessage> log = sent(sim, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, static_cast<uint32_t>(MSG_CONFIG_CHANGED));
    EXPECT_EQ(bytes_of(log[0]), bytes_of(section("more")));
    store_close_all();
    port_record port;
    read_port(PATH_CONFIG_DB, &port);
    EXPECT_EQ(port.enableSsh, 1);
    // Only the SSH switch was in the form; the stored HTTP port is expected to read 80.
    EXPECT_EQ(port.httpPort, 80);

    EXPECT_EQ(post("/3302", R"({"recordMode":2})").out, TEXT_OK);
    // 65 messages in all: the one from /3300, then one record-mode change for each channel 0 to
    // 63, in channel order.
    log = sent(sim, 65);
    ASSERT_EQ(log.size(), 65u);
    for (int c = 0; c < 64; ++c) {
        EXPECT_EQ(log[1 + c].id, static_cast<uint32_t>(MSG_RECORD_MODE_CHANGED));
        EXPECT_EQ(payload_as<channel_id_msg>(log[1 + c]).channel, c);
    }
    store_close_all();
    record_settings records[MAX_CHANNELS];
    // Every channel's record settings must now hold mode 2.
    read_records(PATH_CONFIG_DB, records, MAX_CHANNELS, nullptr);
    for (const record_settings &r : records)
        EXPECT_EQ(r.mode, 2);
}

TEST_F(AdminPages, QuickSetupCamera)
{
    CoreSim sim(root(), "{}");
    store_close_all();
    // Channel 5 is first given protocol 2 and password "kept" directly in the store, so the effect
    // of the quick setup on each field can be seen.
    camera_record before;
    read_camera(PATH_CONFIG_DB, 5, &before);
    before.camProtocol = 2;
    copy_text(before.password, "kept");
    write_camera(PATH_CONFIG_DB, &before);
    store_close_all();
    const std::string body = R"({"id":5,"enable":0,"ipAddr":"10.1.1.5","managePort":80,"userName":"u","password":""})";
    EXPECT_EQ(post("/3304", body).out, TEXT_OK);
    std::vector<LoggedMessage> log = sent(sim, 1);
    ASSERT_EQ(log.size(), 1u);
    // enable 0 sends one camera-deleted message for channel 5.
    EXPECT_EQ(log[0].id, static_cast<uint32_t>(MSG_CAMERA_DELETED));
    EXPECT_EQ(payload_as<channel_id_msg>(log[0]).channel, 5);
    camera_record after = stored_camera(5);
    // The protocol is reset to 0, while the empty password in the form leaves the stored one as it
    // was.
    EXPECT_EQ(after.camProtocol, 0);
    EXPECT_STREQ(after.password, "kept");
    EXPECT_STREQ(after.ipAddr, "10.1.1.5");
    // Ids 64, 65 and -1 are each refused with an empty answer.
    for (const char *id : {"64", "65", "-1"})
        EXPECT_EQ(post("/3304", std::string(R"({"id":)") + id + R"(,"enable":1,"ipAddr":"x","managePort":1})").out,
                  "")
            << id;
}

TEST_F(AdminPages, RefusedDownload)
{
    // A GET of /dw.cgi is answered with "NG download" as plain text.
    EXPECT_EQ(get("/dw.cgi").out, TEXT + "NG download");
}
