// Record settings: one channel's settings, and one set of settings saved to
// many channels, with the recorded stream and the ANR switch that live in
// the camera record.
#include "recording.h"

#include <algorithm>
#include <cstring>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "paths.h"
#include "records/camera.h"
#include "records/record.h"
#include "store.h"
#include "wire/recording.h"

namespace {

enum {
    PARAM_RECORD_SETTINGS = 906,
    ANR_PROTOCOL = 2, // only the maker's own cameras buffer video for ANR
    MAX_RECORD_STREAM = 2,
};

struct settings_body {
    int32_t cnt, cam_anr, prev_on, prev_duration, post_on, post_duration, audio, stream;
    json_object *chnid;
};

bool member_in(json_object *body, const char *key, int32_t *out, int32_t lo, int32_t hi)
{
    return json_member_int(body, key, out) && *out >= lo && *out <= hi;
}

bool read_settings_body(json_object *body, settings_body *b)
{
    b->chnid = json_member(body, "chnid");
    return json_member_int(body, "cnt", &b->cnt) && json_object_object_get_ex(body, "chnid", nullptr) &&
           json_member_int(body, "camAnr", &b->cam_anr) && member_in(body, "prevRecordOn", &b->prev_on, 0, 1) &&
           member_in(body, "postRecordOn", &b->post_on, 0, 1) &&
           member_in(body, "prevRecordDuration", &b->prev_duration, 0, INT32_MAX) &&
           json_member_int(body, "postRecordDuration", &b->post_duration) &&
           member_in(body, "audioEnable", &b->audio, 0, 1) &&
           member_in(body, "recordStreamType", &b->stream, 0, MAX_RECORD_STREAM);
}

// Each channel enters a list once, so a list never outgrows its 64 slots
// however often the request names a channel.
void list_add(channel_list_msg *list, uint64_t *mask, int channel)
{
    uint64_t bit = uint64_t{1} << channel;
    if (*mask & bit)
        return;
    *mask |= bit;
    list->channels[list->count++] = channel;
}

// Switching ANR off always works; switching it on needs an enabled camera
// of the maker's own protocol that is not on a PoE port.
bool anr_change_allowed(const camera_record &camera, int32_t cam_anr)
{
    return cam_anr == 0 || (camera.enable && camera.poechannel == 0 && camera.camProtocol == ANR_PROTOCOL);
}

} // namespace

void on_record_settings_read(const char *arg)
{
    int channel = query_channel(arg);
    if (channel < 0)
        return;
    record_settings r;
    camera_record camera;
    read_record(PATH_CONFIG_DB, channel, &r);
    read_camera(PATH_CONFIG_DB, channel, &camera);
    const struct {
        const char *key;
        int32_t value;
    } fields[] = {
        {"id", channel},
        {"prevRecordOn", r.prev_record_on},
        {"prevRecordDuration", r.prev_record_duration},
        {"postRecordOn", r.post_record_on},
        {"postRecordDuration", r.post_record_duration},
        {"audioEnable", r.audio_enable},
        {"recordStreamType", camera.recordStream},
        {"recordExpDate", r.record_exp_date},
        {"cameraAnr", camera.cameraAnr},
        {"camEnable", camera.enable},
        {"camProtocol", camera.camProtocol},
        {"poeChannel", camera.poechannel},
    };
    json_ptr answer(json_object_new_object());
    for (const auto &f : fields)
        json_object_object_add(answer.get(), f.key, json_object_new_int(f.value));
    print_json(1, answer.get());
}

void on_record_settings_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    settings_body b;
    if (!read_settings_body(body.get(), &b))
        return;
    const int32_t exp_date = json_int_or_zero(body.get(), "recordExpDate");

    channel_list_msg streams{};
    anr_request anr{{}, b.cam_anr};
    // A count beyond the array counts only the entries that are there.
    const size_t n = b.cnt > 0 ? std::min(static_cast<size_t>(b.cnt), json_count(b.chnid)) : 0;
    store_change(PATH_CONFIG_DB, [&] {
        record_settings records[MAX_CHANNELS];
        camera_record cameras[MAX_CHANNELS];
        read_records(PATH_CONFIG_DB, records, MAX_CHANNELS, nullptr);
        read_cameras(PATH_CONFIG_DB, cameras, MAX_CHANNELS, nullptr);
        uint64_t channel_mask = 0, stream_mask = 0, anr_mask = 0;
        for (size_t i = 0; i < n; ++i) {
            int32_t w = json_object_get_int(json_at(b.chnid, i));
            if (w < 0 || w >= MAX_CHANNELS)
                continue;
            channel_mask |= uint64_t{1} << w;
            record_settings &r = records[w];
            r.prev_record_on = b.prev_on;
            r.prev_record_duration = b.prev_duration;
            r.post_record_on = b.post_on;
            r.post_record_duration = b.post_duration;
            r.audio_enable = b.audio;
            r.record_exp_date = exp_date;
            if (cameras[w].recordStream != b.stream)
                list_add(&streams, &stream_mask, w);
            if (cameras[w].cameraAnr != b.cam_anr && anr_change_allowed(cameras[w], b.cam_anr))
                list_add(&anr.list, &anr_mask, w);
        }
        write_records(PATH_CONFIG_DB, records, MAX_CHANNELS, channel_mask);
        copy_table_column_int(PATH_CONFIG_DB, "camera", "anr", b.cam_anr, "id", anr_mask);
        return copy_table_column_int(PATH_CONFIG_DB, "camera", "record_stream", b.stream, "id", stream_mask);
    });
    daemon_notify(recording_reply, MSG_RECORD_STREAM_CHANGED, streams);
    op_log_simple(recording_reply, OP_SETTINGS_CHANGED, PARAM_RECORD_SETTINGS, 0);
    if (daemon_ask(recording_reply, MSG_SET_ANR, anr) == 0)
        cgi_error(1);
}

// {"resp": -1} when the daemon reports that switching ANR failed on any of
// several channels, else {"resp": 0}.
void print_anr_result(int count, const void *payload, uint32_t)
{
    if (count < 1)
        return;
    anr_result r;
    std::memcpy(&r, payload, sizeof r);
    const int listed = std::clamp(r.count, 0, MAX_CHANNELS);
    bool failed = r.anr != 0 && r.count > 1 && std::any_of(r.results, r.results + listed, [](int32_t v) { return v != 0; });
    json_ptr answer(json_object_new_object());
    json_object_object_add(answer.get(), "resp", json_object_new_int(failed ? -1 : 0));
    print_json(1, answer.get());
    reply_received = 1;
}
