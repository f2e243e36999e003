#include "overlay_answers.h"

#include <array>
#include <mutex>

#include "paths.h"
#include "recorder.h"
#include "records/osd.h"
#include "records/privacy_mask.h"
#include "store.h"
#include "text.h"
#include "wire/events.h"

namespace {

// What a camera answers to an overlay it cannot take.
constexpr int32_t OVERLAY_REFUSED = 1;
constexpr char CAMERA_SDK_VERSION[] = "SIM-SDK 1.0";

struct overlay_memory {
    std::mutex lock;
    std::array<camera_osd, MAX_CHANNELS> osd{};
    std::array<bool, MAX_CHANNELS> set{};
};

overlay_memory &memory()
{
    static overlay_memory m;
    return m;
}

bool valid(int32_t channel)
{
    return channel >= 0 && channel < MAX_CHANNELS;
}

// A camera that was never set shows the channel's name and the date on
// both streams.
camera_osd factory_osd(int32_t channel)
{
    camera_osd osd{};
    osd.ch = channel;
    read_osd_name(PATH_CONFIG_DB, channel, osd.text_name, sizeof osd.text_name);
    copy_text(osd.text_name_sub, field_text(osd.text_name));
    osd.enable_text = osd.enable_date = 1;
    osd.enable_text_sub = osd.enable_date_sub = 1;
    return osd;
}

// 3211: the overlay of a camera in use; channel -1 where there is none.
void answer_camera_osd(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    camera_osd osd{};
    osd.ch = -1;
    if (camera_in_use(channel)) {
        overlay_memory &m = memory();
        std::lock_guard<std::mutex> hold(m.lock);
        osd = m.set[static_cast<size_t>(channel)] ? m.osd[static_cast<size_t>(channel)] : factory_osd(channel);
    }
    replies->push_back(record_reply(id, osd));
}

// 3210: a camera in use takes the overlay and remembers it.
void answer_camera_osd_set(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const camera_osd osd = request_record<camera_osd>(request);
    int32_t result = OVERLAY_REFUSED;
    if (valid(osd.ch) && camera_in_use(osd.ch)) {
        overlay_memory &m = memory();
        std::lock_guard<std::mutex> hold(m.lock);
        m.osd[static_cast<size_t>(osd.ch)] = osd;
        m.set[static_cast<size_t>(osd.ch)] = true;
        result = 0;
    }
    replies->push_back(record_reply(id, result));
}

// An area the page left out: the block holds eight, zeroed where unused.
bool blank(const privacy_area_block &a)
{
    return a.area_id == 0 && a.enable == 0 && a.start_x == 0 && a.start_y == 0 && a.area_width == 0 &&
           a.area_height == 0 && a.fill_color == 0;
}

// 2509: the masks go into the stored records of the target channels; what
// the block does not carry (areas the page left out after the first, the
// picture size, the rest) stays.
void answer_privacy_mask_set(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const privacy_mask_block block = request_record<privacy_mask_block>(request);
    const uint64_t targets = uint64_t{block.targets.low} | uint64_t{block.targets.high} << 32;
    store_change(PATH_CONFIG_DB, [&] {
        for (int c = 0; c < MAX_CHANNELS; ++c) {
            if (!((targets >> c) & 1u))
                continue;
            privacy_mask_record r;
            read_privacy_mask(PATH_CONFIG_DB, c, &r);
            for (int k = 0; k < PRIVACY_AREAS; ++k) {
                const privacy_area_block &from = block.areas[k];
                if (k > 0 && blank(from))
                    continue;
                privacy_area &to = r.area[k];
                to.area_id = from.area_id;
                to.enable = from.enable;
                to.start_x = from.start_x;
                to.start_y = from.start_y;
                to.area_width = from.area_width;
                to.area_height = from.area_height;
                to.fill_color = from.fill_color;
            }
            write_privacy_mask(PATH_CONFIG_DB, &r);
        }
        return 0;
    });
}

// 2502: a camera in use shows the stored masks of its channel; any other
// channel answers a record with no areas in use.
void answer_camera_privacy_masks(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    camera_privacy_mask mask{};
    mask.channel = channel;
    copy_text(mask.sdk_version, CAMERA_SDK_VERSION);
    if (camera_in_use(channel)) {
        privacy_mask_record r;
        read_privacy_mask(PATH_CONFIG_DB, channel, &r);
        mask.num = PRIVACY_AREAS;
        for (int k = 0; k < PRIVACY_AREAS; ++k) {
            const privacy_area &from = r.area[k];
            mask.areas[k] = {from.area_id, from.enable, from.start_x, from.start_y,
                             from.area_width, from.area_height, from.fill_color, {}};
            if (from.enable && from.area_id >= 0 && from.area_id < 32) {
                mask.enable = 1;
                mask.area_enable = static_cast<int32_t>(static_cast<uint32_t>(mask.area_enable) | 1u << from.area_id);
            }
        }
    }
    replies->push_back(record_reply(id, mask));
}

// 3232: the simulated cameras are no fisheye cameras: ceiling mount, the
// whole circle, no correction; a channel without a camera answers -1.
void answer_fisheye(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    const fisheye_settings f{channel, 0, 0, 0, camera_in_use(channel) ? 0 : -1};
    replies->push_back(record_reply(id, f));
}

} // namespace

static const recorder_answer answers[] = {
    {MSG_CAMERA_OSD_READ, answer_camera_osd},
    {MSG_CAMERA_OSD_SET, answer_camera_osd_set},
    {MSG_PRIVACY_MASK_SET, answer_privacy_mask_set},
    {MSG_PRIVACY_MASK_READ, answer_camera_privacy_masks},
    {MSG_FISHEYE_READ, answer_fisheye},
};
const std::span<const recorder_answer> overlay_recorder_answers = answers;
