// The channel list with the daemon's live state, and the channel names.
#include <cstring>

#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "params.h"
#include "paths.h"
#include "records/osd.h"
#include "reply.h"
#include "wire/cameras.h"

namespace {

// The configured number of channels, with 32 as the fallback handed to get_param_int.
int max_cameras()
{
    return get_param_int(PATH_CONFIG_DB, "max_cameras", 32);
}

json_object *channel_name_json(int32_t channel)
{
    // Sized as the OSD record's name field, and read_osd_name is given that size.
    char name[sizeof osd_record::camName];
    read_osd_name(PATH_CONFIG_DB, channel, name, sizeof name);
    return json_object_new_string(name);
}

// The name comes from the channel's OSD record rather than the daemon's item, and enable is
// printed as 1 for every listed item.
json_object *list_item_json(const camera_list_item &item)
{
    json_object *o = json_object_new_object();
    json_add_int(o, "id", item.id);
    json_add_int(o, "enable", 1);
    json_object_object_add(o, "name", channel_name_json(item.id));
    json_add_text(o, "ipAddr", item.ipAddr);
    json_add_int(o, "managePort", item.managePort);
    json_add_int(o, "camProtocol", item.camProtocol);
    json_add_text(o, "vendor", item.vendor);
    json_add_text(o, "sn", item.sn);
    json_add_text(o, "mac", item.mac);
    json_add_text(o, "model", item.model);
    json_add_text(o, "fwVersion", item.fwVersion);
    json_add_int(o, "state", item.state);
    json_add_int(o, "mainRtspPort", item.mainRtspPort);
    json_add_int(o, "physicalport", item.physicalport);
    json_add_int(o, "poechannel", item.poechannel);
    json_add_int(o, "alarmin", item.alarmin);
    json_add_int(o, "alarmout", item.alarmout);
    json_add_int(o, "whiteLed", item.whiteLed);
    json_add_int(o, "ledAlarm", item.ledAlarm);
    json_add_int(o, "ledManual", item.ledManual);
    return o;
}

} // namespace

void on_camera_list(const char *)
{
    // reply_received is set only by a reply printer such as print_camera_list, so still 0 after
    // cgi_msg_done means nothing was printed and the CGI error answer goes out instead.
    cgi_send_msg(cameras_reply, MSG_CAMERA_LIST, 0, nullptr, 0);
    cgi_msg_done();
    if (reply_received == 0)
        cgi_error(1);
}

// Reply 8201: one item per channel the daemon reports.
void print_camera_list(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    json_ptr answer(json_object_new_object());
    json_object *items = json_object_new_array();
    // The payload holds count items back to back, item i starting at i times sizeof item (the
    // third at 2 * sizeof item); memcpy copies each one out so the payload's alignment does not
    // matter.
    for (int i = 0; i < count; ++i) {
        camera_list_item item;
        std::memcpy(&item, static_cast<const char *>(payload) + static_cast<size_t>(i) * sizeof item, sizeof item);
        json_object_array_add(items, list_item_json(item));
    }
    json_object_object_add(answer.get(), "IPC", items);
    // maxIPCNums is the configured channel count, not the number of items the daemon sent.
    json_add_int(answer.get(), "maxIPCNums", max_cameras());
    print_json(1, answer.get());
    reply_received = 1;
}

// Answered from the store alone, without the daemon: one entry per channel from 0 up to
// max_cameras() - 1, so 32 gives ids 0 to 31.
void on_camera_names(const char *)
{
    json_ptr answer(json_object_new_object());
    json_object *items = json_object_new_array();
    const int channels = max_cameras();
    for (int32_t channel = 0; channel < channels; ++channel) {
        json_object *o = json_object_new_object();
        json_add_int(o, "id", channel);
        json_object_object_add(o, "name", channel_name_json(channel));
        json_object_array_add(items, o);
    }
    json_object_object_add(answer.get(), "IPC", items);
    print_json(1, answer.get());
}
