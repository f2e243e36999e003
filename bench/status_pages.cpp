// Times the alarm state page ("/8003") of a recorder with 64 channels in use
// against the storage totals ("/8008"), the same round trip to the daemon
// without any store read: what "/8003" adds is naming 64 channels, 16 alarm
// inputs, 4 outputs and 128 camera terminals from the store.  Requests are
// interleaved; coresim (script mode) answers both at once.
//   bench_status_pages [runs (100)]
#include <algorithm>
#include <cstring>

#include "bench_process.h"
#include "params.h"
#include "paths.h"
#include "records/alarm_chnin_name.h"
#include "records/camera.h"
#include "records/osd.h"
#include "store.h"
#include "text.h"

using namespace bench;
namespace fs = std::filesystem;

namespace {

// Every channel in use, named, with an address, and its camera terminals named.
void fill_store()
{
    set_param_int(PATH_CONFIG_DB, "max_cameras", 64);
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        camera_record camera;
        read_camera(PATH_CONFIG_DB, c, &camera);
        camera.enable = 1;
        std::snprintf(camera.ipAddr, sizeof camera.ipAddr, "192.168.1.%d", 100 + c);
        write_camera(PATH_CONFIG_DB, &camera);
        osd_record osd;
        read_osd(PATH_CONFIG_DB, c, &osd);
        std::snprintf(osd.camName, sizeof osd.camName, "Entrance %d", c + 1);
        write_osd(PATH_CONFIG_DB, &osd);
        for (int k = 0; k < CAMERA_ALARM_INDEXES; ++k) {
            alarm_chnin_name name{c, k, {}};
            std::snprintf(name.alarmName, sizeof name.alarmName, "Door %d.%d", c + 1, k + 1);
            write_alarm_chnIn_event_name(PATH_CONFIG_DB, &name);
        }
    }
    store_close_all();
}

std::string script_file(const std::string &root)
{
    // 664 bytes of alarm state (every video loss bit set) and 12 of totals.
    std::string state = std::string(16, 'f') + std::string(2 * 664 - 16, '0');
    const std::string path = root + "/script.json";
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        fail("cannot write the script");
    std::fprintf(f, R"({"3305": {"replies": [{"hex": "%s"}]}, "3306": {"replies": [{"hex": "%s"}]}})", state.c_str(),
                 "e8030000f401000000020000");
    std::fclose(f);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100;
    char dir[] = "/tmp/nvr-bench-script-XXXXXX";
    if (!mkdtemp(dir))
        fail("mkdtemp");
    device dev("status-pages", {"--script", script_file(dir)});
    setenv("NVR_ROOT", dev.root.c_str(), 1);
    fill_store();

    struct page {
        const char *path;
        const char *expect;
        double total_ms = 0;
        long peak_kib = 0;
    } pages[] = {{"/8008", "\"total\":1000"}, {"/8003", "\"name\":\"Entrance 64\""}};
    for (page &p : pages) {
        const run_result first = run_timed({BIN + "/nvrcgi"}, dev.request("GET", p.path));
        if (first.head.find(p.expect) == std::string::npos)
            fail(std::string(p.path) + " answered: " + first.head.substr(0, 300));
    }
    for (int i = 0; i < runs; ++i) {
        for (page &p : pages) {
            const run_result r = run_timed({BIN + "/nvrcgi"}, dev.request("GET", p.path));
            p.total_ms += r.ms;
            p.peak_kib = std::max(p.peak_kib, r.peak_kib);
        }
    }
    std::printf("%d runs each, interleaved\n", runs);
    for (const page &p : pages)
        std::printf("%s  %7.2f ms per request  peak %5ld KiB\n", p.path, p.total_ms / runs, p.peak_kib);
    std::printf("/8003 / /8008: %.2f (goal at most 1.3)\n", pages[1].total_ms / pages[0].total_ms);
    fs::remove_all(dir);
    return 0;
}
