/*
 * Answers the browser player's messages from two sources: a picture table held in memory and the
 * cameras stored in the configuration database. Image sets and reads go through one mutex-guarded
 * array. The array starts neutral on first use and lasts until the process ends. The stream
 * answers read each channel's stored camera again on every request and build its addresses from
 * that record. Each answer decodes its request record, pushes at most one reply, and is reached
 * through the table at the end.
 */
#include "stream_answers.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "params.h"
#include "paths.h"
#include "wire/playback.h"
#include "records/camera.h"
#include "text.h"

namespace {

constexpr int32_t STREAM_PORT = 554;
constexpr int32_t UPNP_PORT = 8554;
constexpr int32_t NEUTRAL = 128;
constexpr int CHANNELS = CHANNEL_MASK_BYTES;
// The recorder's own stream login, made up for the simulation.
constexpr char STREAM_USER[] = "stream";
constexpr char STREAM_PASSWORD[] = "coresim";

// One picture per channel, indexed by channel number; every access holds lock because all
// connections share the same array.
struct image_memory {
    std::mutex lock;
    std::array<image_settings, CHANNELS> images;
    image_memory()
    {
        for (int c = 0; c < CHANNELS; ++c)
            images[c] = {c, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, 0};
    }
};

// The object is built on the first call, so the neutral values are in place before the first read
// or set.
image_memory &memory()
{
    static image_memory m;
    return m;
}

bool in_range(int32_t channel)
{
    return channel >= 0 && channel < CHANNELS;
}

// The stored camera of a channel in use.
bool camera_in_use(int32_t channel, camera_record *camera)
{
    // A channel counts only below both the stored camera limit (32 when that parameter is unset)
    // and the table size. A failed read, or any enable other than 1, means the camera is not in
    // use.
    const int cameras = std::min(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), CHANNELS);
    return channel >= 0 && channel < cameras && read_camera(PATH_CONFIG_DB, channel, camera) == 0 &&
           camera->enable == 1;
}

template <size_t N>
void stream_text(char (&out)[N], const char *format, int32_t channel, const char *stream)
{
    // snprintf truncates to the array and ends it with a NUL, so a long address is cut short
    // instead of running past the field.
    std::snprintf(out, N, format, channel, stream);
}

// A camera's own address of one of its streams: the stored one, or its
// address with the usual path.
template <size_t N>
void camera_url(char (&out)[N], const char (&stored)[256], const camera_record &camera, int stream)
{
    // An empty stored address falls back to the camera's IP on port 554 with the stream number as
    // the path; stream 2, for example, gives a path of /stream2.
    if (stored[0] != '\0')
        copy_text(out, field_text(stored));
    else
        std::snprintf(out, N, "rtsp://%s:%d/stream%d", camera.ipAddr, STREAM_PORT, stream);
}

} // namespace

void answer_image_set(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const image_settings s = request_record<image_settings>(request);
    // An out-of-range channel is dropped silently; 1205 pushes no reply either way.
    if (!in_range(s.channel))
        return;
    std::lock_guard<std::mutex> hold(memory().lock);
    memory().images[s.channel] = s;
}

void answer_image_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    // Starts as the failure reply (zeroed picture, result -1) and is overwritten only for a
    // channel inside the table.
    image_reply reply{{channel, 0, 0, 0, 0, 0, 0}, -1};
    if (in_range(channel)) {
        std::lock_guard<std::mutex> hold(memory().lock);
        reply = {memory().images[channel], 0};
    }
    replies->push_back(record_reply(id, reply));
}

void answer_live_source(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const live_source_request asked = request_record<live_source_request>(request);
    // Any stream type other than 1 is served as main.
    const char *stream = asked.stream_type == 1 ? "sub" : "main";
    live_source source{};
    source.channel = asked.channel;
    camera_record camera;
    if (!camera_in_use(asked.channel, &camera)) {
        source.result = -1;
    } else {
        source.port = STREAM_PORT;
        stream_text(source.rtsp_addr, "rtsp://127.0.0.1:554/ch%d/%s", asked.channel, stream);
        stream_text(source.res_path, "/ch%d/%s", asked.channel, stream);
    }
    replies->push_back(record_reply(id, source));
}

void answer_stream_addresses(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    // The reply is built by hand. Its payload is the raw stream_addresses records of the cameras
    // in use, placed back to back in channel order with no count, and it is empty when no camera
    // is in use.
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    for (int32_t c = 0; c < CHANNELS; ++c) {
        camera_record camera;
        if (!camera_in_use(c, &camera))
            continue;
        stream_addresses a{};
        // The fallback addresses use stream number 1 for main and 2 for sub.
        camera_url(a.main, camera.mainRtspUrl, camera, 1);
        camera_url(a.sub, camera.subRtspUrl, camera, 2);
        a.main_port = a.sub_port = STREAM_PORT;
        a.main_external_port = a.sub_external_port = UPNP_PORT;
        copy_text(a.main_username, STREAM_USER);
        copy_text(a.main_password, STREAM_PASSWORD);
        copy_text(a.sub_username, STREAM_USER);
        copy_text(a.sub_password, STREAM_PASSWORD);
        stream_text(a.main_res_path, "/ch%d/%s", c, "main");
        stream_text(a.sub_res_path, "/ch%d/%s", c, "sub");
        const auto *bytes = reinterpret_cast<const uint8_t *>(&a);
        reply.payload.insert(reply.payload.end(), bytes, bytes + sizeof a);
    }
    replies->push_back(std::move(reply));
}

void answer_external_ports(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    replies->push_back(record_reply(id, external_ports{UPNP_PORT, 0}));
}

void answer_transcode(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const transcode_stop_request asked = request_record<transcode_stop_request>(request);
    // Start and stop share one request layout. Only the start id gives state 1; the stop id gives
    // 0.
    replies->push_back(record_reply(id, transcode_state{asked.channel, asked.session_id, id == static_cast<uint32_t>(MSG_TRANSCODE_START) ? 1 : 0}));
}

// 1205 is listed here even though its answer never pushes a reply.
static const recorder_answer answers[] = {
    {1205, answer_image_set},
    {3002, answer_image_read},
    {3500, answer_live_source},
    {3503, answer_stream_addresses},
    {3506, answer_external_ports},
    {1176, answer_transcode},
    {1177, answer_transcode},
};
const std::span<const recorder_answer> stream_recorder_answers = answers;
