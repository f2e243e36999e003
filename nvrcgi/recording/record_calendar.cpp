// The record calendar of the camera module: which days of a month hold
// recordings of one channel.
#include "recording.h"

#include <cstring>
#include <ctime>

#include "access.h"
#include "cameras/cameras.h"
#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "wire/recording.h"

namespace {

// The year and month of a local "%Y-%m-%d %H:%M:%S" time, day overflow
// carried into the month as the C library does.  false when it does not parse.
bool local_year_month(const char *text, int32_t *year, int32_t *month)
{
    std::tm tm{};
    if (!strptime(text, "%Y-%m-%d %H:%M:%S", &tm))
        return false;
    tm.tm_isdst = -1;
    if (std::mktime(&tm) == static_cast<std::time_t>(-1))
        return false;
    *year = tm.tm_year + 1900;
    *month = tm.tm_mon + 1;
    return true;
}

} // namespace

// The channel and the time are checked before anything is built: a channel
// outside 0 to 63 has no place in the request's channel text.
void on_record_calendar(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    json_object *time = nullptr;
    int32_t channel = 0, stream = 0;
    if (!json_object_object_get_ex(body.get(), "time", &time) || !json_member_int(body.get(), "chnid", &channel) ||
        !json_member_int(body.get(), "streamType", &stream) || channel < 0 || channel >= MAX_CHANNELS)
        return;
    if (require_play_back(channel))
        return;
    calendar_request request{};
    if (!local_year_month(json_text(time), &request.year, &request.month))
        return;
    request.sub_stream = stream == 1 ? 1 : 0;
    std::memset(request.channel_mask, '0', sizeof request.channel_mask);
    request.channel_mask[channel] = '1';
    cgi_send_msg(cameras_reply, MSG_RECORD_CALENDAR, sizeof request, &request, 0);
    cgi_msg_done();
    if (reply_received == 0)
        cgi_error(1);
}

void print_record_calendar(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return;
    calendar_reply r;
    std::memcpy(&r, payload, sizeof r);
    json_ptr days(json_object_new_array());
    for (int32_t flag : r.days)
        json_object_array_add(days.get(), json_object_new_int(flag != 0 ? 1 : 0));
    print_json(1, days.get());
    reply_received = 1;
}
