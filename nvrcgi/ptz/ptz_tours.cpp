// Tours and patterns: storing a tour of a channel, sending one to the
// camera, deleting one, starting and stopping one, and the pattern
// commands.  The pages number tours 1 to 8; a number outside them, or a
// tour of more points than it can hold or than the request carries, is
// refused before anything is stored or sent.
#include "ptz.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "json_read.h"
#include "json_util.h"
#include "output.h"
#include "paths.h"
#include "records/ptz.h"
#include "store.h"
#include "wire/ptz.h"

namespace {

struct tour_request {
    json_ptr body;
    int32_t channel; // "chn", unchecked
    int32_t tour;    // "tourid", 1 to PTZ_TOURS
};

// False for a body that is not JSON or names no tour.
bool read_tour_request(const char *arg, tour_request *r)
{
    r->body.reset(json_parse_or_null(arg));
    r->channel = json_int_or_zero(r->body.get(), "chn");
    r->tour = json_int_or_zero(r->body.get(), "tourid");
    return r->body && r->tour >= 1 && r->tour <= PTZ_TOURS;
}

// The first "rowsize" elements of the body's "path", each {preset, speed,
// time} (time is the dwell), into points; their number, or -1 when
// rowsize is outside 0 to PTZ_TOUR_POINTS or path holds fewer elements.
int read_path(json_object *body, std::span<ptz_tour_point, PTZ_TOUR_POINTS> points)
{
    const int32_t rows = json_int_or_zero(body, "rowsize");
    json_object *path = json_member(body, "path");
    if (rows < 0 || rows > PTZ_TOUR_POINTS || static_cast<size_t>(rows) > json_count(path))
        return -1;
    for (int p = 0; p < rows; ++p) {
        json_object *point = json_at(path, static_cast<size_t>(p));
        points[static_cast<size_t>(p)] = {json_int_or_zero(point, "preset"), json_int_or_zero(point, "time"),
                                          json_int_or_zero(point, "speed")};
    }
    return rows;
}

ptz_tour_command tour_command(const tour_request &r)
{
    ptz_tour_command command{};
    command.channel = r.channel;
    command.tour = r.tour;
    command.fisheye_type = json_int_or_zero(r.body.get(), "fisheyeType");
    command.stream_id = json_int_or_zero(r.body.get(), "streamId");
    return command;
}

// Starting and stopping: the command goes to the daemon as the page sent it.
void send_tour_command(const char *arg, int32_t msg_id)
{
    tour_request r;
    if (!read_tour_request(arg, &r))
        return;
    daemon_notify(ptz_reply, msg_id, tour_command(r));
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_CONTROL, r.channel);
}

} // namespace

// Points past the request's keep their stored values; the daemon hears of
// the points sent, the other slots 0.
void on_ptz_tour_save(const char *arg)
{
    tour_request r;
    ptz_tour_notice notice{};
    if (!read_tour_request(arg, &r) || !ptz_channel_stored(r.channel))
        return;
    const int rows = read_path(r.body.get(), notice.points);
    if (rows < 0)
        return;
    store_change(PATH_CONFIG_DB, [&] {
        ptz_tour_store tours;
        read_ptz_tour(PATH_CONFIG_DB, r.channel, &tours);
        std::copy_n(notice.points, rows, tours.tours[r.tour - 1].points);
        return write_ptz_tour(PATH_CONFIG_DB, r.channel, &tours);
    });
    notice.channel = r.channel;
    notice.tour = r.tour;
    notice.point_count = rows;
    daemon_notify(ptz_reply, MSG_PTZ_TOUR_STORED, notice);
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_SETTINGS, r.channel);
}

// The tour goes to the camera itself; nothing is stored.
void on_ptz_tour_upload(const char *arg)
{
    tour_request r;
    ptz_tour_point points[PTZ_TOUR_POINTS];
    if (!read_tour_request(arg, &r))
        return;
    const int rows = read_path(r.body.get(), points);
    if (rows < 0)
        return;
    ptz_tour_upload upload{};
    upload.channel = r.channel;
    upload.stream_id = json_int_or_zero(r.body.get(), "streamId");
    upload.tour_index = r.tour - 1;
    ptz_tour &tour = upload.tours[r.tour - 1];
    for (int p = 0; p < rows; ++p) {
        tour.preset_ids[p] = points[p].preset_id;
        tour.dwell_times[p] = points[p].dwell_time;
        tour.speeds[p] = points[p].speed;
    }
    daemon_notify(ptz_reply, MSG_PTZ_TOUR_UPLOAD, upload);
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_SETTINGS, r.channel);
}

// Every point of the tour becomes empty; dwell times and speeds stay.
void on_ptz_tour_delete(const char *arg)
{
    tour_request r;
    if (!read_tour_request(arg, &r) || !ptz_channel_stored(r.channel))
        return;
    store_change(PATH_CONFIG_DB, [&] {
        ptz_tour_store tours;
        read_ptz_tour(PATH_CONFIG_DB, r.channel, &tours);
        for (ptz_tour_point &point : tours.tours[r.tour - 1].points)
            point.preset_id = 0;
        return write_ptz_tour(PATH_CONFIG_DB, r.channel, &tours);
    });
    daemon_notify(ptz_reply, MSG_PTZ_TOUR_DELETED, tour_command(r));
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_SETTINGS, r.channel);
}

void on_ptz_tour_start(const char *arg)
{
    send_tour_command(arg, MSG_PTZ_TOUR_START);
}

void on_ptz_tour_stop(const char *arg)
{
    send_tour_command(arg, MSG_PTZ_TOUR_STOP);
}

// "tourid" is the camera's pattern number here and passes through.
void on_ptz_pattern(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    const int32_t action = json_int_or_zero(body.get(), "action");
    ptz_control_block block{};
    block.channel = json_int_or_zero(body.get(), "chn");
    block.action = action >= 0 && action < static_cast<int32_t>(std::size(PTZ_PATTERN_CODES))
                       ? PTZ_PATTERN_CODES[action]
                       : 0;
    block.preset_id = json_int_or_zero(body.get(), "tourid");
    daemon_notify(ptz_reply, MSG_PTZ_PATTERN, block);
    cgi_output(0, "OK");
    ptz_log(PARAM_PTZ_SETTINGS, block.channel);
}
