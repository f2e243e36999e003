// The clock settings: time zone, daylight saving, NTP, and a manual time
// that the core daemon sets the clock to.
#include "network.h"

#include <cstdio>
#include <ctime>

#include "json_write.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/time_settings.h"
#include "service_body.h"
#include "wire/network.h"

namespace {

// The browser names the NTP interval by a code; the record keeps minutes.
struct sync_interval {
    int32_t code;
    int32_t minutes;
};
constexpr sync_interval SYNC_INTERVALS[] = {
    {0, 60}, {1, 120}, {2, 300}, {3, 600}, {4, 1440}, {5, 2880}, {6, 7200}, {7, 14400}, {8, 43200},
};
// What an unknown code is stored as, and an unknown number of minutes shown as.
constexpr sync_interval DAILY = {4, 1440};

int32_t interval_minutes(int32_t code)
{
    for (const sync_interval &s : SYNC_INTERVALS) {
        if (s.code == code)
            return s.minutes;
    }
    return DAILY.minutes;
}

int32_t interval_code(int32_t minutes)
{
    for (const sync_interval &s : SYNC_INTERVALS) {
        if (s.minutes == minutes)
            return s.code;
    }
    return DAILY.code;
}

// Failover mode 2: the recorder takes its time from the main recorder.
constexpr int32_t FAILOVER_TIME_FROM_MAIN = 2;

void add_number_text(json_object *answer, const char *key, const char *format, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    json_add_text(answer, key, text);
}

} // namespace

void on_time_show(const char *)
{
    time_record rec;
    read_time(PATH_CONFIG_DB, &rec);
    // One reading of the clock, so that every field names the same second.
    // The zone and daylight saving are the system's, as the daemon set them.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char server_time[32];
    std::strftime(server_time, sizeof server_time, "%Y-%m-%d %H:%M:%S", &local);

    json_ptr answer(json_object_new_object());
    json_object *a = answer.get();
    add_number_text(a, "dateYear", "%.4d", local.tm_year + 1900);
    add_number_text(a, "dateMon", "%.2d", local.tm_mon + 1);
    add_number_text(a, "dateDay", "%.2d", local.tm_mday);
    add_number_text(a, "dateHour", "%.2d", local.tm_hour);
    add_number_text(a, "dateMin", "%.2d", local.tm_min);
    add_number_text(a, "dateSec", "%.2d", local.tm_sec);
    json_add_text(a, "serverTime", server_time);
    json_add_int(a, "ntpEnable", rec.ntpEnable);
    json_add_int(a, "dstEnable", rec.dstEnable);
    json_add_text(a, "timeZone", rec.timeZone);
    json_add_text(a, "timeZoneName", rec.timeZoneName);
    json_add_text(a, "ntpServer", rec.ntpServer);
    json_add_int(a, "syncEnable", rec.syncEnable);
    json_add_int(a, "syncInterval", interval_code(rec.syncInterval));
    json_add_int(a, "syncPc", rec.syncPc);
    print_json(1, a);
}

void on_time_change(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    time_record rec{};
    int32_t code = 0;
    const required_int rules[] = {
        {"ntpEnable", 0, 1, &rec.ntpEnable},
        {"dstEnable", 0, 1, &rec.dstEnable},
        {"syncEnable", INT32_MIN, INT32_MAX, &rec.syncEnable},
        {"syncInterval", INT32_MIN, INT32_MAX, &code},
        {"syncPc", INT32_MIN, INT32_MAX, &rec.syncPc},
    };
    if (!take_required(body.get(), rules) || !has_members(body.get(), {"timeZone", "timeZoneName"}))
        return;
    // The daemon hands the server name and the manual time to the system's
    // clock tools: only a host name and a real time in the one shape pass.
    const char *ntp_server = json_text(json_member(body.get(), "ntpServer"));
    const char *manual_time = json_text(json_member(body.get(), "manualTime"));
    const bool set_manually =
        rec.ntpEnable == 0 && json_int_or_zero(body.get(), "failoverMode") != FAILOVER_TIME_FROM_MAIN;
    if (!host_text(ntp_server) || (set_manually && !manual_time_text(manual_time)))
        return;
    rec.syncInterval = interval_minutes(code);
    take_text(body.get(), "timeZone", rec.timeZone);
    take_text(body.get(), "timeZoneName", rec.timeZoneName);
    copy_text(rec.ntpServer, ntp_server);
    write_time(PATH_CONFIG_DB, &rec);

    clock_msg clock{};
    if (set_manually)
        std::snprintf(clock.manual_time, sizeof clock.manual_time, "\"%s\"", manual_time);
    cgi_output(0, "OK");
    // The daemon's reply comes on the messaging thread; 1711 (the clock was
    // taken) goes from here, after the wait, so that the send path is never
    // entered from inside a reply callback.
    if (daemon_ask(network_reply, MSG_CLOCK_SET, clock) != 0)
        daemon_notify(network_reply, MSG_CLOCK_APPLIED, nullptr, 0);
    else
        cgi_error(1);
    op_log_simple(network_reply, OP_TIME_SET, OP_LOG_PARAM_NONE, 0);
}
