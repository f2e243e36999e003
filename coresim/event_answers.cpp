#include "event_answers.h"

#include <array>
#include <mutex>

#include "paths.h"
#include "recorder.h"
#include "records/camera_event_alarm.h"
#include "records/camera.h"
#include "records/motion.h"
#include "text.h"
#include "wire/events.h"

namespace {

// What the simulated cameras answer to a read-back.
enum { MAP_READ = 0, NO_CAMERA = 1 };

} // namespace

// A channel with a camera in use answers with the map and sensitivity the
// recorder last stored for it (the ones it pushed to the camera), and
// whether the camera's own detection is on; any other channel answers
// NO_CAMERA with nothing else.
void answer_camera_motion_map(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const channel_id_msg asked = request_record<channel_id_msg>(request);
    camera_motion_map map{};
    map.channel = asked.channel;
    camera_record camera;
    read_camera(PATH_CONFIG_DB, asked.channel, &camera);
    if (camera.enable != 1) {
        map.result = NO_CAMERA;
        replies->push_back(record_reply(id, map));
        return;
    }
    motion_record motion;
    read_motion(PATH_CONFIG_DB, asked.channel, &motion);
    map.enable = motion.enable_kx;
    copy_text(map.map, field_text(motion.motion_table));
    map.sensitivity = motion.sensitivity;
    map.result = MAP_READ;
    replies->push_back(record_reply(id, map));
}

namespace {

// The input and audio alarm settings the simulated cameras were given.
struct camera_alarm_memory {
    std::mutex lock;
    std::array<camera_input_alarm_settings, MAX_CHANNELS> input{};
    std::array<audio_alarm_settings, MAX_CHANNELS> audio{};
};

camera_alarm_memory &alarm_memory()
{
    static camera_alarm_memory m;
    return m;
}

bool valid(int32_t channel)
{
    return channel >= 0 && channel < MAX_CHANNELS;
}

// 3214, 3216: a camera in use keeps what it is given.
void answer_camera_input_alarm_set(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const auto settings = request_record<camera_input_alarm_settings>(request);
    if (!valid(settings.channel) || !camera_in_use(settings.channel))
        return;
    camera_alarm_memory &m = alarm_memory();
    std::lock_guard<std::mutex> hold(m.lock);
    m.input[static_cast<size_t>(settings.channel)] = settings;
}

void answer_audio_alarm_set(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const auto settings = request_record<audio_alarm_settings>(request);
    if (!valid(settings.channel) || !camera_in_use(settings.channel))
        return;
    camera_alarm_memory &m = alarm_memory();
    std::lock_guard<std::mutex> hold(m.lock);
    m.audio[static_cast<size_t>(settings.channel)] = settings;
}

// 3213, 3215: the camera's settings with the trigger copy the recorder
// stored; a channel without a camera answers its number and zeros.
void answer_camera_input_alarm(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    camera_input_alarm_state state{};
    state.channel = channel;
    if (valid(channel) && camera_in_use(channel)) {
        camera_event_alarm_record r;
        read_cameraio(PATH_CONFIG_DB, channel, &r);
        camera_alarm_memory &m = alarm_memory();
        std::lock_guard<std::mutex> hold(m.lock);
        state.enable = m.input[static_cast<size_t>(channel)].enable;
        state.type = m.input[static_cast<size_t>(channel)].type;
        state.tri_actions = r.tri_actions;
        copy_text(state.tri_channels, field_text(r.tri_channels));
    }
    replies->push_back(record_reply(id, state));
}

void answer_audio_alarm(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    audio_alarm_state state{};
    state.settings.channel = channel;
    if (valid(channel) && camera_in_use(channel)) {
        camera_event_alarm_record r;
        read_volumedetect(PATH_CONFIG_DB, channel, &r);
        camera_alarm_memory &m = alarm_memory();
        std::lock_guard<std::mutex> hold(m.lock);
        state.settings = m.audio[static_cast<size_t>(channel)];
        state.settings.channel = channel;
        state.tri_actions = r.tri_actions;
        copy_text(state.tri_channels, field_text(r.tri_channels));
    }
    replies->push_back(record_reply(id, state));
}

} // namespace

static const recorder_answer answers[] = {
    {3206, answer_camera_motion_map},
    {MSG_CAMERA_INPUT_ALARM_READ, answer_camera_input_alarm},
    {MSG_CAMERA_INPUT_ALARM_SET, answer_camera_input_alarm_set},
    {MSG_AUDIO_ALARM_READ, answer_audio_alarm},
    {MSG_AUDIO_ALARM_SET, answer_audio_alarm_set},
};
const std::span<const recorder_answer> event_recorder_answers = answers;
