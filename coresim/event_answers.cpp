#include "event_answers.h"

#include "paths.h"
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

static const recorder_answer answers[] = {
    {3206, answer_camera_motion_map},
};
const std::span<const recorder_answer> event_recorder_answers = answers;
