/*
 * Answers the simulated recorder's PTZ messages. Presets and tours the client sends are written
 * into one process-wide table per channel, guarded by a mutex. The list answer first builds the
 * factory presets, tour and pattern, then overlays whatever that table holds for the channel. Set,
 * store and delete messages never reply. The capability, command and status answers look only at
 * whether the channel's stored camera record is enabled. Channels outside 0 to MAX_CHANNELS-1, and
 * preset or tour numbers outside their ranges, are dropped silently.
 */
#include "ptz_answers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "recorder.h"
#include "text.h"
#include "wire/ptz.h"

namespace {

// Factory presets take slots 1 to 4 of the list, and slot 0 stays zeroed; the factory tour visits
// them in that order.
constexpr int FACTORY_PRESETS = 4;
constexpr int32_t FACTORY_DWELL_SECONDS = 10;
constexpr int32_t FACTORY_TOUR_SPEED = 5;

// Presets the client set by name and tours the recorder stored or deleted,
// per channel; connections are served on threads of their own, so every
// use holds the lock.
struct ptz_memory {
    std::mutex lock;
    // Indexed [channel][preset id]. A slot counts only once its enable is set, so zeroed slots
    // leave the factory entry in place when listing.
    std::array<std::array<ptz_preset, PTZ_PRESETS>, MAX_CHANNELS> set{};
    // Indexed [channel][tour number - 1]. An empty optional means the recorder never touched that
    // tour; a deleted tour holds an empty ptz_tour, which hides the factory one.
    std::array<std::array<std::optional<ptz_tour>, PTZ_TOURS>, MAX_CHANNELS> tours{};
};

ptz_memory &memory()
{
    // A function-local static is built on first use, and its construction is thread-safe; it lives
    // for the whole process.
    static ptz_memory m;
    return m;
}

bool known_channel(int32_t channel)
{
    return channel >= 0 && channel < MAX_CHANNELS;
}

// Presets 1 to 4, a tour over them (tour 1) and pattern 1.
void factory_lists(ptz_preset_list *list)
{
    // For example, p = 3 gives presets[3] the name "Preset 3" and sets tour point 2 to preset 3,
    // with a 10-second dwell and speed 5.
    for (int p = 1; p <= FACTORY_PRESETS; ++p) {
        list->presets[p].enable = 1;
        std::snprintf(list->presets[p].name, sizeof list->presets[p].name, "Preset %d", p);
        list->tours[0].preset_ids[p - 1] = p;
        list->tours[0].dwell_times[p - 1] = FACTORY_DWELL_SECONDS;
        list->tours[0].speeds[p - 1] = FACTORY_TOUR_SPEED;
    }
    list->patterns[0] = 1;
}

} // namespace

void answer_preset_command(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const ptz_control_block block = request_record<ptz_control_block>(request);
    // The preset id indexes the array directly, so it matches the slot numbering used by the list
    // answer.
    if (block.action != PTZ_ACTION_SET_PRESET || !known_channel(block.channel) || block.preset_id < 0 ||
        block.preset_id >= PTZ_PRESETS)
        return;
    ptz_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    // Setting the same id again overwrites both the name and the slot.
    ptz_preset &preset = m.set[block.channel][block.preset_id];
    preset.enable = 1;
    copy_text(preset.name, field_text(block.preset_name));
}

// Both requests start with the channel; the fisheye stream does not change
// what the simulated camera holds.
void answer_preset_list(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const ptz_channel_msg asked = request_record<ptz_channel_msg>(request);
    auto list = std::make_unique<ptz_preset_list>();
    *list = {};
    factory_lists(list.get());
    // An unknown channel still gets the factory lists.
    if (known_channel(asked.channel)) {
        ptz_memory &m = memory();
        std::lock_guard<std::mutex> hold(m.lock);
        for (int p = 0; p < PTZ_PRESETS; ++p)
            if (m.set[asked.channel][p].enable)
                list->presets[p] = m.set[asked.channel][p];
        // A stored tour, or a deleted one, replaces the factory tour at that index; after a delete
        // of tour 1 the list shows it empty.
        for (int t = 0; t < PTZ_TOURS; ++t)
            if (m.tours[asked.channel][t])
                list->tours[t] = *m.tours[asked.channel][t];
    }
    replies->push_back(record_reply(id, *list));
}

void answer_tour_stored(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const ptz_tour_notice notice = request_record<ptz_tour_notice>(request);
    // Tour numbers are 1-based on the wire, so tour 1 is index 0.
    if (!known_channel(notice.channel) || notice.tour < 1 || notice.tour > PTZ_TOURS)
        return;
    ptz_tour tour{};
    // The count is clamped to [0, PTZ_TOUR_POINTS]. A negative count stores an empty tour, and
    // points past the count stay zero.
    for (int p = 0; p < std::clamp(notice.point_count, 0, PTZ_TOUR_POINTS); ++p) {
        tour.preset_ids[p] = notice.points[p].preset_id;
        tour.dwell_times[p] = notice.points[p].dwell_time;
        tour.speeds[p] = notice.points[p].speed;
    }
    ptz_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    // The whole tour is replaced, so a shorter store also clears the extra points of a longer
    // earlier one.
    m.tours[notice.channel][notice.tour - 1] = tour;
}

void answer_tour_deleted(uint32_t, std::span<const uint8_t> request, std::vector<sim_reply> *)
{
    const ptz_tour_command command = request_record<ptz_tour_command>(request);
    if (!known_channel(command.channel) || command.tour < 1 || command.tour > PTZ_TOURS)
        return;
    ptz_memory &m = memory();
    std::lock_guard<std::mutex> hold(m.lock);
    m.tours[command.channel][command.tour - 1] = ptz_tour{};
}

void answer_ptz_capability(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const ptz_channel_msg asked = request_record<ptz_channel_msg>(request);
    // The stored camera record is read afresh on each request.
    replies->push_back(record_reply(id, int32_t{camera_in_use(asked.channel) ? 0 : -1}));
}

void answer_camera_ptz_command(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const camera_ptz_command asked = request_record<camera_ptz_command>(request);
    replies->push_back(record_reply(id, int32_t{camera_in_use(asked.chnid) ? 0 : -1}));
}

void answer_camera_ptz_status(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const ptz_channel_msg asked = request_record<ptz_channel_msg>(request);
    const camera_ptz_status status{asked.channel, camera_in_use(asked.channel) ? 1 : 0};
    replies->push_back(record_reply(id, status));
}

// Dispatch scans this table by id; 1265 and 1268 share one answer.
static const recorder_answer answers[] = {
    {1253, answer_preset_command},
    {1264, answer_tour_stored},
    {1257, answer_tour_deleted},
    {1265, answer_preset_list},
    {1268, answer_preset_list},
    {1262, answer_ptz_capability},
    {3361, answer_camera_ptz_command},
    {3363, answer_camera_ptz_status},
};
const std::span<const recorder_answer> ptz_recorder_answers = answers;
