// Times the camera page's read of a channel's nine arming schedules
// ("/2035": motion's and eight smart events') against the motion page's read
// of one ("/6153"), as whole nvrcgi processes with an administrator's
// session, in five interleaved rounds:
//   1. "/2035" on a fresh store, where none of its nine tables exists, and
//      the bytes it left in the database and its WAL (none: a read never
//      makes a table);
//   2. "/6153" on a store where its table exists;
//   3. "/2035" on a store where all nine tables exist.
// Where tables exist, the channel read holds a typical schedule (two spans
// on each of the 8 days) in each of them, stored through the save endpoints.
//   bench_arming_read [runs per round (40)]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_process.h"

namespace fs = std::filesystem;
using bench::BIN;
using bench::fail;

namespace {

constexpr int ROUNDS = 5;

const char *const ARMING_MEMBERS[] = {
    "schedule_motion",           "schedule_region_entrance", "schedule_region_exit",
    "schedule_advanced_motion",  "schedule_tamper_detection", "schedule_line_crossing",
    "schedule_loitering",        "schedule_human_detection", "schedule_people_counting",
};

// The body form of a schedule with two spans on each of the 8 days.
std::string typical_schedule_json()
{
    std::string days = "[";
    for (int d = 0; d < 8; d++)
        days += std::string(d ? "," : "") + R"([["08:00","12:00",1],["13:00","18:30",1]])";
    return days + "]";
}

void save(const bench::device &d, const char *path, const std::string &body)
{
    if (bench::run({BIN + "/nvrcgi"}, d.request("POST", path), body).find("OK") == std::string::npos)
        fail(std::string(path) + " did not save");
}

// Mean milliseconds of a GET of path with query; the first answer must hold expect.
double mean_ms(const bench::device &d, const char *path, const std::string &query, const char *expect, int runs)
{
    std::vector<std::string> env = d.request("GET", path);
    env.push_back("QUERY_STRING=" + query);
    if (bench::run_timed({BIN + "/nvrcgi"}, env).head.find(expect) == std::string::npos)
        fail(std::string(path) + " answered without " + expect);
    double total = 0;
    for (int i = 0; i < runs; i++)
        total += bench::run_timed({BIN + "/nvrcgi"}, env).ms;
    return total / runs;
}

// The database and its WAL.
long long store_bytes(const std::string &root)
{
    long long total = 0;
    for (const char *suffix : {"", "-wal"}) {
        std::error_code ec;
        auto size = fs::file_size(root + "/mnt/nand/app/kxdb.db" + suffix, ec);
        total += ec ? 0 : static_cast<long long>(size);
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
    const bench::device fresh("arming_read_fresh", {"--recorder"});
    const bench::device stored("arming_read_stored", {"--recorder"});

    const std::string schedule = typical_schedule_json();
    save(stored, "/6152", R"({"camId": 5, "schedule": )" + schedule + "}");
    std::string all = R"({"channel": 5, "start": 0, "end": 8)";
    for (const char *member : ARMING_MEMBERS)
        all += std::string(", \"") + member + "\": " + schedule;
    save(stored, "/2036", all + "}");

    // Interleaved rounds, so that a change of the machine's load falls on
    // all three alike.
    const std::string channel = R"({"channel": 5})";
    const long long before = store_bytes(fresh.root);
    double fresh_ms = 0, motion_ms = 0, stored_ms = 0;
    for (int round = 0; round < ROUNDS; round++) {
        fresh_ms += mean_ms(fresh, "/2035", channel, "schedule_people_counting", runs) / ROUNDS;
        motion_ms += mean_ms(stored, "/6153", "5", "08:00", runs) / ROUNDS;
        stored_ms += mean_ms(stored, "/2035", channel, "08:00", runs) / ROUNDS;
    }
    const long long written = store_bytes(fresh.root) - before;

    std::printf("%d rounds of %d runs each\n", ROUNDS, runs);
    std::printf("/2035 fresh store          %8.2f ms  (%.2f x /6153; %lld bytes written)\n", fresh_ms,
                fresh_ms / motion_ms, written);
    std::printf("/6153 table exists         %8.2f ms\n", motion_ms);
    std::printf("/2035 all nine tables      %8.2f ms  (%.2f x /6153)\n", stored_ms, stored_ms / motion_ms);
    return 0;
}
