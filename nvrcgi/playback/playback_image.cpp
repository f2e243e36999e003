// The picture of a channel's playback: brightness, contrast, saturation,
// sharpness and noise reduction, each 0 to 255 (128 the neutral value).
// The daemon applies them; nothing is stored.
#include "playback.h"

#include <cmath>

#include "json_read.h"
#include "json_util.h"
#include "json_write.h"
#include "log_detail.h"
#include "messaging.h"
#include "oplog.h"
#include "output.h"
#include "wire/playback.h"

namespace {

// Operation-log sub_type that log_image_change records when on_image_set changes a channel's
// picture.
enum : int64_t { OP_IMAGE_CHANGE = 217 };
// The level on_image_reset sends for each of the five picture values.
constexpr int32_t NEUTRAL = 128;

// v of 0 to 255 as a percentage, to the nearest, a half going up.
int32_t percent(int32_t v)
{
    // Maps 0 to 255 onto 0 to 100. Example: 128 gives 12800 / 255 = 50.196, plus 0.5 is 50.696,
    // which floors to 50; 255 gives 100 and 0 gives 0.
    return static_cast<int32_t>(std::floor(v * 100.0 / 255.0 + 0.5));
}

// A required value of 0 to 255.
bool level(json_object *body, const char *key, int32_t *out)
{
    // Fails when the member is absent or unreadable, or when it lies outside 0 to 255; out may
    // already be written when only the range test fails, so callers drop the request.
    return json_member_int(body, key, out) && *out >= 0 && *out <= 255;
}

void log_image_change(const image_settings &s)
{
    op_log_record rec;
    op_log_init(&rec);
    rec.sub_type = OP_IMAGE_CHANGE;
    rec.param_type = OP_LOG_PARAM_NONE;
    // The log takes the channel 1-based and the levels as percentages. For example, channel 0 with
    // brightness 128 is logged as channel 1 with brightness 50.
    rec.channel = s.channel + 1;
    const image_log_detail detail{percent(s.brightness), percent(s.contrast), percent(s.saturation),
                                  percent(s.sharpness), percent(s.noise_reduction)};
    kxfs_log_pack_detail(rec.detail, LOG_DETAIL_IMAGE, &detail, sizeof detail);
    // Only on_image_set logs; a reset sends the neutral values without a log record.
    op_log_send(playback_reply, &rec);
}

} // namespace

void on_image_read(const char *arg)
{
    int32_t channel = 0;
    if (!channel_query(arg, &channel))
        return;
    // daemon_ask yields what print_image stored in reply_received; 0 means no reply was handled,
    // so an error is printed instead.
    if (daemon_ask(playback_reply, MSG_IMAGE_READ, channel_id_msg{channel}) == 0)
        cgi_error(1);
}

void on_image_set(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    image_settings s{};
    // A missing or out-of-range id, brightness, contrast or saturation ends the request before
    // anything is sent to the daemon; id must be below device_channel_count().
    if (!json_member_int(body.get(), "id", &s.channel) || s.channel < 0 || s.channel >= device_channel_count() ||
        !level(body.get(), "brightness", &s.brightness) || !level(body.get(), "contrast", &s.contrast) ||
        !level(body.get(), "saturation", &s.saturation))
        return;
    // These three are optional and have no range test: a missing key is sent as 0.
    s.sharpness = json_int_or_zero(body.get(), "Sharpness");
    s.noise_reduction = json_int_or_zero(body.get(), "NoiseReduction");
    s.i2ddnr = json_int_or_zero(body.get(), "i2ddnr");
    // A notify does not wait for the daemon, so the "OK" below only says the settings were sent.
    daemon_notify(playback_reply, MSG_IMAGE_SET, s);
    log_image_change(s);
    cgi_output(0, "OK");
}

// Puts the channel's picture back to the neutral values.
void on_image_reset(const char *arg)
{
    int32_t channel = 0;
    if (!channel_query(arg, &channel))
        return;
    const image_settings s{channel, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, NEUTRAL, 0};
    daemon_notify(playback_reply, MSG_IMAGE_SET, s);
    // The answer echoes the values just sent, not a reply from the daemon, and leaves out i2ddnr.
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "ChannelId", s.channel);
    json_add_int(answer.get(), "Brightness", s.brightness);
    json_add_int(answer.get(), "Contrast", s.contrast);
    json_add_int(answer.get(), "Saturation", s.saturation);
    json_add_int(answer.get(), "Sharpness", s.sharpness);
    json_add_int(answer.get(), "NoiseReduction", s.noise_reduction);
    print_json(1, answer.get());
}

// Reply 8002: the channel's picture, or a failure.
void print_image(int count, const void *payload, uint32_t)
{
    // With no item the reply counts as a failure with result -1, so the client gets status "ERROR"
    // and no levels.
    const image_reply reply = count > 0 ? reply_item<image_reply>(payload, 0) : image_reply{{}, -1};
    json_ptr answer(json_object_new_object());
    json_add_text(answer.get(), "status", reply.result < 0 ? "ERROR" : "OK");
    if (reply.result >= 0) {
        const image_settings &s = reply.settings;
        json_add_int(answer.get(), "brightness", s.brightness);
        json_add_int(answer.get(), "contrast", s.contrast);
        json_add_int(answer.get(), "saturation", s.saturation);
        json_add_int(answer.get(), "Sharpness", s.sharpness);
        json_add_int(answer.get(), "NoiseReduction", s.noise_reduction);
        json_add_int(answer.get(), "i2ddnr", s.i2ddnr);
    }
    print_json(1, answer.get());
    // Marks the reply as handled, so on_image_read does not print an error of its own.
    reply_received = 1;
}
