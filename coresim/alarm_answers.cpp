/*
 * Keeps each channel's camera alarm settings for the simulated recorder in one process-wide table
 * guarded by a mutex, and answers the messages that set and read them. Set messages write into the
 * table, for each channel named by a 64-bit mask or by one channel id, and send no reply. Read
 * messages copy a channel's entries out under the lock, and they report entries only when that
 * channel's camera is in use. Entries start at zero and last across connections.
 */
#include "alarm_answers.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "recorder.h"
#include "wire/alarms.h"

namespace {

struct camera_alarms {
    int32_t in_enable[CAMERA_ALARM_SLOTS];
    int32_t in_type[CAMERA_ALARM_SLOTS];
    int32_t out_type[CAMERA_ALARM_SLOTS];
    int32_t out_status[CAMERA_ALARM_SLOTS];
};

struct alarm_memory {
    std::mutex lock;
    std::array<camera_alarms, MAX_CHANNELS> channels{};
};

alarm_memory &memory()
{
    // A function-local static is built on first use and is shared by every caller and connection.
    static alarm_memory m;
    return m;
}

uint64_t mask_of(const channel_mask_msg &mask)
{
    // The low word holds channels 0 to 31 and the high word 32 to 63; low 0x5 with high 0 selects
    // channels 0 and 2.
    return uint64_t{mask.low} | uint64_t{mask.high} << 32;
}

// Applies set to every channel of mask, under the lock.
template <typename Set>
void for_channels(const channel_mask_msg &mask, Set set)
{
    const uint64_t channels = mask_of(mask);
    alarm_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    // Only the first MAX_CHANNELS bits are examined; any higher mask bits are ignored.
    for (int c = 0; c < MAX_CHANNELS; ++c)
        if ((channels >> c) & 1u)
            set(m.channels[c]);
}

camera_alarms remembered(int32_t channel)
{
    // An out-of-range channel gets all-zero entries, and the lock is not taken.
    if (channel < 0 || channel >= MAX_CHANNELS)
        return {};
    alarm_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    // A copy is returned, so the caller reads it after the lock is released.
    return m.channels[channel];
}

} // namespace

void answer_camera_alarm_ins_set(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const camera_alarm_ins_update update = request_record<camera_alarm_ins_update>(request);
    // The clamp keeps the loop inside the slots: a negative alarmCnt writes nothing, and one above
    // CAMERA_ALARM_SLOTS writes only the slots there are. Slots past count keep their old values.
    const int count = std::clamp(update.alarmCnt, 0, CAMERA_ALARM_SLOTS);
    for_channels(update.channels, [&](camera_alarms &a) {
        for (int k = 0; k < count; ++k) {
            a.in_enable[k] = update.alarms[k].alarmEnable;
            a.in_type[k] = update.alarms[k].alarmType;
        }
    });
}

void answer_camera_alarm_outs_set(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const camera_alarm_outs_update update = request_record<camera_alarm_outs_update>(request);
    // Same clamp as for inputs; only the output types change here, and switched output states are
    // left alone.
    const int count = std::clamp(update.alarmCnt, 0, CAMERA_ALARM_SLOTS);
    for_channels(update.channels, [&](camera_alarms &a) {
        for (int k = 0; k < count; ++k)
            a.out_type[k] = update.alarms[k].alarmType;
    });
}

void answer_camera_alarm_out_switch(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const camera_alarm_out_switch command = request_record<camera_alarm_out_switch>(request);
    // A channel or output id out of range is dropped without a reply or a change.
    if (command.chnid < 0 || command.chnid >= MAX_CHANNELS || command.alarmId < 0 ||
        command.alarmId >= CAMERA_ALARM_SLOTS)
        return;
    alarm_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    m.channels[command.chnid].out_status[command.alarmId] = command.state;
}

void answer_camera_alarm_ins(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const channel_id_msg asked = request_record<channel_id_msg>(request);
    camera_alarm_ins_state state{};
    state.chnid = asked.channel;
    // When the camera is not in use, the reply still echoes the channel, but alarmCnt stays 0 and
    // every entry stays zero.
    if (camera_in_use(asked.channel)) {
        const camera_alarms a = remembered(asked.channel);
        std::copy_n(a.in_enable, CAMERA_ALARM_SLOTS, state.alarmEnable);
        std::copy_n(a.in_type, CAMERA_ALARM_SLOTS, state.alarmType);
        state.alarmCnt = CAMERA_ALARM_SLOTS;
    }
    replies->push_back(record_reply(id, state));
}

void answer_camera_alarm_outs(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const channel_id_msg asked = request_record<channel_id_msg>(request);
    camera_alarm_outs_state state{};
    state.chnid = asked.channel;
    // Output types and switched states are read together under one lock, so the reply shows one
    // consistent snapshot.
    if (camera_in_use(asked.channel)) {
        const camera_alarms a = remembered(asked.channel);
        std::copy_n(a.out_type, CAMERA_ALARM_SLOTS, state.alarmType);
        std::copy_n(a.out_status, CAMERA_ALARM_SLOTS, state.alarmStatus);
        state.alarmCnt = CAMERA_ALARM_SLOTS;
    }
    replies->push_back(record_reply(id, state));
}

// Set messages map to the three answers that only store; 3298 and 3296 are the reads.
static const recorder_answer answers[] = {
    {3325, answer_camera_alarm_ins_set},
    {3324, answer_camera_alarm_outs_set},
    {3352, answer_camera_alarm_out_switch},
    {3298, answer_camera_alarm_ins},
    {3296, answer_camera_alarm_outs},
};
const std::span<const recorder_answer> alarm_recorder_answers = answers;
