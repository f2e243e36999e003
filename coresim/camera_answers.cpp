#include "camera_answers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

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

static const recorder_answer answers[] = {
    {3201, answer_camera_list},
    {3202, answer_camera_test},
    {3227, answer_camera_test},
};
const std::span<const recorder_answer> camera_recorder_answers = answers;
