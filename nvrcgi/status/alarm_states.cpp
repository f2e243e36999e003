// Alarm states ("/8003"): the daemon's masks and counters, per channel, per
// alarm input and per alarm output, named from the store.
#include "status.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "json_write.h"
#include "params.h"
#include "paths.h"
#include "records/alarm_chnin_name.h"
#include "records/alarm_chnout_name.h"
#include "records/alarm_in.h"
#include "records/alarm_out.h"
#include "reply.h"
#include "wire/status.h"

namespace {

// Everything of the store the page names, read once per request.
struct alarm_names {
    // The name and address of each channel, read by read_channel_labels.
    channel_labels channels;
    // The camera alarm input names, indexed by alarm index first and channel second.
    alarm_chnin_name camera_ins[CAMERA_ALARM_INDEXES][MAX_CHANNELS];
    alarm_chnout_name camera_outs[CAMERA_ALARM_INDEXES][MAX_CHANNELS];
    alarm_in_record ins[MAX_ALARM_INS];
    alarm_out_record outs[MAX_ALARM_OUTS];
};

// Fills every table once, so building each channel's entry needs no further reads from the store.
void read_alarm_names(alarm_names &names)
{
    read_channel_labels(names.channels);
    for (int k = 0; k < CAMERA_ALARM_INDEXES; ++k) {
        // Each alarm index k has its own table of input names and output names for all channels.
        read_alarm_chnIn_event_names(PATH_CONFIG_DB, k, names.camera_ins[k], nullptr);
        read_alarm_chnOut_event_names(PATH_CONFIG_DB, k, names.camera_outs[k], nullptr);
    }
    read_alarm_ins(PATH_CONFIG_DB, names.ins, MAX_ALARM_INS, nullptr);
    read_alarm_outs(PATH_CONFIG_DB, names.outs, MAX_ALARM_OUTS, nullptr);
}

int bit(uint64_t mask, int n)
{
    // Bit n of the mask as 0 or 1; n must stay below 64 for the shift to be defined.
    return static_cast<int>((mask >> n) & 1u);
}

// A configured count of terminals, held to what the recorder has.
int terminals(const char *key, int def, int most)
{
    // The stored count is held to 0 through most, so for example -2 gives 0.
    return std::clamp(get_param_int(PATH_CONFIG_DB, key, def), 0, most);
}

// "AlarmInName0" and the like: a key with a camera terminal's index.
struct indexed_key {
    char text[32];
    // snprintf cuts the key off to fit 32 bytes; "AlarmInName" with index 0 becomes
    // "AlarmInName0".
    indexed_key(const char *key, int k) { std::snprintf(text, sizeof text, "%s%d", key, k); }
};

json_object *camera_json(const alarm_state_item &s, const alarm_names &names, int c)
{
    json_object *o = json_object_new_object();
    json_add_int(o, "id", c);
    json_add_text(o, "name", names.channels[c].name);
    json_add_text(o, "ipAddr", names.channels[c].address);
    json_add_int(o, "videolossOn", bit(s.video_loss, c));
    json_add_int(o, "motionOn", bit(s.motion, c));
    // ioOn is always reported as 1, whatever the masks hold.
    json_add_int(o, "ioOn", 1);
    json_add_int(o, "entrance", bit(s.entrance, c));
    json_add_int(o, "exiting", bit(s.exiting, c));
    json_add_int(o, "advancedMotion", bit(s.advanced_motion, c));
    json_add_int(o, "tampering", bit(s.tampering, c));
    json_add_int(o, "lineCrossing", bit(s.line_crossing, c));
    json_add_int(o, "loitering", bit(s.loitering, c));
    json_add_int(o, "humanDetection", bit(s.human, c));
    json_add_int(o, "objectleftremove", bit(s.object_left_removed, c));
    // The in and out counters are taken per channel from the reply's counted array.
    json_add_int(o, "in", s.counted[c].in);
    json_add_int(o, "out", s.counted[c].out);
    // For each camera alarm index k, the names and delay come from the store and the type and
    // state bits come from the reply's per-index masks.
    for (int k = 0; k < CAMERA_ALARM_INDEXES; ++k) {
        const alarm_chnout_name &out = names.camera_outs[k][c];
        json_add_text(o, indexed_key("AlarmInName", k).text, names.camera_ins[k][c].alarmName);
        json_add_int(o, indexed_key("AlarmInType", k).text, bit(s.camera_in_type[k], c));
        json_add_int(o, indexed_key("AlarmInState", k).text, bit(s.camera_in_active[k], c));
        json_add_text(o, indexed_key("AlarmOutName", k).text, out.alarmName);
        json_add_int(o, indexed_key("AlarmOutDelay", k).text, out.delayTime);
        json_add_int(o, indexed_key("AlarmOutType", k).text, bit(s.camera_out_type[k], c));
        json_add_int(o, indexed_key("AlarmOutState", k).text, bit(s.camera_out_active[k], c));
    }
    return o;
}

// One of the recorder's alarm inputs or outputs; an output also has its
// duration.
template <typename Record>
json_object *terminal_json(const Record &r, int n, uint32_t active)
{
    json_object *o = json_object_new_object();
    json_add_int(o, "id", n);
    json_add_text(o, "name", r.name);
    json_add_int(o, "type", r.type);
    // This is compiled only for alarm_out_record, so an input record needs no durationTime member.
    if constexpr (std::is_same_v<Record, alarm_out_record>)
        json_add_int(o, "duration", r.durationTime);
    // The terminal's state is bit n of the reply's 32-bit mask for inputs or outputs.
    json_add_int(o, "state", bit(active, n));
    return o;
}

} // namespace

// Reply 8305: one record.
void print_alarm_states(int count, const void *payload, uint32_t)
{
    // status_answered_empty deals with a reply that has no items, and then nothing more is built.
    if (status_answered_empty(count))
        return;
    // The first, and only, item of the reply is copied out of the payload.
    const alarm_state_item state = reply_item<alarm_state_item>(payload, 0);
    // The name tables hold several arrays sized by MAX_CHANNELS and the alarm counts, and they are
    // allocated on the heap.
    auto names = std::make_unique<alarm_names>();
    read_alarm_names(*names);

    // How many channels are listed comes from status_max_cameras, and each channel c picks bit c
    // of every mask.
    const int channels = status_max_cameras();
    // The defaults 16 and 4 are passed to get_param_int together with the key.
    const int alarm_ins = terminals("alarm_in", 16, MAX_ALARM_INS);
    const int alarm_outs = terminals("alarm_out", 4, MAX_ALARM_OUTS);

    json_object *cameras = json_object_new_array();
    for (int c = 0; c < channels; ++c)
        json_object_array_add(cameras, camera_json(state, *names, c));
    json_object *ins = json_object_new_array();
    for (int n = 0; n < alarm_ins; ++n)
        json_object_array_add(ins, terminal_json(names->ins[n], n, state.alarm_ins));
    json_object *outs = json_object_new_array();
    for (int n = 0; n < alarm_outs; ++n)
        json_object_array_add(outs, terminal_json(names->outs[n], n, state.alarm_outs));

    json_object *answer = json_object_new_object();
    json_object_object_add(answer, "cameras", cameras);
    json_object_object_add(answer, "alarmIn", ins);
    json_object_object_add(answer, "alarmOut", outs);
    // The three arrays go into one object under "cameras", "alarmIn" and "alarmOut", which
    // status_answer outputs.
    status_answer(answer);
}
