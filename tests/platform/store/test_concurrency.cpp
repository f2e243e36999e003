#include "store_test.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int WRITERS = 16;
constexpr int EACH = 4;

std::string user_name(int writer, int i)
{
    return "w" + std::to_string(writer) + "u" + std::to_string(i);
}

std::string param_key(int writer, int i)
{
    return "w" + std::to_string(writer) + "p" + std::to_string(i);
}

// One CGI-like writer; its exit status is the number of calls that failed.
int run_writer(int writer)
{
    int failed = 0;
    for (int i = 0; i < EACH; ++i) {
        user_record u{};
        u.enable = 1;
        copy_text(u.name, user_name(writer, i));
        failed += add_user(PATH_CONFIG_DB, &u) < 0;
        failed += set_param_int(PATH_CONFIG_DB, param_key(writer, i), writer * 100 + i) != 0;
    }
    probe_record r{};
    r.id = writer;
    r.level = 1000 + writer;
    failed += write_probe(PATH_CONFIG_DB, &r) != 0;
    return failed;
}

// Runs body(0) to body(count - 1) in processes of their own, all at once;
// each exits with body's result, the number of its calls that failed.
template <class Body>
void run_processes(int count, Body body)
{
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(body(i));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process status " << status;
    }
}

} // namespace

TEST_F(StoreTest, ConcurrentWritersLoseNothing)
{
    static_assert(WRITERS <= PROBE_SLOTS && WRITERS * EACH <= MAX_USER_COUNT);
    // Writers on a fresh file race to create it; writers forked from a process
    // that has the store open must not use its connection.
    for (bool opened_first : {false, true}) {
        SCOPED_TRACE(opened_first ? "store opened before fork" : "fresh store");
        fresh_store();
        if (opened_first) {
            ASSERT_EQ(read_user_count(PATH_CONFIG_DB), 0);
        }

        run_processes(WRITERS, run_writer);

        EXPECT_EQ(read_user_count(PATH_CONFIG_DB), WRITERS * EACH);
        for (int w = 0; w < WRITERS; ++w) {
            for (int i = 0; i < EACH; ++i) {
                user_record u;
                EXPECT_EQ(read_user_by_name(PATH_CONFIG_DB, user_name(w, i), &u), 0) << user_name(w, i);
                EXPECT_EQ(get_param_int(PATH_CONFIG_DB, param_key(w, i), -1), w * 100 + i) << param_key(w, i);
            }
            probe_record r;
            ASSERT_EQ(read_probe(PATH_CONFIG_DB, w, &r), 0);
            EXPECT_EQ(r.level, 1000 + w);
        }
    }
}

namespace {

constexpr int CHANGES = 200;

// One process's share: CHANGES read-change-writes of its own field of probe
// record 1, each one change of the store.  Its exit status is the number
// that failed.
int run_changer(bool level)
{
    int failed = 0;
    for (int i = 0; i < CHANGES; ++i)
        failed += store_change(PATH_CONFIG_DB, [&] {
            probe_record r;
            if (read_probe(PATH_CONFIG_DB, 1, &r))
                return -1;
            ++(level ? r.level : r.counts[0]);
            return write_probe(PATH_CONFIG_DB, &r);
        }) != 0;
    return failed;
}

} // namespace

TEST_F(StoreTest, ReadChangeWritesLoseNoUpdate)
{
    run_processes(2, [](int process) { return run_changer(process == 0); });
    probe_record r;
    ASSERT_EQ(read_probe(PATH_CONFIG_DB, 1, &r), 0);
    EXPECT_EQ(r.level, CHANGES);
    EXPECT_EQ(r.counts[0], CHANGES);
}

namespace {

constexpr int READERS = 4;
constexpr int READS = 150;

// One CGI-like reader: READS reads of probe record 1, each in a process's
// own fresh connection, as requests make them.  Its exit status is the
// number of reads that failed, saw a change half made, or went back in time.
int run_reader()
{
    int bad = 0;
    int32_t last = 0;
    for (int i = 0; i < READS; ++i) {
        probe_record r;
        if (read_probe(PATH_CONFIG_DB, 1, &r) || r.level != r.counts[0] || r.level < last)
            ++bad;
        last = r.level;
        store_close_all();
    }
    return bad;
}

} // namespace

// Reads leave the WAL's shared index untouched (opened read-only), so they
// take the index of a writer that has it open, or build their own from the
// WAL: either way every read sees whole changes, in order, while a writer
// changes a record beside them.
TEST_F(StoreTest, ReadersBesideAWriterSeeEveryChangeWhole)
{
    probe_record first{};
    first.id = 1;
    ASSERT_EQ(write_probe(PATH_CONFIG_DB, &first), 0); // the WAL and its index exist
    store_close_all();
    run_processes(READERS + 1, [](int process) {
        if (process > 0)
            return run_reader();
        int failed = 0;
        for (int i = 0; i < CHANGES; ++i) {
            failed += store_change(PATH_CONFIG_DB, [] {
                probe_record r;
                if (read_probe(PATH_CONFIG_DB, 1, &r))
                    return -1;
                ++r.level;
                ++r.counts[0];
                return write_probe(PATH_CONFIG_DB, &r);
            }) != 0;
            store_close_all(); // one change per request, as the web server runs them
        }
        return failed;
    });
    probe_record r;
    ASSERT_EQ(read_probe(PATH_CONFIG_DB, 1, &r), 0);
    EXPECT_EQ(r.level, CHANGES);
}
