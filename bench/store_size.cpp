// What the configuration store costs the flash, in a device root of its own:
//   1. the store after the first login (nvrctl adds the administrator, then
//      an nvrcgi "/1000" login with coresim as the daemon);
//   2. its growth when every schedule kind of the modules is read for each
//      of its channels;
//   3. its size once every schedule kind was written for each of its
//      channels with a typical schedule (two spans on each of the 8 days);
//   4. the bytes one schedule save writes to the database and its WAL: over
//      a stored schedule, and the first save of a kind after the login.  The
//      save is the store call followed by closing the connection, which
//      checkpoints the WAL into the database as the end of a request does;
//      the bytes are this process's write(2) bytes (wchar of /proc/self/io).
// Sizes are the database file and its WAL with no connection open.
//   bench_store_size
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device_root.h"
#include "paths.h"
#include "records/alarm_in.h"
#include "records/alarm_out.h"
#include "records/motion.h"
#include "records/record_schedule.h"
#include "records/white_led_schedule.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

const std::string BIN = NVR_BIN_DIR;
const char PASSWORD[] = "bench password\n";
const char DIGEST[] = "9ef6cb91736e33df5d7bd5a3bf3aead9"; // MD5 of "bench password"

// Every schedule kind of the modules.
std::vector<const RecordKind *> schedule_kinds()
{
    std::vector<const RecordKind *> kinds = {
        &motion_effective_schedule_kind, &motion_audible_schedule_kind, &motion_email_schedule_kind,
        &motion_ptz_schedule_kind,       &motion_schedule_kind,         &alarm_in_schedule_kind,
        &alarmin_effective_schedule_kind, &alarmin_audible_schedule_kind, &alarmin_email_schedule_kind,
        &alarmin_ptz_schedule_kind,      &alarm_out_schedule_kind,      &record_schedule_kind,
    };
    for (const RecordKind &kind : white_led_schedule_kinds)
        kinds.push_back(&kind);
    return kinds;
}

weekly_schedule typical_schedule(int action)
{
    weekly_schedule s{};
    for (schedule_day &day : s.days) {
        copy_text(day.spans[0].start_time, "08:00");
        copy_text(day.spans[0].end_time, "12:00");
        day.spans[0].action_type = action;
        copy_text(day.spans[1].start_time, "13:00");
        copy_text(day.spans[1].end_time, "18:30");
        day.spans[1].action_type = action;
    }
    return s;
}

long long file_size(const std::string &path)
{
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<long long>(size);
}

// The database and its WAL, with this process's connection closed.
long long store_bytes()
{
    store_close_all();
    const std::string db = device_path(PATH_CONFIG_DB);
    return file_size(db) + file_size(db + "-wal");
}

long long written_bytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    bench::fail("no wchar in /proc/self/io");
}

// The bytes one save and the close after it write.
long long save_bytes(const RecordKind &kind, int channel, const weekly_schedule &schedule)
{
    weekly_schedule stored;
    store_read(PATH_CONFIG_DB, kind, channel, &stored); // opens the store outside the count
    long long before = written_bytes();
    if (store_write(PATH_CONFIG_DB, kind, channel, &schedule))
        bench::fail(std::string("write of ") + kind.table);
    store_close_all();
    return written_bytes() - before;
}

void print_kib(const char *what, long long bytes)
{
    std::printf("%-58s %10.1f KiB\n", what, static_cast<double>(bytes) / 1024.0);
}

} // namespace

int main()
{
    const std::string root = bench::make_root("store-size");
    setenv("NVR_ROOT", root.c_str(), 1); // before the store's first call
    const std::string root_env = "NVR_ROOT=" + root;

    pid_t sim = bench::start_coresim(root, {"--recorder"});
    if (bench::run({BIN + "/nvrctl", "user", "add", "admin", "--type", "0"}, {root_env}, PASSWORD).find("id=") != 0)
        bench::fail("nvrctl user add");
    const std::string login = bench::run({BIN + "/nvrcgi"},
                                         {root_env, "REQUEST_METHOD=POST", "PATH_INFO=/1000",
                                          "CONTENT_TYPE=application/json"},
                                         std::string(R"({"userName":"admin","md5":")") + DIGEST + R"("})");
    if (login.find("\"sessionId\"") == std::string::npos)
        bench::fail("login answered: " + login);
    bench::stop(sim);

    const long long after_login = store_bytes();
    const std::string db = device_path(PATH_CONFIG_DB), saved = root + "/after-login.db";
    fs::copy_file(db, saved);
    print_kib("store after the first login", after_login);

    const std::vector<const RecordKind *> kinds = schedule_kinds();
    int rows = 0;
    for (const RecordKind *kind : kinds)
        for (int channel = 0; channel < kind->slots; ++channel, ++rows) {
            weekly_schedule s;
            store_read(PATH_CONFIG_DB, *kind, channel, &s);
        }
    const long long after_reads = store_bytes();
    std::printf("%zu schedule kinds, %d schedules\n", kinds.size(), rows);
    print_kib("growth when every schedule is read", after_reads - after_login);

    const weekly_schedule typical = typical_schedule(1);
    for (const RecordKind *kind : kinds)
        for (int channel = 0; channel < kind->slots; ++channel)
            if (store_write(PATH_CONFIG_DB, *kind, channel, &typical))
                bench::fail(std::string("write of ") + kind->table);
    const long long after_writes = store_bytes();
    print_kib("store with every schedule written", after_writes);
    print_kib("growth by the writes", after_writes - after_reads);

    print_kib("one save over a stored schedule (written)",
              save_bytes(motion_effective_schedule_kind, 5, typical_schedule(2)));
    fs::copy_file(saved, db, fs::copy_options::overwrite_existing);
    print_kib("first save of a kind after the login (written)",
              save_bytes(motion_effective_schedule_kind, 5, typical));

    fs::remove_all(root);
    return 0;
}
