// What the camera alarm pages share: reading and serving a save request
// and asking the daemon for a camera's live alarm state.
#include "alarms.h"

#include "json_read.h"
#include "json_util.h"
#include "output.h"
#include "paths.h"
#include "records/channels.h"
#include "schedule_json.h"
#include "store.h"
#include "wire/alarms.h"

// Fills *r from the body and accepts it only when the channel is below MAX_CHANNELS, the index and
// count lie from 0 to CAMERA_ALARM_SLOTS, and each of the first count elements of "alarm" is an
// object; has_count keeps json_member_int's result, and count stays 0 when that found nothing.
bool read_camera_alarm_request(json_object *body, camera_alarm_request *r)
{
    if (!body)
        return false;
    r->channel = json_int_or_zero(body, "chnid");
    r->index = json_int_or_zero(body, "alarmId");
    int32_t count = 0;
    r->has_count = json_member_int(body, "alarmCnt", &count);
    r->count = count;
    r->alarms = json_member(body, "alarm");
    if (r->channel < 0 || r->channel >= MAX_CHANNELS || r->index < 0 || r->index >= CAMERA_ALARM_SLOTS ||
        count < 0 || count > CAMERA_ALARM_SLOTS)
        return false;
    for (int k = 0; k < count; ++k)
        if (!json_object_is_type(json_at(r->alarms, static_cast<size_t>(k)), json_type_object))
            return false;
    return true;
}

void save_camera_alarms(const char *arg, const camera_alarm_page &page)
{
    json_ptr body(json_parse_or_null(arg));
    camera_alarm_request req;
    if (!read_camera_alarm_request(body.get(), &req)) {
        cgi_error(1);
        return;
    }
    // Channel 3 copying to {3, 5} stores copies only to 5, while the send and the notice still
    // cover both through copies | self.
    const uint64_t self = uint64_t{1} << req.channel;
    // Copies go out only with a count; without one, copies is 0.
    const uint64_t copies = req.has_count ? copy_set_from_json(body.get(), "copyChn", "copyCnt") & ~self : 0;
    store_change(PATH_CONFIG_DB, [&] {
        page.store(req, body.get(), copies);
        return 0;
    });
    // Only a request with a count reaches the camera, but the change notice goes out either way.
    if (req.has_count)
        page.send(req, copies | self);
    daemon_notify(alarms_reply, page.notice, mask_msg(copies | self));
    cgi_output(0, "OK");
}

// A body that is not JSON, a channel outside 0 to MAX_CHANNELS - 1, or no reply from the daemon
// each answer cgi_error(1); after a reply, the module's printer answers.
void ask_camera_alarms(const char *arg, int32_t msg_id)
{
    json_ptr body(json_parse_or_null(arg));
    const int32_t channel = json_int_or_zero(body.get(), "chnid");
    if (!body || channel < 0 || channel >= MAX_CHANNELS || daemon_ask(alarms_reply, msg_id, channel_id_msg{channel}) == 0)
        cgi_error(1);
}
