// Times the snapshot page storing one schedule on 64 channels ("/6175")
// against the record page storing one schedule on the same 64 channels
// ("/6041"), as whole nvrcgi processes with an administrator's session, in
// five interleaved rounds.  Each run stores a schedule that differs from
// the one before, so every run writes all 64 rows.
//   bench_snapshot_schedules [runs per round (20)]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_process.h"

using bench::BIN;
using bench::fail;

namespace {

constexpr int ROUNDS = 5;
constexpr int CHANNELS = 64;

std::string channel_list()
{
    std::string list = R"("cnt": 64, "chnid": [)";
    for (int c = 0; c < CHANNELS; c++)
        list += (c ? "," : "") + std::to_string(c);
    return list + "]";
}

// Two spans on each of the 8 days, the first ending at minute `minute`.
std::string snapshot_body(int minute)
{
    std::string days = "[";
    for (int d = 0; d < 8; d++)
        days += std::string(d ? "," : "") + R"([["08:00","12:)" + std::to_string(10 + minute % 50) +
                R"(",1],["13:00","18:30",1]])";
    return R"({"schedule": )" + days + "], " + channel_list() + "}";
}

// The same spans in the record page's form.
std::string record_body(int minute)
{
    std::string days = "[";
    for (int d = 0; d < 8; d++)
        days += std::string(d ? "," : "") + R"({"wholedayEnable": 0, "plans": [["08:00","12:)" +
                std::to_string(10 + minute % 50) + R"(",1],["13:00","18:30",1]]})";
    return R"({"recordplanmode": 1, "schedule": )" + days + "], " + channel_list() + "}";
}

template <class Body>
double mean_ms(const bench::device &d, const char *path, Body body, int runs, int *serial)
{
    double total = 0;
    for (int i = 0; i < runs; i++) {
        const std::string input = body((*serial)++);
        std::vector<std::string> env = d.request("POST", path);
        env.push_back("CONTENT_LENGTH=" + std::to_string(input.size()));
        const bench::run_result r = bench::run_timed({BIN + "/nvrcgi"}, env, input);
        if (r.head.find("OK") == std::string::npos)
            fail(std::string(path) + " did not answer OK");
        total += r.ms;
    }
    return total / runs;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const bench::device d("snapshot_schedules", {"--recorder"});
    int serial = 0;
    double snapshot_ms = 0, record_ms = 0;
    for (int round = 0; round < ROUNDS; round++) {
        snapshot_ms += mean_ms(d, "/6175", snapshot_body, runs, &serial) / ROUNDS;
        record_ms += mean_ms(d, "/6041", record_body, runs, &serial) / ROUNDS;
    }
    std::printf("%d rounds of %d runs each, 64 channels\n", ROUNDS, runs);
    std::printf("/6175 snapshot schedules  %8.2f ms  (%.2f x /6041)\n", snapshot_ms, snapshot_ms / record_ms);
    std::printf("/6041 record schedules    %8.2f ms\n", record_ms);
    return 0;
}
