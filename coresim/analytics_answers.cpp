/*
 * Simulates the recorder's video analytics settings. Each channel whose camera is in use gets an
 * analytics_camera with one block for each kind of setting, built with factory values on first
 * access. Read messages copy a block out, and write messages replace it while keeping the stored
 * frame size of the blocks that have one. Reset, support and version queries only check that a
 * camera is there. All access goes through with_camera under one process-wide mutex, and the
 * ANSWERS table instantiates the answer_read and answer_write templates for each block type and
 * accessor.
 */
#include "analytics_answers.h"

#include <array>
#include <memory>
#include <mutex>

#include "records/channels.h"
#include "recorder.h"
#include "text.h"
#include "wire/analytics.h"

namespace {

constexpr int32_t FRAME_WIDTH = 1920;
constexpr int32_t FRAME_HEIGHT = 1080;

// The plain smart event blocks, by read message 3237 to 3243 (3241, the
// line crossing, keeps its own block).
constexpr int32_t FIRST_EVENT_READ = MSG_ENTRANCE_READ;
// One entry for each read id from entrance to human, inclusive; an entry is found by read_id -
// FIRST_EVENT_READ.
constexpr size_t EVENT_READS = MSG_HUMAN_READ - MSG_ENTRANCE_READ + 1;
// A write's read message: 3244 to 3250 answer 3237 to 3243.
constexpr int32_t WRITE_TO_READ = MSG_ENTRANCE_WRITE - MSG_ENTRANCE_READ;

struct analytics_camera {
    std::array<smart_event_block, EVENT_READS> events{};
    line_crossing_block line{};
    object_block object{};
    analysis_block analysis{};
    people_counting_block counting{};
    anpr_settings_block anpr{};
};

std::unique_ptr<analytics_camera> factory_camera(int32_t channel)
{
    // The blocks start zeroed by their {} initializers; only the nonzero factory values are set
    // after this.
    auto cam = std::make_unique<analytics_camera>();
    for (smart_event_block &event : cam->events) {
        event.channel = channel;
        event.sensitivity = 50;
        event.time = 10;
        event.size = 20;
        event.tracks = 1;
    }
    // The aggregate values follow the block's field order: the channel, a zero, then the 1920 by
    // 1080 frame, then the line's points.
    cam->line = {channel, 0, FRAME_WIDTH, FRAME_HEIGHT, {{480, 540, 1440, 540, 0}}};
    cam->object.channel = channel;
    cam->object.min_time = 30;
    cam->analysis = {channel, 0, 10, 0, 0, 0, FRAME_WIDTH, FRAME_HEIGHT, {0, 0, 48, 48},
                     {0, 0, FRAME_WIDTH, FRAME_HEIGHT}};
    cam->counting = {channel, 0, FRAME_WIDTH, FRAME_HEIGHT, 960, 0, 960, FRAME_HEIGHT, 1, 2, 1, 0, 0, 100, 0,
                     100, 0, 200};
    anpr_settings_block &anpr = cam->anpr;
    anpr.channel = channel;
    anpr.resolution_width = FRAME_WIDTH;
    anpr.resolution_height = FRAME_HEIGHT;
    anpr.area_width = FRAME_WIDTH;
    anpr.area_height = FRAME_HEIGHT;
    anpr.repeat_check_time_value = 10;
    anpr.post_tcp_port = 8080;
    copy_text(anpr.post_http_user, "poster");
    copy_text(anpr.post_http_password, "poster-pass");
    copy_text(anpr.post_http_url, "http://192.168.1.10/plates");
    anpr.confidence = 80;
    copy_text(anpr.cur_area, "area1");
    return cam;
}

struct analytics_memory {
    std::mutex lock;
    // A slot stays null until with_camera first touches that channel.
    std::array<std::unique_ptr<analytics_camera>, MAX_CHANNELS> cameras;
};

analytics_memory &memory()
{
    static analytics_memory m;
    return m;
}

// Runs use on the camera of channel when one is in use there; false when none is.
template <typename Use>
bool with_camera(int32_t channel, Use use)
{
    // These checks come before the lock; when they fail, use is not run and no camera is built.
    if (channel < 0 || channel >= MAX_CHANNELS || !camera_in_use(channel))
        return false;
    analytics_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    std::unique_ptr<analytics_camera> &cam = m.cameras[static_cast<size_t>(channel)];
    // Built on first access and kept from then on, so later reads see earlier writes.
    if (!cam)
        cam = factory_camera(channel);
    use(*cam);
    return true;
}

// The block a read message answers with, in the camera.
template <typename Block>
using block_of = Block &(*)(analytics_camera &cam, uint32_t read_id);

smart_event_block &event_block(analytics_camera &cam, uint32_t read_id)
{
    // read_id must lie within the EVENT_READS ids that start at FIRST_EVENT_READ; the table passes
    // only those ids.
    return cam.events[read_id - FIRST_EVENT_READ];
}
line_crossing_block &line_block(analytics_camera &cam, uint32_t)
{
    return cam.line;
}
object_block &object_of(analytics_camera &cam, uint32_t)
{
    return cam.object;
}
analysis_block &analysis_of(analytics_camera &cam, uint32_t)
{
    return cam.analysis;
}
people_counting_block &counting_of(analytics_camera &cam, uint32_t)
{
    return cam.counting;
}
anpr_settings_block &anpr_of(analytics_camera &cam, uint32_t)
{
    return cam.anpr;
}

template <typename Block, block_of<Block> Of>
void answer_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    // The block stays zeroed when no camera is in use, and that zeroed block is still sent as the
    // reply.
    Block block{};
    // Of receives the read message's own id, which event_block needs to pick its entry.
    with_camera(channel, [&](analytics_camera &cam) { block = Of(cam, id); });
    replies->push_back(record_reply(id, block));
}

// The camera frame stays the camera's own: pages send their canvas frame.
template <typename Block>
void keep_frame(const Block &, Block &)
{
}
void keep_frame(const line_crossing_block &old, line_crossing_block &kept)
{
    kept.width = old.width;
    kept.height = old.height;
}
void keep_frame(const analysis_block &old, analysis_block &kept)
{
    kept.width = old.width;
    kept.height = old.height;
}
void keep_frame(const people_counting_block &old, people_counting_block &kept)
{
    kept.width = old.width;
    kept.height = old.height;
}

template <typename Block, block_of<Block> Of, int32_t ReadOffset>
void answer_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // The channel is taken from the sent block itself; the reply is 0 when the block was stored
    // and 1 when no camera is in use.
    const Block sent = request_record<Block>(request);
    const bool kept = with_camera(sent.channel, [&](analytics_camera &cam) {
        // id - ReadOffset maps the write id to the accessor's read id; with SAME the accessors
        // ignore it.
        Block &block = Of(cam, id - ReadOffset);
        // The old block is copied before the overwrite so that keep_frame can put its width and
        // height back.
        const Block old = block;
        block = sent;
        keep_frame(old, block);
    });
    replies->push_back(record_reply(id, int32_t{kept ? 0 : 1}));
}

void answer_reset(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // The use does nothing. The reply is 0 when the channel has a camera in use, whose factory
    // blocks are built on first access, and 1 otherwise.
    const bool known = with_camera(request_record<vca_reset>(request).channel, [](analytics_camera &) {});
    replies->push_back(record_reply(id, int32_t{known ? 0 : 1}));
}

void answer_support(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    vca_support_record record{};
    record.support = with_camera(request_record<channel_id_msg>(request).channel, [](analytics_camera &) {}) ? 1 : 0;
    // The type is set equal to the support flag, 1 or 0.
    record.type = record.support;
    replies->push_back(record_reply(id, record));
}

void answer_version(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // Both version fields start at 0 and stay that way when no camera is in use.
    vca_version_record record{request_record<channel_id_msg>(request).channel, 0, 0};
    if (with_camera(record.channel, [](analytics_camera &) {})) {
        record.vca_support = 1;
        record.vca_version = 2;
    }
    replies->push_back(record_reply(id, record));
}

// The read offset for blocks whose accessors ignore the id.
constexpr int32_t SAME = 0;

// Each read or write id is bound to a template instance that fixes the block type, the accessor
// and, for writes, the offset back to the read id.
constexpr recorder_answer ANSWERS[] = {
    {MSG_ENTRANCE_READ, answer_read<smart_event_block, event_block>},
    {MSG_EXIT_READ, answer_read<smart_event_block, event_block>},
    {MSG_ADVANCED_MOTION_READ, answer_read<smart_event_block, event_block>},
    {MSG_TAMPER_READ, answer_read<smart_event_block, event_block>},
    {MSG_LINE_CROSSING_READ, answer_read<line_crossing_block, line_block>},
    {MSG_LOITERING_READ, answer_read<smart_event_block, event_block>},
    {MSG_HUMAN_READ, answer_read<smart_event_block, event_block>},
    {MSG_ENTRANCE_WRITE, answer_write<smart_event_block, event_block, WRITE_TO_READ>},
    {MSG_EXIT_WRITE, answer_write<smart_event_block, event_block, WRITE_TO_READ>},
    {MSG_ADVANCED_MOTION_WRITE, answer_write<smart_event_block, event_block, WRITE_TO_READ>},
    {MSG_TAMPER_WRITE, answer_write<smart_event_block, event_block, WRITE_TO_READ>},
    {MSG_LINE_CROSSING_WRITE, answer_write<line_crossing_block, line_block, SAME>},
    {MSG_LOITERING_WRITE, answer_write<smart_event_block, event_block, WRITE_TO_READ>},
    {MSG_HUMAN_WRITE, answer_write<smart_event_block, event_block, WRITE_TO_READ>},
    {MSG_OBJECT_READ, answer_read<object_block, object_of>},
    {MSG_OBJECT_WRITE, answer_write<object_block, object_of, SAME>},
    {MSG_ANALYSIS_READ, answer_read<analysis_block, analysis_of>},
    {MSG_ANALYSIS_WRITE, answer_write<analysis_block, analysis_of, SAME>},
    {MSG_PEOPLE_COUNTING_READ, answer_read<people_counting_block, counting_of>},
    {MSG_PEOPLE_COUNTING_WRITE, answer_write<people_counting_block, counting_of, SAME>},
    {MSG_ANPR_SETTINGS_READ, answer_read<anpr_settings_block, anpr_of>},
    {MSG_ANPR_SETTINGS_WRITE, answer_write<anpr_settings_block, anpr_of, SAME>},
    {MSG_VCA_SUPPORT_READ, answer_support},
    {MSG_VCA_VERSION_READ, answer_version},
    {MSG_VCA_RESET, answer_reset},
};

} // namespace

// Exported as a span over the table above, for lookup by message id.
const std::span<const recorder_answer> analytics_recorder_answers = ANSWERS;
