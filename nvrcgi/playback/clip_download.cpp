// Clip download: one channel's recording between two times, as an AVI file
// streamed to the client while the daemon sends the clip (docs/clips.md).
// The daemon marks a download in progress with "/var/run/pbdownload".
#include "playback.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "access.h"
#include "clip_writer.h"
#include "headers.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "kxavi.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "wire/playback.h"
#include "text.h"

namespace {

using std::chrono::milliseconds;

enum : int64_t { OP_PLAYBACK = 209 };
constexpr int32_t LAST_SESSION = 63;
constexpr milliseconds END_POLL{40};
constexpr int FILE_NAME_SIZE = 128;

// Set on the receive thread: the daemon ended or broke off the clip, or a
// clip reply came with no download to take it.
std::atomic<bool> clip_ended{false};
// Whether a download takes clip chunks.
std::atomic<bool> clip_open{false};

// The marker is tested, never followed or read.
bool download_running()
{
    struct stat st;
    return lstat(device_path(PATH_CLIP_DOWNLOAD_MARKER).c_str(), &st) == 0;
}

struct clip_time {
    std::tm local;      // as mktime left it
    std::time_t when;
};

bool parse_clip_time(json_object *value, clip_time *t)
{
    t->local = {};
    if (!value || !strptime(json_text(value), "%Y-%m-%dT%H:%M:%SZ", &t->local))
        return false;
    t->local.tm_isdst = -1; // daylight saving as the C library decides
    t->when = std::mktime(&t->local);
    return true;
}

void message_time(const clip_time &t, char (&out)[TIME_TEXT_WIDTH])
{
    const std::tm &tm = t.local;
    std::snprintf(out, sizeof out, "%d-%d-%d %d:%d:%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
}

// year_month_day_hour_minute_second_epochseconds
std::string file_name_time(const clip_time &t)
{
    char text[96];
    const std::tm &tm = t.local;
    std::snprintf(text, sizeof text, "%d_%d_%d_%d_%d_%d_%lld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(t.when));
    return text;
}

// "<1 << channel>DDD<start>-<end>_<channel>.avi", cut at 127 characters.
void file_name(int32_t channel, const clip_time &start, const clip_time &end, char (&out)[FILE_NAME_SIZE])
{
    copy_text(out, std::to_string(1ull << channel) + "DDD" + file_name_time(start) + "-" + file_name_time(end) + "_" +
                       std::to_string(channel) + ".avi");
}

// Sends the clip request on a connection that stays open while the clip
// arrives, and waits until the clip ends or the writer does.
void receive_clip(kx_avi *avi, const clip_request &request)
{
    clip_ended = false;
    clip_writer_start(avi);
    clip_open = true;
    cgi_send_msg(playback_reply, MSG_CLIP, sizeof request, &request, 1);
    while (!clip_ended && clip_writer_running())
        std::this_thread::sleep_for(scaled_pause(END_POLL));
    // No chunk arrives after this, so the writer's state can go.
    cgi_msg_done();
    clip_open = false;
    clip_writer_stop();
}

} // namespace

void on_clip_download(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    int32_t channel = 0;
    const int32_t session = json_int_or_zero(body.get(), "sessionId");
    clip_time start, end;
    if (!json_member_int(body.get(), "id", &channel) || channel < 0 || channel >= device_channel_count() ||
        session < 0 || session > LAST_SESSION || !parse_clip_time(json_member(body.get(), "startTime"), &start) ||
        !parse_clip_time(json_member(body.get(), "endTime"), &end))
        return;
    if (require_play_back(channel))
        return;
    if (download_running()) {
        cgi_output(0, "BUSY NOW");
        return;
    }
    clip_request request{};
    request.channel = channel;
    request.stream_type = json_int_or_zero(body.get(), "streamType");
    message_time(start, request.start_time);
    message_time(end, request.end_time);
    char name[FILE_NAME_SIZE];
    file_name(channel, start, end, name);

    op_log_simple(playback_reply, OP_PLAYBACK, OP_LOG_PARAM_NONE, channel + 1);
    // A client that goes away fails the next write, which ends the download
    // and so tells the daemon, instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    FILE *out = response();
    print_download_headers(name);
    // Recording comes first: the download runs at the lowest priority.
    setpriority(PRIO_PROCESS, 0, 19);
    kx_avi *avi = kx_avi_open_fp(out);
    if (!avi) {
        std::fflush(out);
        return;
    }
    receive_clip(avi, request);
    kx_avi_close_fp(avi);
}

void on_clip_download_state(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "isOK", download_running() ? 0 : 1);
    print_json(0, answer.get());
}

// The client gave up its download: the marker goes and the daemon is told.
void on_clip_download_cancel(const char *)
{
    unlink(device_path(PATH_CLIP_DOWNLOAD_MARKER).c_str());
    daemon_notify(playback_reply, MSG_CLIP_CANCEL, nullptr, 0);
    cgi_output(0, "OK");
}

// Reply 6173: one chunk of the clip, or its end.  A reply the daemon could
// not have meant (shorter than its head, a chunk longer than it carries, a
// negative length that is no end) is dropped and the clip goes on.
void print_clip_data(int, const void *payload, uint32_t length)
{
    if (length < sizeof(clip_chunk_head))
        return;
    const clip_chunk_head head = reply_item<clip_chunk_head>(payload, 0);
    if (!clip_open || head.length == CLIP_END) {
        clip_ended = true;
        return;
    }
    if (head.length == CLIP_ABORTED) {
        clip_writer_abort();
        clip_ended = true;
        return;
    }
    if (head.length < 0 || static_cast<uint32_t>(head.length) > length - sizeof head)
        return;
    const auto *chunk = static_cast<const uint8_t *>(payload) + sizeof head;
    clip_writer_add(head, {chunk, static_cast<size_t>(head.length)});
}
