// Camera states ("/8002"): every channel the device offers, named from the
// store, with the stream figures of the channels the daemon reports.
#include "status.h"

#include <memory>

#include "json_write.h"
#include "paths.h"
#include "records/camera.h"
#include "records/osd.h"
#include "reply.h"
#include "text.h"
#include "wire/status.h"

void read_channel_labels(channel_labels &labels)
{
    auto cameras = std::make_unique<camera_record[]>(MAX_CHANNELS);
    auto osds = std::make_unique<osd_record[]>(MAX_CHANNELS);
    read_cameras(PATH_CONFIG_DB, cameras.get(), MAX_CHANNELS, nullptr);
    read_osds(PATH_CONFIG_DB, osds.get(), MAX_CHANNELS, nullptr);
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        copy_text(labels[c].name, field_text(osds[c].camName));
        labels[c].enable = cameras[c].enable;
        copy_text(labels[c].address, field_text(cameras[c].ipAddr));
    }
}

namespace {

json_object *stream_json(const stream_state &s)
{
    json_object *res = json_object_new_object();
    json_add_int(res, "width", s.width);
    json_add_int(res, "height", s.height);
    json_object *o = json_object_new_object();
    json_object_object_add(o, "res", res);
    json_add_int(o, "framerate", s.framerate);
    json_add_int(o, "bitrate", s.bitrate);
    json_add_int(o, "connection", s.connection);
    return o;
}

// A stream the daemon did not report.
json_object *unknown_stream_json()
{
    json_object *o = json_object_new_object();
    for (const char *key : {"res", "framerate", "bitrate", "connection"})
        json_add_text(o, key, "--");
    return o;
}

} // namespace

// Reply 8300: items in ascending channel order, for some channels only.
// Each item is taken once, by the channel it names when that channel's turn
// comes; an item out of order ends the taking.
void print_camera_states(int count, const void *payload, uint32_t)
{
    if (status_answered_empty(count))
        return;
    auto labels = std::make_unique<channel_labels>();
    read_channel_labels(*labels);
    const int channels = status_max_cameras();
    int next = 0; // the first item not yet taken
    json_object *items = json_object_new_array();
    for (int c = 0; c < channels; ++c) {
        const channel_label &label = (*labels)[c];
        json_object *o = json_object_new_object();
        json_add_int(o, "id", c);
        json_add_text(o, "name", label.name);
        json_add_int(o, "enable", label.enable);
        json_add_text(o, "ipAddr", label.address[0] ? label.address : "--");
        if (next < count && reply_item<camera_state_item>(payload, next).channel == c) {
            const camera_state_item item = reply_item<camera_state_item>(payload, next++);
            json_add_int(o, "recordOn", item.record_on);
            json_add_int(o, "alarmOn", item.alarm_on);
            json_object_object_add(o, "main", stream_json(item.main));
            json_object_object_add(o, "sub", stream_json(item.sub));
        } else {
            json_add_text(o, "recordOn", "--");
            json_add_text(o, "alarmOn", "--");
            json_object_object_add(o, "main", unknown_stream_json());
            json_object_object_add(o, "sub", unknown_stream_json());
        }
        json_object_array_add(items, o);
    }
    json_object *answer = json_object_new_object();
    json_object_object_add(answer, "IPC", items);
    status_answer(answer);
}
