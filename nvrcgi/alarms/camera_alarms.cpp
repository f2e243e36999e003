// What the camera alarm pages share: reading a save request and asking
// the daemon for a camera's live alarm state.
#include "alarms.h"

#include "json_read.h"
#include "json_util.h"
#include "output.h"
#include "records/channels.h"
#include "wire/alarms.h"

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

void ask_camera_alarms(const char *arg, int32_t msg_id)
{
    json_ptr body(json_parse_or_null(arg));
    const int32_t channel = json_int_or_zero(body.get(), "chnid");
    if (!body || channel < 0 || channel >= MAX_CHANNELS || daemon_ask(alarms_reply, msg_id, channel_id_msg{channel}) == 0)
        cgi_error(1);
}
