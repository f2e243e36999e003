// Times the CSV export of the log ("/1003") of many entries against cat of
// the daemon's file it reads, both drained through a pipe, and compares the
// export's peak memory with that of a 100-entry export: the rows are
// streamed, so memory must not grow with the log.  coresim (script mode)
// names the file; it is put back before every run, as the export removes it.
//   bench_log_export [entries (50000)] [rounds (5)]
#include <algorithm>
#include <cstring>
#include <memory>

#include "bench_process.h"
#include "text.h"
#include "wire/accounts.h"

using namespace bench;
namespace fs = std::filesystem;

namespace {

const char EXPORT_BODY[] = R"({"language":"en-US","mainType":4,"subTypeArr":[10],)"
                           R"("startTime":"2000-01-01T00:00:00","endTime":"2037-12-31T23:59:59","curPageNum":1})";

// A daemon file of n entries such as a busy recorder logs: logins, camera
// changes with a detail text, a few addresses and users.
void write_log_file(const std::string &path, int n)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        fail("cannot write " + path);
    std::fwrite(&n, sizeof n, 1, f);
    auto e = std::make_unique<log_export_entry>();
    for (int i = 0; i < n; ++i) {
        *e = {};
        e->record.main_type = 4;
        e->record.sub_type = i % 3 ? 201 : 212;
        e->record.time = 1700000000 + i;
        e->record.param_type = i % 3 ? 900 : 903;
        e->record.remote = 1;
        e->record.channel = i % 3 ? 0 : i % 64 + 1;
        copy_text(e->record.client_addr, i % 2 ? "::ffff:192.168.1.23" : "fe80::1c2d:3e4f:5a6b:7c8d%eth0");
        copy_text(e->record.user_name, i % 5 ? "admin" : "operator, night shift");
        copy_text(e->detail, i % 3 ? "" : "Channel 12: ONVIF 192.168.1.64:80 over TCP, \"main\" stream 4096 kbit/s");
        std::fwrite(e.get(), sizeof *e, 1, f);
    }
    std::fclose(f);
}

std::string hex(const void *bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<const unsigned char *>(bytes)[i];
        h += digits[b >> 4];
        h += digits[b & 15];
    }
    return h;
}

std::string script_file(const std::string &dir)
{
    log_export_reply reply{};
    copy_text(reply.path, "/tmp/log/export.dat");
    const std::string path = dir + "/script.json";
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        fail("cannot write the script");
    std::fprintf(f, R"({"3494": {"replies": [{"hex": "%s"}]}})", hex(&reply, sizeof reply).c_str());
    std::fclose(f);
    return path;
}

struct best {
    double ms = 1e300;
    long peak_kib = 0;
    void add(const run_result &r)
    {
        ms = std::min(ms, r.ms);
        peak_kib = std::max(peak_kib, r.peak_kib);
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int entries = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    char dir[] = "/tmp/nvr-bench-script-XXXXXX";
    if (!mkdtemp(dir))
        fail("mkdtemp");
    device dev("log-export", {"--script", script_file(dir)});
    fs::create_directories(dev.root + "/tmp/log");
    const std::string big = dev.root + "/tmp/big.dat", small = dev.root + "/tmp/small.dat";
    const std::string daemon_file = dev.root + "/tmp/log/export.dat";
    write_log_file(big, entries);
    write_log_file(small, 100);

    std::vector<std::string> env = dev.request("POST", "/1003");
    env.push_back("CONTENT_LENGTH=" + std::to_string(std::strlen(EXPORT_BODY)));
    auto export_of = [&](const std::string &file) {
        fs::copy_file(file, daemon_file, fs::copy_options::overwrite_existing);
        const run_result r = run_timed({BIN + "/nvrcgi"}, env, EXPORT_BODY);
        if (r.head.find("\r\nNumber,Time,") == std::string::npos || fs::exists(daemon_file))
            fail("the export answered: " + r.head.substr(0, 300));
        return r;
    };

    best cat, big_export, small_export;
    size_t csv_bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        cat.add(run_timed({"/bin/cat", big}, {}));
        const run_result r = export_of(big);
        csv_bytes = r.out_bytes;
        big_export.add(r);
        small_export.add(export_of(small));
    }
    std::printf("%d entries, daemon file %.1f MB, CSV %.1f MB; best of %d rounds\n", entries,
                static_cast<double>(fs::file_size(big)) / 1e6, static_cast<double>(csv_bytes) / 1e6, rounds);
    std::printf("cat of the daemon file   %8.1f ms  peak %6ld KiB\n", cat.ms, cat.peak_kib);
    std::printf("export of %6d entries  %8.1f ms  peak %6ld KiB\n", entries, big_export.ms, big_export.peak_kib);
    std::printf("export of    100 entries  %8.1f ms  peak %6ld KiB\n", small_export.ms, small_export.peak_kib);
    std::printf("time: export / cat %.2f (goal at most 3); memory: %d entries / 100 entries %.2f\n",
                big_export.ms / cat.ms, entries, static_cast<double>(big_export.peak_kib) / small_export.peak_kib);
    fs::remove_all(dir);
    return 0;
}
