// The firmware upgrade endpoints through the built nvrcgi: what each sends
// to the daemon, byte for byte and in order, what it answers for each
// reply or for silence, and the requests it refuses without sending.
#include <string>
#include <vector>

#include "module_test.h"
#include "oplog.h"
#include "text.h"
#include "wire/accounts.h"

using namespace testing_nvr;

namespace {

class FirmwareUpgrade : public ModuleTest {};

// Silence costs a test its whole wait: those run the waits faster still.
const std::vector<std::string> FAST = {"NVR_TIME_SCALE=100000"};

// One frame of reply type type carrying a single signed 32-bit word. For example, word_frame(6713,
// 5) is the daemon answer that the upload case turns into the text 5.
std::string word_frame(uint32_t type, int32_t word)
{
    return frames<int32_t>(type, {word});
}

// An upload to "/1010" as the browser sends it, with its query.
ProcResult upload(const std::string &query, const std::vector<std::string> &env = {})
{
    // Multipart with boundary B, matching the content_type below: one part named file, with the
    // file name fw.bin, whose data is the five bytes IMAGE.
    const std::string body = "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"fw.bin\"\r\n\r\n"
                             "IMAGE\r\n--B--\r\n";
    // env goes to the nvrcgi process, which is how FAST reaches the upload cases.
    return run_nvrcgi(ModuleTest::root(), {.method = "POST",
                                           .path = "/1010",
                                           .query = query,
                                           .content_type = "multipart/form-data; boundary=B",
                                           .body = body,
                                           .env = env});
}

// A message as expected: an operation-log record by its sub type, any
// other by its payload.
struct Expected {
    uint32_t id;
    // Compared byte for byte with what was sent, for every id but MSG_OP_LOG; empty expects a
    // message without payload.
    std::string payload;
    // Read only when id is MSG_OP_LOG, and then payload is ignored.
    int64_t log_sub_type = 0;
};

// Matches an operation-log record by sub type alone, also requiring OP_LOG_PARAM_NONE; the
// record's other fields go unchecked.
Expected op_log(int64_t sub_type)
{
    return {MSG_OP_LOG, "", sub_type};
}

template <typename Record>
Expected sending(uint32_t id, const Record &record)
{
    // The expected payload is the record's bytes as bytes_of gives them, so every byte of the
    // zero-initialised record, unused text space included, must equal what nvrcgi sent.
    return {id, bytes_of(record)};
}

Expected bare(uint32_t id)
{
    // A message whose payload must be empty.
    return {id, ""};
}

void expect_sent(const CoreSim &sim, const std::vector<Expected> &want, const std::string &what)
{
    // Waits for want.size() messages; if fewer arrive, the ASSERT ends the check before log is
    // indexed past its end.
    const std::vector<LoggedMessage> log = sent(sim, want.size());
    ASSERT_EQ(log.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(log[i].id, want[i].id) << what << ", message " << i;
        if (want[i].id == MSG_OP_LOG) {
            const op_log_record rec = payload_as<op_log_record>(log[i]);
            EXPECT_EQ(rec.sub_type, want[i].log_sub_type) << what;
            EXPECT_EQ(rec.param_type, OP_LOG_PARAM_NONE) << what;
        } else {
            EXPECT_EQ(bytes_of(log[i]), want[i].payload) << what << ", message " << i;
        }
    }
    // Nothing after them.
    EXPECT_EQ(sim.wait_messages(want.size() + 1, 100).size(), want.size()) << what;
}

// The three messages each case of RecorderUpgradeAndRestart expects first, in this order and
// whatever the daemon answers: two without payload, then an operation-log record of sub type 203.
const std::vector<Expected> BEFORE_UPGRADE = {bare(1309), bare(1174), op_log(203)};

std::vector<Expected> then(std::vector<Expected> first, const std::vector<Expected> &more)
{
    // first is taken by value, so shared lists such as BEFORE_UPGRADE are never changed.
    // then(BEFORE_UPGRADE, {one}) makes four messages, and nesting a second call appends restart
    // as well.
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

} // namespace

TEST_F(FirmwareUpgrade, RecorderUpgradeAndRestart)
{
    // Sent after the upgrade request only when the daemon answers 0; the cases answered 5, -9 or
    // not at all end at the request.
    const std::vector<Expected> restart = {op_log(200), bare(1703)};
    struct Case {
        const char *what;
        const char *path; // "/1010" is an upload with the query below
        // Compared whole and without regard to case. reset and RESET send upgrade_request{1},
        // while resetx and an empty query send {0}; /6088 sends {0} in every case.
        std::string query;
        // What CoreSim answers: script maps a request id to its reply frame, and {} makes a daemon
        // that never replies.
        std::string script;
        // With a silent daemon, the upload answers the text 0 rather than TEXT_OK, while /6088
        // answers TEXT_CGI_ERROR. A nonzero word such as 5 or -9 comes back as it is.
        std::string want;
        std::vector<Expected> sent;
    } cases[] = {
        {"reset asked", "/1010", "reset", script({{1713, word_frame(6713, 0)}}), TEXT_OK,
         then(then(BEFORE_UPGRADE, {sending(1713, upgrade_request{1})}), restart)},
        {"RESET in capitals", "/1010", "RESET", script({{1713, word_frame(6713, 0)}}), TEXT_OK,
         then(then(BEFORE_UPGRADE, {sending(1713, upgrade_request{1})}), restart)},
        {"another query", "/1010", "resetx", script({{1713, word_frame(6713, 5)}}), std::string(TEXT_HEADER) + "5",
         then(BEFORE_UPGRADE, {sending(1713, upgrade_request{0})})},
        {"the update tool's code", "/1010", "", script({{1713, word_frame(6713, -9)}}),
         std::string(TEXT_HEADER) + "-9", then(BEFORE_UPGRADE, {sending(1713, upgrade_request{0})})},
        {"a silent daemon", "/1010", "reset", "{}", std::string(TEXT_HEADER) + "0",
         then(BEFORE_UPGRADE, {sending(1713, upgrade_request{1})})},
        {"downloaded image", "/6088", "", script({{1713, word_frame(6713, 0)}}),
         std::string(JSON_HEADER) + R"({"res":0})", then(then(BEFORE_UPGRADE, {sending(1713, upgrade_request{0})}), restart)},
        {"downloaded image refused", "/6088", "", script({{1713, word_frame(6713, 5)}}),
         std::string(JSON_HEADER) + R"({"res":5})", then(BEFORE_UPGRADE, {sending(1713, upgrade_request{0})})},
        // No answer is not success: no restart, and not the success text.
        {"downloaded image, silent daemon", "/6088", "", "{}", TEXT_CGI_ERROR,
         then(BEFORE_UPGRADE, {sending(1713, upgrade_request{0})})},
    };
    for (const Case &c : cases) {
        // A fresh simulator for each case, so the messages checked belong only to this case.
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        // Only /1010 goes through upload(); the other path is a plain GET, and both run with FAST.
        const ProcResult r = std::string(c.path) == "/1010" ? upload(c.query, FAST) : get(c.path, "", FAST);
        EXPECT_EQ(r.out, c.want) << c.what;
        expect_sent(sim, c.sent, c.what);
    }
}

TEST_F(FirmwareUpgrade, DownloadsCamerasAndOnlineChecks)
{
    // 7 characters of scheme plus 120 make 127, which the longest URL case accepts. One more a
    // makes 128, and that is refused without sending.
    const std::string url127 = "http://" + std::string(120, 'a');
    // Zero-initialised so that the bytes after each copied text are zero, since sending() compares
    // whole records.
    download_request recorder{}, camera{}, longest{};
    copy_text(recorder.url, "http://h/fw.bin");
    // As these records show, type 0 downloads to the recorder image path and type 1 to the camera
    // image path.
    copy_text(recorder.target, "/dev/shm/updateFM.bin");
    copy_text(camera.url, "https://h/ipc.bin");
    copy_text(camera.target, "/dev/shm/updateIPCFM.bin");
    copy_text(longest.url, url127);
    copy_text(longest.target, "/dev/shm/updateFM.bin");
    // chnid 1 and reset 1, as in the camera upgrade body, with the camera image path.
    camera_upgrade_request upgrade_1{1, 1, {}};
    copy_text(upgrade_1.image_path, "/dev/shm/updateIPCFM.bin");
    struct Case {
        const char *what;
        const char *path;
        std::string body;
        std::string script;
        std::string want;
        // Two error texts are told apart. Bad input answers JSON_CGI_ERROR and sends nothing,
        // while valid input to a silent daemon sends its request and answers TEXT_CGI_ERROR. For
        // ch 0101x1 the mask is 0xA, bits 1 and 3, so the 1 after the x sets nothing. Seventy 1s
        // set both 32-bit words and the rest are ignored. Channels run from 0 to 31, and a camera
        // reply of just two payload bytes gives the JSON error.
        std::vector<Expected> sent;
    } cases[] = {
        {"download for the recorder", "/6085", R"({"type":0,"url":"http://h/fw.bin"})",
         script({{1716, word_frame(6716, 2)}}), std::string(JSON_HEADER) + R"({"res":2})",
         {sending(1716, recorder)}},
        {"download for the cameras", "/6085", R"({"type":1,"url":"https://h/ipc.bin"})",
         script({{1716, word_frame(6716, 0)}}), std::string(JSON_HEADER) + R"({"res":0})", {sending(1716, camera)}},
        {"the longest URL", "/6085", R"({"type":0,"url":")" + url127 + R"("})", script({{1716, word_frame(6716, 0)}}),
         std::string(JSON_HEADER) + R"({"res":0})", {sending(1716, longest)}},
        {"a URL too long for its field", "/6085", R"({"type":0,"url":")" + url127 + R"(a"})", "{}", JSON_CGI_ERROR,
         {}},
        {"another scheme", "/6085", R"({"type":0,"url":"ftp://h/fw.bin"})", "{}", JSON_CGI_ERROR, {}},
        {"a blank in the URL", "/6085", R"({"type":0,"url":"http://h/a b"})", "{}", JSON_CGI_ERROR, {}},
        {"type 2", "/6085", R"({"type":2,"url":"http://h/fw.bin"})", "{}", JSON_CGI_ERROR, {}},
        {"download, silent daemon", "/6085", R"({"type":0,"url":"http://h/fw.bin"})", "{}", TEXT_CGI_ERROR,
         {sending(1716, recorder)}},
        {"cancel the download", "/6086", R"({"type":1})", script({{1717, word_frame(6717, 3)}}),
         std::string(JSON_HEADER) + R"({"res":3})", {bare(1717)}},
        {"cancel type 5", "/6086", R"({"type":5})", "{}", JSON_CGI_ERROR, {}},
        {"cancel without JSON", "/6086", "type=1", "{}", JSON_CGI_ERROR, {}},
        {"camera upgrade", "/6083", R"({"chnid":1,"reset":1})",
         script({{3350, frames<camera_upgrade_status>(8350, {{1, 7}})}}),
         std::string(JSON_HEADER) + R"({"chnid":1,"status":7})", {sending(3350, upgrade_1)}},
        {"camera upgrade, empty reply", "/6083", R"({"chnid":1,"reset":1})",
         script({{3350, hex_frame(8350, "0102")}}), JSON_CGI_ERROR, {sending(3350, upgrade_1)}},
        {"camera upgrade, silent daemon", "/6083", R"({"chnid":1,"reset":1})", "{}", TEXT_CGI_ERROR,
         {sending(3350, upgrade_1)}},
        {"a channel past the device's 32", "/6083", R"({"chnid":32,"reset":0})", "{}", JSON_CGI_ERROR, {}},
        {"a negative channel", "/6083", R"({"chnid":-1,"reset":0})", "{}", JSON_CGI_ERROR, {}},
        {"camera upgrade without JSON", "/6083", "chnid=1", "{}", JSON_CGI_ERROR, {}},
        {"cameras to check: 0101x1", "/6089", R"({"ch":"0101x1"})", "{}", TEXT_CGI_ERROR,
         {sending(3365, channel_mask_msg{0xA, 0})}},
        {"every channel, the rest ignored", "/6089", R"({"ch":")" + std::string(70, '1') + R"("})", "{}",
         TEXT_CGI_ERROR, {sending(3365, channel_mask_msg{0xFFFFFFFF, 0xFFFFFFFF})}},
    };
    for (const Case &c : cases) {
        CoreSim sim(root(), c.script);
        ASSERT_TRUE(sim.ready());
        // Every case here is a POST of its JSON or form body with FAST.
        const ProcResult r = post(c.path, c.body, FAST);
        EXPECT_EQ(r.out, c.want) << c.what;
        expect_sent(sim, c.sent, c.what);
    }
}

// Texts that fill their fields to the last byte are printed whole and no
// further.
TEST_F(FirmwareUpgrade, OnlineVersionsWithFullWidthTexts)
{
    online_version full{};
    full.state = 1;
    // memset leaves no terminating zero, so the answer must stop at each field's width: 64, 128
    // and 128 characters, as full_json spells out.
    std::memset(full.softversion, 'v', sizeof full.softversion);
    std::memset(full.url, 'u', sizeof full.url);
    std::memset(full.description, 'd', sizeof full.description);
    const std::string full_json = R"({"state":1,"softversion":")" + std::string(64, 'v') + R"(","url":")" +
                                  std::string(128, 'u') + R"(","description":")" + std::string(128, 'd') + R"("})";

    // Replies to request 1715 with one online_version frame of type 6715, which /6087 below reads.
    CoreSim recorder(root(), script({{1715, frames<online_version>(6715, {full})}}));
    ASSERT_TRUE(recorder.ready());
    EXPECT_EQ(get("/6087").out, std::string(JSON_HEADER) + full_json);
    expect_sent(recorder, {bare(1715)}, "recorder");
    recorder.stop();

    camera_versions versions{};
    versions.channels[0] = full;
    // Channel 63 carries a short text; its url and description stay zero and come back empty.
    versions.channels[63].state = 63;
    copy_text(versions.channels[63].softversion, "V2.0");
    CoreSim cameras(root(), script({{3365, frames<camera_versions>(8365, {versions})}}));
    ASSERT_TRUE(cameras.ready());
    // Only channel 0 is asked for, yet the answer lists all 64 channels, each as the reply gave
    // it.
    const ProcResult r = post("/6089", R"({"ch":"1"})");
    json_ptr answer = json_answer(r);
    json_object *check = nullptr;
    // On failure, only the first 200 characters of the output are printed.
    ASSERT_TRUE(answer && json_object_object_get_ex(answer.get(), "check", &check)) << r.out.substr(0, 200);
    ASSERT_EQ(json_object_array_length(check), 64u);
    EXPECT_EQ(plain(json_object_array_get_idx(check, 0)), full_json);
    EXPECT_EQ(plain(json_object_array_get_idx(check, 63)),
              R"({"state":63,"softversion":"V2.0","url":"","description":""})");
}

TEST_F(FirmwareUpgrade, ImageFilesAndProgress)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    const std::string recorder_image = root().at("/dev/shm/updateFM.bin");
    const std::string camera_image = root().at("/dev/shm/updateIPCFM.bin");
    // Both images are removed first, so the first two checks see neither.
    std::remove(recorder_image.c_str());
    std::remove(camera_image.c_str());
    // "/1011" asks whether an upgrade may start, "/6082" whether an image arrived.
    EXPECT_EQ(get("/1011").out, TEXT_OK);
    // With no image present, /1011 answers OK and /6082 answers Error; once both images exist, the
    // answers swap.
    EXPECT_EQ(get("/6082").out, std::string(TEXT_HEADER) + "Error");
    write_file(recorder_image, "IMAGE");
    write_file(camera_image, "IMAGE");
    EXPECT_EQ(get("/1011").out, std::string(TEXT_HEADER) + "Error");
    EXPECT_EQ(get("/6082").out, TEXT_OK);

    // Cancelling type 0 answers res 0 even from a silent daemon and removes the recorder image,
    // and /6084 removes the camera image. Between them, the two requests send one bare 3351 and
    // nothing more.
    EXPECT_EQ(post("/6086", R"({"type":0})").out, std::string(JSON_HEADER) + R"({"res":0})");
    EXPECT_FALSE(file_exists(recorder_image));
    EXPECT_EQ(get("/6084").out, TEXT_OK);
    EXPECT_FALSE(file_exists(camera_image));
    expect_sent(sim, {bare(3351)}, "files");

    const std::string progress = root().at("/var/run/upfw_progress.json");
    std::remove(progress.c_str());
    // A missing progress file reads as idle. A whole JSON line is echoed without its newline, and
    // a cut-off one reads as idle again.
    EXPECT_EQ(get("/1034").out, std::string(JSON_HEADER) + R"({"state":"idle"})");
    write_file(progress, R"({"state":"writing","part":"fs","percent":42,"code":0})" "\n");
    EXPECT_EQ(get("/1034").out, std::string(JSON_HEADER) + R"({"state":"writing","part":"fs","percent":42,"code":0})");
    write_file(progress, R"({"state":"writ)");
    EXPECT_EQ(get("/1034").out, std::string(JSON_HEADER) + R"({"state":"idle"})");
}

// The simulated recorder of the demo answers every upgrade question.
TEST_F(FirmwareUpgrade, RecorderModeAnswers)
{
    const std::string image = root().at("/dev/shm/updateFM.bin");
    std::remove(image.c_str());
    std::filesystem::create_directories(root().at("/opt/app/demo"));
    write_file(root().at("/opt/app/demo/upgrade.bin"), "DEMO IMAGE");
    // Started with --recorder instead of a script, so the simulated recorder answers each request
    // itself.
    CoreSim sim(root(), {"--recorder"});
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(post("/6085", R"({"type":0,"url":"http://updates.invalid/updateFM.bin"})").out,
              std::string(JSON_HEADER) + R"({"res":0})");
    // The image written holds the demo file's contents, not anything taken from the URL.
    EXPECT_EQ(read_file(image), "DEMO IMAGE");
    EXPECT_EQ(member(json_answer(get("/6087")).get(), "state"), "1");
    // Channel 3 has no camera in use: its upgrade fails, and it is not offered one.
    EXPECT_EQ(post("/6083", R"({"chnid":3,"reset":0})").out, std::string(JSON_HEADER) + R"({"chnid":3,"status":-1})");
    // 0001 sets bit 3 only, so channel 3 is asked for, and its entry reports state 0.
    json_ptr check = json_answer(post("/6089", R"({"ch":"0001"})"));
    json_object *list = nullptr;
    ASSERT_TRUE(check && json_object_object_get_ex(check.get(), "check", &list));
    EXPECT_EQ(member(json_object_array_get_idx(list, 3), "state"), "0");
    EXPECT_EQ(post("/6086", R"({"type":1})").out, std::string(JSON_HEADER) + R"({"res":0})");
}
