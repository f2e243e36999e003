// The daemon's answers about upgrades.  Each printer answers, then raises
// the reply-received flag; a reply too short for one record gets the JSON
// failure answer rather than a read past its end.
#include "admin.h"

#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "wire/accounts.h"

namespace {

json_object *version_json(const online_version &v)
{
    json_object *o = json_object_new_object();
    json_add_int(o, "state", v.state);
    json_add_text(o, "softversion", v.softversion);
    json_add_text(o, "url", v.url);
    json_add_text(o, "description", v.description);
    return o;
}

} // namespace

// 6713: the upgrade's result decides the handler's answer, which prints it.
// The flag carries it: 1 for success (result 0), else the result.  A
// result that cannot be read is a failure (-1), never a success.
void take_upgrade_result(int count, const void *payload, uint32_t)
{
    int32_t result = count >= 1 ? reply_item<int32_t>(payload, 0) : -1;
    reply_received = result == 0 ? 1 : result;
}

// 6716 and 6717: {"res": result}.
void print_download_result(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    print_result(reply_item<int32_t>(payload, 0));
    reply_received = 1;
}

// 6715: the first record.
void print_online_version(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    json_ptr answer(version_json(reply_item<online_version>(payload, 0)));
    print_json(1, answer.get());
    reply_received = 1;
}

// 8350: {"chnid", "status"} of the first record.
void print_camera_upgrade(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const camera_upgrade_status s = reply_item<camera_upgrade_status>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "chnid", s.chnid);
    json_add_int(answer.get(), "status", s.status);
    print_json(1, answer.get());
    reply_received = 1;
}

// 8365: {"check": [...]}, one object per channel 0 to 63 of the first record.
void print_camera_versions(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(1);
        return;
    }
    const camera_versions versions = reply_item<camera_versions>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_object *check = json_object_new_array();
    for (const online_version &v : versions.channels)
        json_object_array_add(check, version_json(v));
    json_object_object_add(answer.get(), "check", check);
    print_json(1, answer.get());
    reply_received = 1;
}
