/*
 * Keeps a simulated camera per channel for the image, schedule, camera-motion and tracking
 * messages. One camera_image per channel lives in a shared array guarded by a single mutex,
 * created from factory_image on first touch by either a read or a write, and kept for the life of
 * the process. Reads go through read_camera_image, which checks the channel, copies the camera's
 * state into the reply shape under the lock, and replies after unlocking. Writes go through
 * change_cameras, which applies a change to each valid listed channel and then answers 0.
 * answer_motion_state and answer_event_query use none of this memory: the first reads the config
 * store and the second only formats text.
 */
#include "image_answers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "paths.h"
#include "records/camera.h"
#include "text.h"
#include "wire/cameras.h"

namespace {

// What a camera keeps of its image and its own detection.
struct camera_image {
    // The image blocks returned whole by the A and B reads; the writes merge into them.
    image_block_a a{};
    image_block_b b{};
    // Profiles and areas are kept in their reply shapes, so a read copies them straight out.
    image_profiles_reply profiles{};
    image_areas_reply areas{};
    weekly_schedule schedule_a{};
    exposure_week exposure{};
    weekly_schedule schedule_c{};
    camera_motion_settings motion{};
    auto_tracking tracking{};
    // Keys never written read back with an empty value; a write to an existing key replaces its
    // value.
    std::map<std::string, std::string> params; // the camera's web settings, by key
};

// Reported in image blocks A and B and in the areas reply.
constexpr const char SDK_VERSION[] = "SIM-SDK 3.2";

// These two overloads let all_day reach the start time, end time and action of a span whether it
// is a plain span or an exposure span, so one template serves both kinds of week.
schedule_span &times_of(schedule_span &span)
{
    return span;
}

schedule_span &times_of(exposure_span &span)
{
    return span.span;
}

// Days 0 to 6 armed all day (span 0, action 1).
template <typename Week>
void all_day(Week *week)
{
    // Only the first CAMERA_WEEK_SHOWN_DAYS days and only span 0 of each day are filled; every
    // other span stays zero.
    for (int d = 0; d < CAMERA_WEEK_SHOWN_DAYS; ++d) {
        schedule_span &times = times_of(week->days[d].spans[0]);
        copy_text(times.start_time, "00:00");
        copy_text(times.end_time, "24:00");
        times.action_type = 1;
    }
}

// A camera as it leaves the factory: automatic day and night, mid-range
// levels, one profile for the whole day, no areas, armed all week.
std::unique_ptr<camera_image> factory_image(int32_t channel)
{
    // Every field not set below keeps its zero initializer.
    auto cam = std::make_unique<camera_image>();
    image_block_a &a = cam->a;
    a.smartir = 1;
    a.wdrlevel = 50;
    a.wdrstophour = 23;
    a.wdrstopminute = 59;
    a.redgain = 50;
    a.bluegain = 50;
    a.defoglevel = 50;
    a.aflevel = 50;
    a.hlclevel = 50;
    copy_text(a.sdkversion, SDK_VERSION);

    image_block_b &b = cam->b;
    b.modestarthour = 6;
    b.modestophour = 18;
    b.ircutaddaytonight = 5;
    b.ircutadnighttoday = 5;
    b.smartIRType = 1;
    b.nearIRLevel = 50;
    b.farIRLevel = 50;
    b.midIRLevel = 50;
    b.smartIrLimit = 100;
    copy_text(b.chipninterface, "SIM-ISP");
    copy_text(b.sensortype, "SIM-4M");
    copy_text(b.productmodel, "SIM-IPC-4M");
    copy_text(b.softversion, "V2.1.0");
    b.whiteLedLevel = 50;
    copy_text(b.sdkversion, SDK_VERSION);
    b.keepCorrectAspectRatio = 1;

    // Profile 0 covers the whole day up to hour 24; the other profiles stay zero.
    image_profile &day = cam->profiles.profiles[0];
    day.enable = 1;
    day.endHour = 24;
    day.exposureLevel = 50;
    day.minShutter = 1;
    day.maxShutter = 30;
    day.gainLevel = 50;
    day.irCutLatency = 5;

    copy_text(cam->areas.sdkversion, SDK_VERSION);
    all_day(&cam->schedule_a);
    all_day(&cam->exposure);
    all_day(&cam->schedule_c);

    camera_motion_settings &m = cam->motion;
    // The motion and tracking settings carry their channel; answer_camera_motion_write keeps it.
    m.chnid = channel;
    m.sensitivity = 50;
    m.minsize = 5;
    m.mintime = 1;
    m.adaptability = 1;
    all_day(&m.effective);
    // Each day also gets its whole-day flag on top of its 00:00–24:00 span.
    for (schedule_day &d : m.effective.days)
        d.wholeday_enable = 1;

    cam->tracking.chnid = channel;
    cam->tracking.sensitivity = 50;
    cam->tracking.time = 10;
    all_day(&cam->tracking.schedule);
    return cam;
}

struct image_memory {
    std::mutex lock;
    // A camera is allocated only on first use; untouched channels stay null.
    std::array<std::unique_ptr<camera_image>, MAX_CHANNELS> cameras;
};

image_memory &memory()
{
    static image_memory m;
    return m;
}

bool known_channel(int32_t channel)
{
    // camera() indexes the array without a check, so every caller must test this first.
    return channel >= 0 && channel < MAX_CHANNELS;
}

// The camera of a channel 0 to 63, made at its first use; the caller holds
// the lock.
camera_image &camera(image_memory &m, int32_t channel)
{
    std::unique_ptr<camera_image> &cam = m.cameras[static_cast<size_t>(channel)];
    if (!cam)
        cam = factory_image(channel);
    return *cam;
}

// Runs change on the camera of every listed channel 0 to 63 (a write's
// channel slots; -1 and other values name none), then answers 0.
template <typename Change>
void change_cameras(uint32_t id, std::span<const int32_t> channels, std::vector<sim_reply> *replies, Change change)
{
    // The lock is held across all channels, so a multi-channel write reaches readers all at once.
    image_memory &m = memory();
    {
        std::lock_guard<std::mutex> hold(m.lock);
        for (int32_t channel : channels)
            if (known_channel(channel))
                change(camera(m, channel));
    }
    // The write answers 0 even when no listed channel was valid.
    replies->push_back(record_reply(id, int32_t{0}));
}

// Answers a read of the channel asked for with what read makes of its camera.
template <typename Reply, typename Read>
void read_camera_image(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies, Read read)
{
    const int32_t channel = request_record<channel_id_msg>(request).channel;
    // An out-of-range channel gets no reply at all.
    if (!known_channel(channel))
        return;
    auto reply = std::make_unique<Reply>();
    *reply = {};
    {
        image_memory &m = memory();
        std::lock_guard<std::mutex> hold(m.lock);
        // The read copies out under the lock; record_reply runs after the lock is released.
        read(camera(m, channel), channel, reply.get());
    }
    replies->push_back(record_reply(id, *reply));
}

void answer_image_a_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<image_a_reply>(id, request, replies, [](const camera_image &cam, int32_t channel, image_a_reply *r) {
        *r = {channel, cam.a};
    });
}

// The fields a write sends as 0 stay the camera's.
void answer_image_a_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<image_a_request>(request);
    change_cameras(id, req.channels, replies, [&req](camera_image &cam) {
        image_block_a a = req.block;
        // dismode, exposurectrl and sdkversion always keep the camera's values, whatever the write
        // carries; every other field of block A is taken as written.
        a.dismode = cam.a.dismode;
        a.exposurectrl = cam.a.exposurectrl;
        copy_text(a.sdkversion, field_text(cam.a.sdkversion));
        cam.a = a;
    });
}

void answer_image_b_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<image_b_message>(id, request, replies,
                                       [](const camera_image &cam, int32_t channel, image_b_message *r) {
                                           *r = {channel, cam.b};
                                       });
}

void answer_image_b_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<image_b_message>(request);
    // This write names a single channel, so only that camera changes.
    change_cameras(id, std::span(&req.channel, 1), replies, [&req](camera_image &cam) {
        // What the camera reports of itself is not the client's to change.
        image_block_b b = cam.b;
        const image_block_b &w = req.block;
        // Only the fields listed here are taken from the write; everything else, such as the
        // model, sensor and versions, stays as the camera had it.
        b.colorkiller = w.colorkiller;
        b.modestarthour = w.modestarthour;
        b.modestartminute = w.modestartminute;
        b.modestophour = w.modestophour;
        b.modestopminute = w.modestopminute;
        b.exposurectrl = w.exposurectrl;
        b.lighttype = w.lighttype;
        b.mirctrl = w.mirctrl;
        b.localdisplay = w.localdisplay;
        b.ircutaddaytonight = w.ircutaddaytonight;
        b.ircutadnighttoday = w.ircutadnighttoday;
        b.corridormode = w.corridormode;
        b.imagerotation = w.imagerotation;
        b.saveCorridor = w.saveCorridor;
        b.smartIRType = w.smartIRType;
        b.nearIRLevel = w.nearIRLevel;
        b.farIRLevel = w.farIRLevel;
        b.midIRLevel = w.midIRLevel;
        b.lencorrect = w.lencorrect;
        b.fovadjust = w.fovadjust;
        b.smokeddomecover = w.smokeddomecover;
        b.whiteLedLevel = w.whiteLedLevel;
        b.dnRefocus = w.dnRefocus;
        b.keepCorrectAspectRatio = w.keepCorrectAspectRatio;
        cam.b = b;
    });
}

// 3225: the value last set under the key, empty for one never set.
void answer_camera_param_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<camera_param_request>(request);
    read_camera_image<camera_param_reply>(
        id, request, replies, [&req](const camera_image &cam, int32_t channel, camera_param_reply *r) {
            // Echoes page, web_page and key back; value stays zeroed when the key was never set.
            r->channel = channel;
            copy_text(r->page, field_text(req.page));
            copy_text(r->web_page, field_text(req.web_page));
            copy_text(r->key, field_text(req.key));
            const auto value = cam.params.find(std::string(field_text(req.key)));
            if (value != cam.params.end())
                copy_text(r->value, value->second);
        });
}

void answer_camera_param_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<camera_param_request>(request);
    change_cameras(id, std::span(&req.channel, 1), replies, [&req](camera_image &cam) {
        cam.params[std::string(field_text(req.key))] = std::string(field_text(req.value));
    });
}

void answer_profiles_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<image_profiles_reply>(
        id, request, replies,
        [](const camera_image &cam, int32_t, image_profiles_reply *r) { *r = cam.profiles; });
}

// Only the profiles the request marks change.
void answer_profiles_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<image_profiles_request>(request);
    change_cameras(id, std::span(&req.channel, 1), replies, [&req](camera_image &cam) {
        // For example, a request marking only profile 2 changes only profile 2; the stored copy's
        // marker is reset to 0, so later reads show no profile as marked.
        for (int p = 0; p < IMAGE_PROFILES; ++p) {
            if (req.profiles[p].marker != 1)
                continue;
            cam.profiles.profiles[p] = req.profiles[p];
            cam.profiles.profiles[p].marker = 0;
        }
    });
}

void answer_areas_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<image_areas_reply>(id, request, replies,
                                         [](const camera_image &cam, int32_t, image_areas_reply *r) { *r = cam.areas; });
}

void answer_areas_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto req = request_record<image_areas_request>(request);
    // The count is clamped to 0..MAX_CHANNELS: -3 lists no channels, and 100 lists MAX_CHANNELS
    // slots.
    const size_t listed = static_cast<size_t>(std::clamp(req.count, 0, MAX_CHANNELS));
    change_cameras(id, std::span(req.channels, listed), replies, [&req](camera_image &cam) {
        cam.areas.enable = req.enable;
        // The enable flag and every area are replaced; sdkversion stays as it was.
        std::copy(std::begin(req.areas), std::end(req.areas), cam.areas.areas);
    });
}

// The member pointer lets one function serve both schedule_a and schedule_c, chosen in the answer
// table.
template <weekly_schedule camera_image::*week>
void answer_schedule_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<camera_schedule_reply>(
        id, request, replies,
        [](const camera_image &cam, int32_t channel, camera_schedule_reply *r) { *r = {channel, cam.*week}; });
}

template <weekly_schedule camera_image::*week>
void answer_schedule_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    // The lambda captures the request by reference; this is sound because change_cameras runs it
    // before returning.
    auto req = std::make_unique<camera_schedule_request>(request_record<camera_schedule_request>(request));
    change_cameras(id, req->channels, replies, [&req](camera_image &cam) { cam.*week = req->week; });
}

void answer_exposure_schedule_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<exposure_schedule_reply>(
        id, request, replies,
        [](const camera_image &cam, int32_t channel, exposure_schedule_reply *r) { *r = {channel, cam.exposure}; });
}

void answer_exposure_schedule_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    auto req = std::make_unique<exposure_schedule_request>(request_record<exposure_schedule_request>(request));
    change_cameras(id, req->channels, replies, [&req](camera_image &cam) { cam.exposure = req->week; });
}

void answer_camera_motion_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<camera_motion_settings>(
        id, request, replies,
        [](const camera_image &cam, int32_t, camera_motion_settings *r) { *r = cam.motion; });
}

// Every channel of the mask takes the settings as its own.
void answer_camera_motion_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    auto req = std::make_unique<camera_motion_request>(request_record<camera_motion_request>(request));
    // The channels are a 64-bit mask built from a high half and a low half, with bit n standing
    // for channel n: high 1 and low 0 select only channel 32.
    const uint64_t mask = uint64_t{req->channels.high} << 32 | req->channels.low;
    const channel_list_msg listed = channel_list_of(mask);
    change_cameras(id, std::span(listed.channels, static_cast<size_t>(listed.count)), replies,
                   [&req](camera_image &cam) {
                       // Each camera keeps its own chnid, so after a multi-channel write every
                       // camera's motion settings still name their own channel.
                       const int32_t channel = cam.motion.chnid;
                       cam.motion = req->settings;
                       cam.motion.chnid = channel;
                   });
}

void answer_tracking_read(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    read_camera_image<auto_tracking>(id, request, replies,
                                     [](const camera_image &cam, int32_t, auto_tracking *r) { *r = cam.tracking; });
}

void answer_tracking_write(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    auto req = std::make_unique<auto_tracking>(request_record<auto_tracking>(request));
    // The request's chnid picks the camera, and the whole struct is stored, chnid included.
    change_cameras(id, std::span(&req->chnid, 1), replies, [&req](camera_image &cam) { cam.tracking = *req; });
}

// 3307: the cameras in use see motion in turns: each channel for about
// four seconds in every twelve.
void answer_motion_state(uint32_t id, std::span<const uint8_t>, std::vector<sim_reply> *replies)
{
    // turn advances every 4 s, and a channel moves when (turn + channel) % 3 is 0, so channels 0,
    // 3, 6… move together; at turn 10, channels 2, 5, 8… move. The camera records are re-read for
    // every channel on each call, and only enabled cameras can move.
    const long turn = static_cast<long>(std::time(nullptr) / 4);
    uint64_t moving = 0;
    for (int32_t channel = 0; channel < MAX_CHANNELS; ++channel) {
        camera_record cam;
        read_camera(PATH_CONFIG_DB, channel, &cam);
        if (cam.enable == 1 && (turn + channel) % 3 == 0)
            moving |= uint64_t{1} << channel;
    }
    replies->push_back(record_reply(id, mask_msg(moving)));
}

// 3360: a short text naming what was asked; the simulated cameras log no events.
void answer_event_query(uint32_t id, std::span<const uint8_t> request, std::vector<sim_reply> *replies)
{
    const auto query = request_record<camera_event_query>(request);
    char text[160];
    // %.* prints only the text length of the time field, not past it.
    const int n = std::snprintf(text, sizeof text, "channel %d: no events of type %d/%d since %.*s", query.chnid,
                                query.mainType, query.subType, static_cast<int>(field_text(query.time).size()),
                                query.time);
    // snprintf returns the length it would have written, so on truncation the length is cut to
    // what fits without the terminator; on an error, nothing is sent.
    const size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof text - 1);
    // The reply is raw text, not a record, under id + REPLY_TYPE_OFFSET.
    replies->push_back({id + REPLY_TYPE_OFFSET, std::vector<uint8_t>(text, text + length), 0});
}

} // namespace

static const recorder_answer answers[] = {
    {MSG_IMAGE_A_READ, answer_image_a_read},
    {MSG_IMAGE_A_WRITE, answer_image_a_write},
    {MSG_IMAGE_B_READ, answer_image_b_read},
    {MSG_IMAGE_B_WRITE, answer_image_b_write},
    {MSG_CAMERA_PARAM_READ, answer_camera_param_read},
    {MSG_CAMERA_PARAM, answer_camera_param_write},
    {MSG_IMAGE_PROFILES_READ, answer_profiles_read},
    {MSG_IMAGE_PROFILES_WRITE, answer_profiles_write},
    {MSG_IMAGE_AREAS_READ, answer_areas_read},
    {MSG_IMAGE_AREAS_WRITE, answer_areas_write},
    {MSG_CAMERA_SCHEDULE_A_READ, answer_schedule_read<&camera_image::schedule_a>},
    {MSG_CAMERA_SCHEDULE_A_WRITE, answer_schedule_write<&camera_image::schedule_a>},
    {MSG_EXPOSURE_SCHEDULE_READ, answer_exposure_schedule_read},
    {MSG_EXPOSURE_SCHEDULE_WRITE, answer_exposure_schedule_write},
    {MSG_CAMERA_SCHEDULE_C_READ, answer_schedule_read<&camera_image::schedule_c>},
    {MSG_CAMERA_SCHEDULE_C_WRITE, answer_schedule_write<&camera_image::schedule_c>},
    {MSG_CAMERA_MOTION_SETTINGS_READ, answer_camera_motion_read},
    {MSG_CAMERA_MOTION_SETTINGS_WRITE, answer_camera_motion_write},
    {MSG_AUTO_TRACKING_READ, answer_tracking_read},
    {MSG_AUTO_TRACKING_WRITE, answer_tracking_write},
    {MSG_MOTION_STATE, answer_motion_state},
    {MSG_CAMERA_EVENT_QUERY, answer_event_query},
};
const std::span<const recorder_answer> image_recorder_answers = answers;
