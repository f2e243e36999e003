// Maintenance through nvrcgi and our kxprofile: backup, download, restore,
// bad backups, a killed restore, forged download markers; reset and the
// readiness poll.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <openssl/sha.h>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "backup.h"
#include "module_test.h"
#include "params.h"
#include "records/camera.h"
#include "records/motion.h"
#include "text.h"
#include "wire/admin.h"
#include "wire/oplog.h"

using namespace testing_nvr;
namespace fs = std::filesystem;

namespace {

using Maintenance = ModuleTest;

// A multipart upload of data under the client's file name.
ProcResult upload(const std::string &path, const std::string &file_name, const std::string &data)
{
    // The body is a single part under the boundary "b", which matches the content_type below; the
    // file name is put inside the quotes exactly as given, so a test can send any name, shell
    // syntax included.
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + file_name +
                             "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--b--\r\n";
    return run_nvrcgi(ModuleTest::root(),
                      {.method = "POST", .path = path, .content_type = "multipart/form-data; boundary=b", .body = body});
}

std::string device_id()
{
    // Every helper here closes the stores before touching PATH_CONFIG_DB; a missing deviceid reads
    // as -1, which comes back as the text "-1".
    store_close_all();
    return std::to_string(get_param_int(PATH_CONFIG_DB, "deviceid", -1));
}

void set_camera_password(int channel, const char *password)
{
    store_close_all();
    // The result of read_camera is not checked; the record is enabled and given the password
    // before it is written back.
    camera_record camera;
    read_camera(PATH_CONFIG_DB, channel, &camera);
    camera.enable = 1;
    copy_text(camera.password, password);
    // An ASSERT in a helper returns only from the helper, so after a failed write the calling test
    // still runs, with the failure recorded.
    ASSERT_EQ(write_camera(PATH_CONFIG_DB, &camera), 0);
    store_close_all();
}

std::string camera_password(int channel)
{
    store_close_all();
    camera_record camera;
    read_camera(PATH_CONFIG_DB, channel, &camera);
    return camera.password;
}

// Exports through "/1007" and downloads through "/1013": the file's bytes.
std::string export_and_download()
{
    ProcResult exported = ModuleTest::get("/1007");
    EXPECT_TRUE(exported.out.starts_with(std::string(TEXT_HEADER) + "OK filename=backup_")) << exported.out;
    EXPECT_TRUE(exported.out.ends_with(".bin\r\n"));
    ProcResult download = ModuleTest::get("/1013");
    const std::string separator = "\r\n\r\n";
    // The file's bytes start after the first blank line, and the headers come before it. For
    // example, output "Content-Type:...\r\n\r\nXYZ" yields "XYZ". With no blank line the result is
    // "".
    size_t body = download.out.find(separator);
    EXPECT_NE(body, std::string::npos) << download.out;
    EXPECT_TRUE(download.out.starts_with("Content-Type:application/octet-stream\r\n"
                                         "Content-Disposition: attachment; filename= backup_"));
    return body == std::string::npos ? "" : download.out.substr(body + separator.size());
}

// The settings database as rows, for "nothing changed".
std::string store_dump()
{
    store_close_all();
    // The WAL file is appended so that a change held only in the log still makes the dump differ.
    return read_file(ModuleTest::db_file()) + read_file(ModuleTest::db_file() + "-wal");
}

// A backup rebuilt around a changed payload (given as a database file's
// bytes, changed by sql) or a changed header, with a hash that fits.
std::string rebuilt(const std::string &backup, const char *sql, void (*change_header)(backup_header *))
{
    backup_header header;
    // The header is copied raw from the front of the backup, so the input must hold at least
    // sizeof header bytes. BadBackupsChangeNothing asserts this before it calls rebuilt.
    std::memcpy(&header, backup.data(), sizeof header);
    std::string payload = backup.substr(sizeof header);
    if (sql) {
        // The payload is written to a file so sqlite can apply sql to it, then read back and
        // removed.
        const std::string file = ModuleTest::root().at("/payload.db");
        write_file(file, payload);
        sqlite3 *db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // A failing statement is recorded, but the rebuild still goes on with the unchanged
        // payload.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        payload = read_file(file);
        fs::remove(file);
    }
    if (change_header)
        change_header(&header);
    // The length and SHA-256 are recomputed after any change, so they agree with the new payload
    // and only the intended change is left to be refused.
    header.payload_length = payload.size();
    SHA256(reinterpret_cast<const unsigned char *>(payload.data()), payload.size(), header.payload_sha256);
    return std::string(reinterpret_cast<const char *>(&header), sizeof header) + payload;
}

} // namespace

TEST_F(Maintenance, ExportDownloadRestoreKeepsTheLiveCameraPassword)
{
    admin_session_id(root());
    set_param_int(PATH_CONFIG_DB, "deviceid", 7);
    // A password is set before the export so the test can check that the backup bytes leave it
    // out.
    set_camera_password(3, "camera-secret");
    const std::string backup = export_and_download();
    ASSERT_TRUE(backup_has_magic(backup.data(), backup.size()));
    EXPECT_EQ(backup.find("camera-secret"), std::string::npos) << "the backup carries a camera password";
    EXPECT_TRUE(fs::is_empty(root().at("/tmp/cfgexport"))) << "the download deletes the file";
    // A successful download deletes the file, so a second request finds nothing and outputs
    // nothing.
    EXPECT_EQ(get("/1013").out, "") << "a second download finds nothing";

    // deviceid and the password are changed after the export. The restore should bring deviceid
    // back to 7 but keep "changed-since".
    set_param_int(PATH_CONFIG_DB, "deviceid", 9);
    set_camera_password(3, "changed-since");
    // The stores are closed before nvrcgi runs as a separate process on the same database.
    store_close_all();
    EXPECT_EQ(upload("/1008", "saved.bin", backup).out, TEXT_OK);
    EXPECT_EQ(device_id(), "7");
    EXPECT_EQ(camera_password(3), "changed-since") << "a blanked password keeps the device's own";
    EXPECT_FALSE(fs::exists(root().at("/tmp/saved.bin"))) << "the upload stays in /tmp";
    EXPECT_EQ(get("/1032").status, 0) << "the administrator's session survives its own restore";
}

TEST_F(Maintenance, BadBackupsChangeNothing)
{
    admin_session_id(root());
    set_param_int(PATH_CONFIG_DB, "deviceid", 7);
    store_close_all();
    const std::string good = export_and_download();
    ASSERT_GT(good.size(), sizeof(backup_header));
    std::string flipped = good;
    // Bit 0x20 of the middle byte is flipped, so a byte 'a' (0x61) becomes 'A' (0x41).
    flipped[good.size() / 2] ^= 0x20;
    const struct {
        const char *name;
        std::string file;
    } cases[] = {
        {"a flipped byte", flipped},
        {"truncated", good.substr(0, good.size() - 100)},
        {"garbage", std::string(4096, 'x')},
        {"an empty file", ""},
        {"an unknown version", rebuilt(good, nullptr, [](backup_header *h) { h->version = 2; })},
        {"a foreign schema", rebuilt(good, nullptr, [](backup_header *h) { h->schema[0] ^= 1; })},
        {"no administrator", rebuilt(good, "UPDATE user SET type = 1", nullptr)},
        {"a record that does not read", rebuilt(good, "ALTER TABLE user RENAME COLUMN name TO nom", nullptr)},
    };
    // CoreSim records the messages sent while the bad uploads are handled, and they are checked
    // after the loop.
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    set_param_int(PATH_CONFIG_DB, "deviceid", 9);
    // The snapshot is taken after deviceid becomes 9. The good upload at the end then shows a
    // change to 7, proving restore still works after the failures.
    const std::string before = store_dump();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upload("/1008", "bad.bin", c.file).out, TEXT_CGI_ERROR);
        EXPECT_TRUE(store_dump() == before) << "the store changed";
        EXPECT_FALSE(fs::exists(root().at("/tmp/bad.bin"))) << "a failed restore keeps its upload";
    }
    for (const LoggedMessage &m : sim.messages())
        EXPECT_NE(m.id, static_cast<uint32_t>(MSG_OP_LOG)) << "a failed restore is logged";
    EXPECT_EQ(upload("/1008", "good.bin", good).out, TEXT_OK);
    EXPECT_EQ(device_id(), "7");
}

// A client file name is only ever a file name: nothing of it is run.
TEST_F(Maintenance, ClientFileNameRunsNothing)
{
    admin_session_id(root());
    const std::string backup = export_and_download();
    // The name holds $(...), backticks, ${IFS} and ';'. Run through a shell, these would create
    // the pwned files.
    const std::string name = "cfg$(touch${IFS}pwned)`touch${IFS}pwned2`;touch pwned3.bin";
    EXPECT_EQ(upload("/1008", name, backup).out, TEXT_OK);
    for (const char *planted : {"pwned", "pwned2", "pwned3.bin"}) {
        // Both the test's working directory and the root's /tmp are searched for planted files.
        EXPECT_FALSE(fs::exists(planted)) << planted;
        EXPECT_FALSE(fs::exists(root().at(std::string("/tmp/") + planted))) << planted;
    }
}

// Killed at any point, a restore leaves the whole old store or the whole
// new one, never a mix and never a damaged file.
TEST_F(Maintenance, KilledRestoreLeavesOldOrNew)
{
    admin_session_id(root());
    // Enough rows that the copy takes a while.
    for (int c = 0; c < 64; ++c)
        set_camera_password(c, "x");
    // save stores a given deviceid into a fresh export and renames it to /tmp/save<id>.bin. The
    // two exports then have fixed, distinct paths.
    auto save = [](int id) {
        set_param_int(PATH_CONFIG_DB, "deviceid", id);
        store_close_all();
        std::string file;
        EXPECT_EQ(backup_export(PATH_CONFIG_DB, "/tmp/saves", &file), 0);
        const std::string copy = "/tmp/save" + std::to_string(id) + ".bin";
        fs::rename(root().at(file), root().at(copy));
        return copy;
    };
    const std::string old_file = save(1), new_file = save(2);
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        // Each round starts from the old store, where deviceid is 1.
        ASSERT_EQ(backup_import(PATH_CONFIG_DB, old_file), 0);
        store_close_all();
        pid_t pid = fork();
        if (pid == 0) {
            execl(bin_path("kxprofile").c_str(), "kxprofile", "-i", new_file.c_str(), nullptr);
            // If execl fails, the child leaves at once with 127 without running the parent's
            // cleanup.
            _exit(127);
        }
        // The wait is 0 to 19999 microseconds. The kill can land before kxprofile starts, during
        // the copy, or after it has finished.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string id = device_id();
        // 1 means the whole old store and 2 the whole new one; any other value is a mix or a
        // failed read.
        EXPECT_TRUE(id == "1" || id == "2") << id;
        sqlite3 *db = nullptr;
        sqlite3_open(db_file().c_str(), &db);
        sqlite3_stmt *check = nullptr;
        // integrity_check returns a single row "ok" when the file is sound.
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);
    }
}

// The download sends only a backup that the export made in its folder.
TEST_F(Maintenance, DownloadRefusesForgedMarkers)
{
    admin_session_id(root());
    const std::string marker = root().at(PATH_EXPORT_MARKER);
    // outside.bin starts with BACKUP_MAGIC, so only its location can be the reason to refuse it.
    const std::string header(BACKUP_MAGIC, sizeof BACKUP_MAGIC);
    fs::create_directories(root().at(PATH_EXPORT_DIR));
    write_file(root().at("/tmp/outside.bin"), header + "data");
    // The link sits inside the export folder but points at the live database.
    fs::create_symlink(db_file(), root().at("/tmp/cfgexport/link.bin"));
    write_file(root().at("/tmp/cfgexport/plain.bin"), "not a backup");
    const struct {
        const char *name;
        std::string target;
        std::string victim;
    } cases[] = {
        {"the store file", PATH_CONFIG_DB, db_file()},
        {"a link in the folder", "/tmp/cfgexport/link.bin", db_file()},
        {"a file outside the folder", "/tmp/outside.bin", root().at("/tmp/outside.bin")},
        {"a climb out of the folder", "/tmp/cfgexport/../outside.bin", root().at("/tmp/outside.bin")},
        {"a file without the header", "/tmp/cfgexport/plain.bin", root().at("/tmp/cfgexport/plain.bin")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case points the marker at its target. /1013 must send nothing and leave the victim
        // in place, because a real download deletes what it sends.
        write_file(marker, c.target);
        EXPECT_EQ(get("/1013").out, "");
        EXPECT_TRUE(fs::exists(c.victim)) << "deleted";
    }
}

TEST_F(Maintenance, ResetAnswersFirstThenSendsInOrder)
{
    CoreSim sim(root(), "{}");
    ASSERT_TRUE(sim.ready());
    EXPECT_EQ(post("/1006", R"({"keepIp":1})").out, TEXT_OK);
    // Four messages are collected from the simulator and must arrive in this order.
    std::vector<LoggedMessage> log = sent(sim, 4);
    ASSERT_EQ(ids_of(log), (std::vector<uint32_t>{MSG_RESET, MSG_RESET_DEFAULTS, MSG_OP_LOG, MSG_REBOOT}));
    // The 1 in reset_request comes from "keepIp":1 in the posted body.
    EXPECT_EQ(bytes_of(log[0]), bytes_of(reset_request{1, 0}));
    EXPECT_EQ(log[1].payload.size(), 0u);
    EXPECT_EQ(payload_as<op_log_record>(log[2]).sub_type, OP_RESET);
    // A body that is not JSON gets no output at all.
    EXPECT_EQ(post("/1006", "not json").out, "");
}

// Public, since a restart ended every session; the fix-up writes only a change.
TEST_F(Maintenance, ReadinessPollAndMotionFixUp)
{
    store_close_all();
    motion_record motion;
    read_motion(PATH_CONFIG_DB, 0, &motion);
    // Channel 0 gets an interval of 5; the poll must keep it while it fixes up the other fields.
    motion.interval = 5;
    ASSERT_EQ(write_motion(PATH_CONFIG_DB, &motion), 0);
    store_close_all();
    // The poll runs without an admin session.
    auto poll = [] { return run_nvrcgi(ModuleTest::root(), {.path = "/1005", .admin_session = false}).out; };
    fs::remove(root().at(PATH_DAEMON_READY));
    // Without the ready file the answer is "NO OK".
    EXPECT_EQ(poll(), std::string(TEXT_HEADER) + "NO OK");
    write_file(root().at(PATH_DAEMON_READY), "");
    EXPECT_EQ(poll(), TEXT_OK);
    read_motion(PATH_CONFIG_DB, 0, &motion);
    EXPECT_EQ(motion.interval, 5);
    // After the first ready poll, email_interval reads 20 while interval stays 5.
    EXPECT_EQ(motion.email_interval, 20);
    const std::string before = store_dump();
    // A second poll with nothing to fix must leave the stored bytes unchanged.
    EXPECT_EQ(poll(), TEXT_OK);
    EXPECT_TRUE(store_dump() == before) << "a poll with nothing to fix wrote";
}

TEST_F(Maintenance, AutomaticRebootMissingMembersAreZero)
{
    EXPECT_EQ(post("/1033", R"({"enable":1,"wday":3,"hour":4,"minutes":5,"seconds":6})").out, TEXT_OK);
    // The second post sends only enable, and the read below shows each missing field stored as 0.
    EXPECT_EQ(post("/1033", R"({"enable":1})").out, TEXT_OK);
    EXPECT_EQ(get("/1032").out,
              std::string(JSON_HEADER) + R"({"enable":1,"wday":0,"hour":0,"minutes":0,"seconds":0})");
}
