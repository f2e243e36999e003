// Times the plate list edit ("/6185") with as many edits as a request body
// holds against the replace ("/6184") storing the same entries, as whole
// nvrcgi processes with an administrator's session, in five interleaved
// rounds.  Every edit of one request shares one transaction of the plate
// database, so the edit may cost at most about twice the replace.  Two kinds
// of edit: each plate moved to another list (old plate = new plate), and
// each plate renamed (its entry goes, another comes; runs rename back and
// forth).
//   bench_plate_lists [runs per round (10)]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_process.h"

using bench::BIN;
using bench::fail;

namespace {

constexpr int ROUNDS = 5;
constexpr size_t BODY_LIMIT = 30719; // what the frame reads of a request body

// A plate as the pages send it: percent-encoded.
std::string plate(const char *prefix, int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%%20%05d", prefix, i);
    return text;
}

std::string body(int count, const std::string &entries)
{
    return "{\"cnt\":" + std::to_string(count) + ",\"plate\":[" + entries + "]}";
}

std::string edit_entry(const std::string &from, const std::string &to)
{
    return "[\"" + from + "\",\"white\",\"" + to + "\"]";
}

struct bodies {
    int count = 0;
    std::string replace, move, rename, rename_back;
};

// The bodies over the same entries, as many as fit an edit's body.
bodies make_bodies()
{
    std::string entries, moves, renames, back;
    int n = 0;
    for (;; ++n) {
        const std::string ab = plate("AB", n), cd = plate("CD", n);
        const std::string comma = n ? "," : "";
        if (moves.size() + comma.size() + edit_entry(ab, ab).size() + 32 > BODY_LIMIT)
            break;
        moves += comma + edit_entry(ab, ab);
        renames += comma + edit_entry(ab, cd);
        back += comma + edit_entry(cd, ab);
        entries += comma + "[\"black\",\"" + ab + "\"]";
    }
    return {n, body(n, entries), body(n, moves), body(n, renames), body(n, back)};
}

double mean_ms(const bench::device &d, const char *path, const std::string &body, const char *expect, int runs)
{
    std::vector<std::string> env = d.request("POST", path);
    env.push_back("CONTENT_LENGTH=" + std::to_string(body.size()));
    double total = 0;
    for (int i = 0; i < runs; i++) {
        const bench::run_result r = bench::run_timed({BIN + "/nvrcgi"}, env, body);
        if (r.head.find(expect) == std::string::npos)
            fail(std::string(path) + " answered without " + expect + ": " + r.head.substr(0, 80));
        total += r.ms;
    }
    return total / runs;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const bench::device d("plate_lists", {"--recorder"});
    const bodies b = make_bodies();

    double replace_ms = 0, move_ms = 0, rename_ms = 0;
    for (int round = 0; round < ROUNDS; round++) {
        replace_ms += mean_ms(d, "/6184", b.replace, "\"count\"", runs) / ROUNDS;
        move_ms += mean_ms(d, "/6185", b.move, "OK", runs) / ROUNDS;
        rename_ms += (mean_ms(d, "/6185", b.rename, "OK", runs) + mean_ms(d, "/6185", b.rename_back, "OK", runs)) /
                     2 / ROUNDS;
    }
    std::printf("%d rounds of %d runs each, %d entries (%zu and %zu body bytes)\n", ROUNDS, runs, b.count,
                b.replace.size(), b.move.size());
    std::printf("/6184 replace         %8.2f ms\n", replace_ms);
    std::printf("/6185 other list      %8.2f ms  (%.2f x /6184)\n", move_ms, move_ms / replace_ms);
    std::printf("/6185 renamed plates  %8.2f ms  (%.2f x /6184)\n", rename_ms, rename_ms / replace_ms);
    return 0;
}
