#include "camera_answers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "params.h"
#include "paths.h"
#include "records/camera.h"
#include "text.h"
#include "wire/cameras.h"

namespace {

const char *model_name(int32_t protocol)
{
    switch (protocol) {
    case 0:
        return "SIM-ONVIF";
    case 1:
        return "SIM-RTSP";
    default:
        return "SIM-KXSF";
    }
}

// What the recorder sees of a channel: a camera in use and with an address
// is connected (state 1) and describes itself; anything else is state 0.
camera_list_item live_item(const camera_record &cam, int32_t channel)
{
    camera_list_item item{};
    item.id = channel;
    item.managePort = cam.managePort;
    item.camProtocol = cam.camProtocol;
    item.mainRtspPort = cam.mainRtspPort;
    item.poechannel = cam.poechannel;
    item.physicalport = cam.physicalport;
    copy_text(item.ipAddr, field_text(cam.ipAddr));
    if (cam.enable != 1 || cam.ipAddr[0] == '\0')
        return item;
    item.state = 1;
    copy_text(item.vendor, "coresim");
    std::snprintf(item.sn, sizeof item.sn, "SIM%08d", channel + 1);
    copy_text(item.fwVersion, "V1.0.0");
    if (cam.mac_addr[0] != '\0')
        copy_text(item.mac, field_text(cam.mac_addr));
    else
        std::snprintf(item.mac, sizeof item.mac, "02:00:00:00:00:%02x", channel & 0xff);
    copy_text(item.model, model_name(cam.camProtocol));
    return item;
}

// A camera the recorder can reach has a dotted address, and it lets in any
// user name that is not empty.
int32_t test_result(const camera_test_request &req)
{
    char address[sizeof req.ipAddr + 1] = {};
    copy_text(address, field_text(req.ipAddr));
    in_addr parsed;
    if (inet_pton(AF_INET, address, &parsed) != 1)
        return CAMERA_TEST_NETWORK_ERROR;
    if (req.userName[0] == '\0')
        return CAMERA_TEST_USER_ERROR;
    return CAMERA_TEST_OK;
}

} // namespace

void answer_camera_list(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    const int channels = std::clamp(get_param_int(PATH_CONFIG_DB, "max_cameras", 32), 0, MAX_CHANNELS);
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    for (int32_t channel = 0; channel < channels; ++channel) {
        camera_record cam;
        read_camera(PATH_CONFIG_DB, channel, &cam);
        const camera_list_item item = live_item(cam, channel);
        const auto *bytes = reinterpret_cast<const uint8_t *>(&item);
        reply.payload.insert(reply.payload.end(), bytes, bytes + sizeof item);
    }
    replies->push_back(std::move(reply));
}

void answer_camera_test(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // The wide form (3227) leads with a zero word.
    const size_t offset = id == MSG_CAMERA_TEST_WIDE ? offsetof(camera_test_request_wide, test) : 0;
    camera_test_request req;
    if (request.size() < offset + sizeof req)
        return; // not a test request: no answer
    std::memcpy(&req, request.data() + offset, sizeof req);
    const int32_t result = test_result(req);
    sim_reply reply{id + REPLY_TYPE_OFFSET, std::vector<uint8_t>(sizeof result), 0};
    std::memcpy(reply.payload.data(), &result, sizeof result);
    replies->push_back(std::move(reply));
}

// ---------------------------------------------------------------------------
// Discovery, channel devices, and camera streams.
// ---------------------------------------------------------------------------

namespace {

// The cameras on the recorder's LAN, as the search first finds them.
struct lan_camera {
    const char *ip;
    const char *mac;
    const char *model;
    const char *name;
};
constexpr lan_camera LAN_CAMERAS[] = {
    {"192.168.1.64", "02:4b:58:00:00:01", "SIM-IPC-4M", "Entrance"},
    {"192.168.1.65", "02:4b:58:00:00:02", "SIM-IPC-2M", "Yard"},
    {"192.168.1.66", "02:4b:58:00:00:03", "SIM-IPC-2M", "Caméra hall"}, // a name beyond ASCII
};
constexpr int LAN_CAMERA_COUNT = static_cast<int>(std::size(LAN_CAMERAS));

found_camera factory_camera(const lan_camera &c, int index)
{
    found_camera cam{};
    copy_text(cam.ipAddr, c.ip);
    copy_text(cam.mac, c.mac);
    cam.managePort = 80;
    copy_text(cam.vendor, "coresim");
    std::snprintf(cam.sn, sizeof cam.sn, "SIMCAM%04d", index + 1);
    copy_text(cam.fwVersion, "V2.1.0");
    copy_text(cam.model, c.model);
    copy_text(cam.netmask, "255.255.255.0");
    copy_text(cam.dns, "192.168.1.1");
    copy_text(cam.gateway, "192.168.1.1");
    copy_text(cam.netif, "eth0");
    cam.active_status = 1;
    copy_text(cam.name, c.name);
    return cam;
}

// The streams of a camera that nobody set yet: 1080p main, 360p sub.
stream_settings_request factory_streams(int32_t channel)
{
    stream_settings_request s{};
    s.id = channel;
    stream_encoding &e = s.encoding;
    e.mainFramerate = 25;
    e.mainResWidth = 1920;
    e.mainResHeight = 1080;
    e.mainBitrate = 4096;
    e.IframeInterval = 50;
    e.subEnable = 1;
    e.subFramerate = 15;
    e.subResWidth = 640;
    e.subResHeight = 360;
    e.subBitrate = 512;
    e.subIframeInterval = 30;
    s.SupportSmartStream = 1;
    return s;
}

// What clients changed: the LAN cameras' addresses, the results of the last
// batch of address changes, and each channel's stream settings.
// Connections are served on threads of their own, so every use holds the lock.
struct discovery_memory {
    std::mutex lock;
    std::array<found_camera, LAN_CAMERA_COUNT> lan{};
    std::vector<camera_address_result> batch;
    bool batch_reported = false; // the next change starts a new batch
    std::array<stream_settings_request, MAX_CHANNELS> streams{};

    discovery_memory()
    {
        for (int i = 0; i < LAN_CAMERA_COUNT; ++i)
            lan[i] = factory_camera(LAN_CAMERAS[i], i);
        for (int32_t c = 0; c < MAX_CHANNELS; ++c)
            streams[c] = factory_streams(c);
    }
};

discovery_memory &discovery()
{
    static discovery_memory m;
    return m;
}

// MACs compare by their hex digits alone, in either case.
std::string mac_digits(std::string_view mac)
{
    std::string digits;
    for (char c : mac)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return digits;
}

// Applies an address change to the LAN camera with that MAC; the caller
// holds the lock.  A camera lets in any user name that is not empty.
int32_t change_address(discovery_memory &m, const camera_address_request &req)
{
    const std::string mac = mac_digits(field_text(req.macAddr));
    auto cam = std::find_if(m.lan.begin(), m.lan.end(),
                            [&mac](const found_camera &c) { return mac_digits(field_text(c.mac)) == mac; });
    if (mac.empty() || cam == m.lan.end())
        return CAMERA_ADDRESS_NETWORK_ERROR;
    if (req.username[0] == '\0')
        return CAMERA_ADDRESS_INVALID_USER;
    auto take = [](auto &field, const auto &given) {
        if (given[0] != '\0')
            copy_text(field, field_text(given));
    };
    take(cam->ipAddr, req.newIpcAddr);
    take(cam->netmask, req.netmask);
    take(cam->gateway, req.gateway);
    take(cam->dns, req.primaryDNS);
    if (req.port > 0)
        cam->managePort = req.port;
    return CAMERA_ADDRESS_OK;
}

bool camera_channel_in_use(int32_t channel)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return false;
    camera_record cam;
    read_camera(PATH_CONFIG_DB, channel, &cam);
    return cam.enable == 1;
}

// The settings one stream uses now.
struct stream_now {
    int32_t videoType;
    int32_t width;
    int32_t height;
    int32_t framerate;
    int32_t bitrate;
    int32_t iframeInterval;
};

template <size_t N>
void offer(stream_offer *s, const stream_resolution (&listed)[N], int32_t bitrate_max, const stream_now &now)
{
    static_assert(N <= STREAM_RESOLUTIONS);
    std::copy(std::begin(listed), std::end(listed), s->resolutions);
    s->framerateMax = 30;
    s->framerateMin = 1;
    s->bitrateMax = bitrate_max;
    s->bitrateMin = 64;
    s->videoType = now.videoType;
    s->width = now.width;
    s->height = now.height;
    s->framerate = now.framerate;
    s->bitrate = now.bitrate;
    s->iframeInterval = now.iframeInterval;
}

constexpr stream_resolution MAIN_RESOLUTIONS[] = {{2560, 1440}, {1920, 1080}, {1280, 720}};
constexpr stream_resolution SUB_RESOLUTIONS[] = {{704, 576}, {640, 360}, {352, 288}};

stream_capability capability(const stream_settings_request &s)
{
    stream_capability cap{};
    cap.channel = s.id;
    const stream_encoding &e = s.encoding;
    offer(&cap.main, MAIN_RESOLUTIONS, 8192,
          {e.mainVideoType, e.mainResWidth, e.mainResHeight, e.mainFramerate, e.mainBitrate, e.IframeInterval});
    offer(&cap.sub, SUB_RESOLUTIONS, 2048,
          {e.subVideoType, e.subResWidth, e.subResHeight, e.subFramerate, e.subBitrate, e.subIframeInterval});
    cap.subEnable = e.subEnable;
    cap.audioEnable = e.audioEnable;
    cap.videoTypeEnable = 1;
    cap.subStream = 1;
    cap.SupportSmartStream = s.SupportSmartStream;
    cap.SmartStream = s.SmartStream;
    cap.SmartStreamLevel = s.SmartStreamLevel;
    cap.SubSmartStream = s.SubSmartStream;
    cap.SubSmartStreamLevel = s.SubSmartStreamLevel;
    return cap;
}

// 3200: every LAN camera answers, speaking the protocol searched for.
void answer_camera_search(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t protocol = request_record<camera_search_request>(request).protocol;
    sim_reply reply{id + REPLY_TYPE_OFFSET, {}, 0};
    discovery_memory &m = discovery();
    std::lock_guard<std::mutex> hold(m.lock);
    for (found_camera cam : m.lan) {
        cam.protocol = protocol;
        cam.modelId = protocol; // the protocol's factory model
        const auto *bytes = reinterpret_cast<const uint8_t *>(&cam);
        reply.payload.insert(reply.payload.end(), bytes, bytes + sizeof cam);
    }
    replies->push_back(std::move(reply));
}

// 3205: one camera, answered at once.
void answer_camera_address(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    discovery_memory &m = discovery();
    std::lock_guard<std::mutex> hold(m.lock);
    const int32_t result = change_address(m, request_record<camera_address_request>(request));
    replies->push_back(record_reply(id, result));
}

// 3229: one camera of a batch; its result waits for 3230.
void answer_camera_address_batch(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const auto req = request_record<camera_address_batch_request>(request);
    discovery_memory &m = discovery();
    std::lock_guard<std::mutex> hold(m.lock);
    if (m.batch_reported) {
        m.batch.clear();
        m.batch_reported = false;
    }
    if (m.batch.size() >= CAMERA_ADDRESS_RESULTS)
        return;
    camera_address_result result{};
    copy_text(result.mac, field_text(req.address.macAddr));
    result.result = change_address(m, req.address);
    m.batch.push_back(result);
}

void answer_camera_address_results(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    camera_address_results results{};
    discovery_memory &m = discovery();
    std::lock_guard<std::mutex> hold(m.lock);
    results.count = static_cast<int32_t>(m.batch.size());
    std::copy(m.batch.begin(), m.batch.end(), results.entries);
    m.batch_reported = true;
    replies->push_back(record_reply(id, results));
}

// 2505: every channel, with the stored camera's address, model and
// firmware when it is in use.
void answer_channel_devices(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    channel_device_list list{};
    for (int32_t channel = 0; channel < MAX_CHANNELS; ++channel) {
        camera_record cam;
        read_camera(PATH_CONFIG_DB, channel, &cam);
        const camera_list_item item = live_item(cam, channel);
        channel_device &device = list.channels[channel];
        device.channel = channel;
        if (item.state != 1)
            continue;
        copy_text(device.ipAddr, field_text(item.ipAddr));
        copy_text(device.model, field_text(item.model));
        copy_text(device.fwVersion, field_text(item.fwVersion));
    }
    replies->push_back(record_reply(id, list));
}

// 2503: 1 (an IP camera) on a channel in use, else 0 (nothing there).
void answer_channel_device_type(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t type = camera_channel_in_use(request_record<channel_id_msg>(request).channel) ? 1 : 0;
    replies->push_back(record_reply(id, type));
}

// 4002: the simulated daemon runs no diagnostics, whatever the command.
void answer_daemon_command(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    struct {
        int32_t result;
        char text[64];
    } answer{};
    copy_text(answer.text, "coresim: no diagnostics here");
    replies->push_back(record_reply(id, answer));
}

void answer_chip_code(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    char code[32] = {};
    copy_text(code, "SIM3798-000001");
    replies->push_back(record_reply(id, code));
}

// 3204: a channel in use answers with its streams; any other does not.
void answer_stream_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    stream_capability cap{};
    cap.state = 1;
    cap.channel = channel;
    if (camera_channel_in_use(channel)) {
        discovery_memory &m = discovery();
        std::lock_guard<std::mutex> hold(m.lock);
        cap = capability(m.streams[channel]);
    }
    replies->push_back(record_reply(id, cap));
}

void answer_stream_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<stream_settings_request>(request);
    if (req.id >= 0 && req.id < MAX_CHANNELS) {
        discovery_memory &m = discovery();
        std::lock_guard<std::mutex> hold(m.lock);
        // Whether the camera can do smart streams is the camera's, not a setting.
        const int32_t support = m.streams[req.id].SupportSmartStream;
        m.streams[req.id] = req;
        m.streams[req.id].SupportSmartStream = support;
    }
    replies->push_back(record_reply(id, int32_t{0}));
}

// 3228: the listed channels (slot 0, then every slot up to the first 0)
// take the encoding; their smart stream settings stay.
void answer_stream_set_many(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<stream_settings_many>(request);
    discovery_memory &m = discovery();
    {
        std::lock_guard<std::mutex> hold(m.lock);
        for (int i = 0; i < MAX_CHANNELS && (i == 0 || req.chans[i] != 0); ++i) {
            const int32_t channel = req.chans[i];
            if (channel < 0 || channel >= MAX_CHANNELS)
                continue;
            m.streams[channel].encoding = req.encoding;
            m.streams[channel].videoTypeEnable = req.videoTypeEnable[i];
        }
    }
    replies->push_back(record_reply(id, int32_t{0}));
}

} // namespace

static const recorder_answer answers[] = {
    {3201, answer_camera_list},
    {3202, answer_camera_test},
    {3227, answer_camera_test},

    // Discovery, channel devices, and camera streams.
    {MSG_CAMERA_SEARCH, answer_camera_search},
    {MSG_CAMERA_ADDRESS, answer_camera_address},
    {MSG_CAMERA_ADDRESS_BATCH, answer_camera_address_batch},
    {MSG_CAMERA_ADDRESS_RESULTS, answer_camera_address_results},
    {MSG_CHANNEL_DEVICES, answer_channel_devices},
    {MSG_CHANNEL_DEVICE_TYPE, answer_channel_device_type},
    {MSG_DAEMON_COMMAND, answer_daemon_command},
    {MSG_CHIP_CODE, answer_chip_code},
    {MSG_STREAM_READ, answer_stream_read},
    {MSG_STREAM_SET, answer_stream_set},
    {MSG_STREAM_SET_MANY, answer_stream_set_many},
};
const std::span<const recorder_answer> camera_recorder_answers = answers;
