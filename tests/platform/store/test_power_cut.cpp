// A save cut short at any point, as the recorder losing power does to the
// process: the store stays whole and holds the old or the new record, never
// a mix, and never less than what a finished save stored.
#include "records/schedule.h"
#include "store_test.h"

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

inline constexpr RecordKind cut_schedule_kind{"cut_schedule", &weekly_schedule_layout, "id", 4};

constexpr int SAVES = 1000;
constexpr int CHANNEL = 2;

// Version 0 is the factory schedule; every later one sets two spans of each
// day and the whole-day words, all carrying the version.
weekly_schedule version_of(int32_t version)
{
    weekly_schedule s{};
    if (version == 0)
        return s;
    const std::string text = std::to_string(version);
    for (schedule_day &day : s.days) {
        for (int span = 0; span < 2; ++span) {
            copy_text(day.spans[span].start_time, text);
            copy_text(day.spans[span].end_time, text);
            day.spans[span].action_type = version;
        }
        day.wholeday_enable = version;
        day.wholeday_action_type = version;
    }
    return s;
}

// Saves versions from first on, each one a request's worth of work (open,
// save, close with its checkpoint), and reports each finished one on ack.
[[noreturn]] void run_saver(int32_t first, int ack)
{
    for (int32_t version = first;; ++version) {
        const weekly_schedule s = version_of(version);
        if (store_write(PATH_CONFIG_DB, cut_schedule_kind, CHANNEL, &s))
            _exit(1);
        store_close_all();
        if (write(ack, &version, sizeof version) != sizeof version)
            _exit(1);
    }
}

std::string integrity(const std::string &file)
{
    sqlite3 *db = nullptr;
    std::string result = "(cannot open)";
    sqlite3_stmt *check = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
        result = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    sqlite3_close(db);
    return result;
}

// The store's folder on tmpfs for the life of the object.  A killed process
// leaves its writes in the page cache, so syncing them to a disk adds
// nothing to what the test shows, only seconds to its thousands of syncs.
class StoreInMemory {
public:
    explicit StoreInMemory(const std::string &folder) : folder_(folder)
    {
        char shm[] = "/dev/shm/nvr-power-cut-XXXXXX";
        if (!mkdtemp(shm))
            return;
        memory_ = shm;
        store_close_all();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        std::filesystem::create_directories(std::filesystem::path(folder_).parent_path(), ec);
        std::filesystem::create_directory_symlink(memory_, folder_, ec);
        linked_ = !ec;
    }
    ~StoreInMemory()
    {
        std::error_code ec;
        std::filesystem::remove(folder_, ec);
        std::filesystem::remove_all(memory_, ec);
    }
    StoreInMemory(const StoreInMemory &) = delete;
    StoreInMemory &operator=(const StoreInMemory &) = delete;
    bool ready() const { return linked_; }

private:
    std::string folder_, memory_;
    bool linked_ = false;
};

} // namespace

TEST_F(StoreTest, SavesKilledAtRandomPointsLeaveTheOldOrTheNewRecord)
{
    const StoreInMemory memory(root().at("/mnt/nand/app"));
    ASSERT_TRUE(memory.ready());
    std::mt19937 random(20240611);
    int32_t done = 0; // the last version a saver reported finished
    int rounds = 0;
    while (done < SAVES) {
        ++rounds;
        int ack[2];
        ASSERT_EQ(pipe(ack), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ack[0]);
            run_saver(done + 1, ack[1]);
        }
        close(ack[1]);
        // Let it finish a few saves, then cut it off somewhere in the next.
        for (int wait_for = static_cast<int>(random() % 4); wait_for > 0; --wait_for) {
            int32_t version;
            ASSERT_EQ(read(ack[0], &version, sizeof version), static_cast<ssize_t>(sizeof version));
            done = version;
        }
        usleep(random() % 3000);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver failed on its own, status " << status;
        for (int32_t version; read(ack[0], &version, sizeof version) == sizeof version;)
            done = version;
        close(ack[0]);

        ASSERT_EQ(integrity(root().at(PATH_CONFIG_DB)), "ok") << "round " << rounds;
        weekly_schedule stored;
        ASSERT_EQ(store_read(PATH_CONFIG_DB, cut_schedule_kind, CHANNEL, &stored), 0);
        store_close_all();
        // The save under way when the cut came may or may not have committed.
        const int32_t version = stored.days[0].wholeday_enable;
        ASSERT_TRUE(version == done || version == done + 1)
            << "round " << rounds << ": " << version << " after " << done;
        const weekly_schedule want = version_of(version);
        ASSERT_EQ(std::memcmp(&stored, &want, sizeof want), 0) << "round " << rounds << ": a mixed record";
        done = version;
    }
    RecordProperty("rounds", rounds);
}
