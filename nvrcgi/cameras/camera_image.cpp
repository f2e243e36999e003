// A camera's image settings: the two settings blocks that the camera keeps,
// read and written through the daemon, and any single parameter of the
// camera's own web pages, handed through.
#include <chrono>
#include <cstring>
#include <span>
#include <string_view>
#include <thread>

#include "camera_body.h"
#include "cameras.h"
#include "json_write.h"
#include "messaging.h"
#include "output.h"
#include "reply.h"
#include "wire/cameras.h"

namespace {

// One slot of a settings block: the key it is printed under when read, the
// key it is taken from when written (the two differ for a few slots; a
// slot without a write key is sent as 0), and for texts their width.
struct image_slot {
    const char *read_key;   // nullptr: never printed
    const char *write_key;  // nullptr: sent as 0
    size_t offset;
    size_t text_width = 0;  // 0: an int32
};

constexpr image_slot both(const char *key, size_t offset, size_t text_width = 0)
{
    return {key, key, offset, text_width};
}

constexpr image_slot read_only(const char *key, size_t offset, size_t text_width = 0)
{
    return {key, nullptr, offset, text_width};
}

constexpr image_slot write_only(const char *key, size_t offset)
{
    return {nullptr, key, offset};
}

#define A(member) offsetof(image_block_a, member)
#define B(member) offsetof(image_block_b, member)

// In the order printed: the block's own, but for exposurectrl before hlclevel.
constexpr image_slot BLOCK_A[] = {
    both("smartir", A(smartir)),
    both("whiteblance", A(whiteblance)),
    both("focusmode", A(focusmode)),
    both("antiblurry", A(antiblurry)),
    both("wdrenable", A(wdrenable)),
    both("wdrlevel", A(wdrlevel)),
    both("wdrstarthour", A(wdrstarthour)),
    both("wdrstartminute", A(wdrstartminute)),
    both("wdrstophour", A(wdrstophour)),
    both("wdrstopminute", A(wdrstopminute)),
    both("regiontype", A(regiontype)),
    both("hlcmode", A(hlcmode)),
    both("exclude", A(exclude)),
    both("exposemode", A(exposemode)),
    both("exposeregion", A(exposeregion), sizeof image_block_a::exposeregion),
    write_only("modelType", A(modelType)),
    both("imageschemode", A(imageschemode)),
    both("hlcday", A(hlcday)),
    both("hlcnight", A(hlcnight)),
    both("redgain", A(redgain)),
    both("bluegain", A(bluegain)),
    both("defogmode", A(defogmode)),
    both("defoglevel", A(defoglevel)),
    read_only("dismode", A(dismode)),
    both("exposetime", A(exposetime)),
    both("exposegain", A(exposegain)),
    {"wdraflevel", "aflevel", A(aflevel)},
    read_only("exposurectrl", A(exposurectrl)),
    both("hlclevel", A(hlclevel)),
    both("enblur", A(enblur)),
    both("deblur", A(deblur)),
    read_only("sdkversion", A(sdkversion), sizeof image_block_a::sdkversion),
    both("lensType", A(lensType)),
    both("reduceVideoStuttering", A(reduceVideoStuttering)),
};

constexpr image_slot BLOCK_B[] = {
    both("colorkiller", B(colorkiller)),
    both("modestarthour", B(modestarthour)),
    both("modestartminute", B(modestartminute)),
    both("modestophour", B(modestophour)),
    both("modestopminute", B(modestopminute)),
    both("exposurectrl", B(exposurectrl)),
    both("lighttype", B(lighttype)),
    both("mirctrl", B(mirctrl)),
    both("localdisplay", B(localdisplay)),
    both("ircutaddaytonight", B(ircutaddaytonight)),
    both("ircutadnighttoday", B(ircutadnighttoday)),
    both("corridormode", B(corridormode)),
    both("imagerotation", B(imagerotation)),
    write_only("saveCorridor", B(saveCorridor)),
    both("smartIRType", B(smartIRType)),
    both("nearIRLevel", B(nearIRLevel)),
    both("farIRLevel", B(farIRLevel)),
    both("midIRLevel", B(midIRLevel)),
    both("lencorrect", B(lencorrect)),
    read_only("smartIrMath", B(smartIrMath)),
    read_only("smartIrLimit", B(smartIrLimit)),
    read_only("chipninterface", B(chipninterface), sizeof image_block_b::chipninterface),
    read_only("nearSmartirValue", B(nearSmartirValue)),
    read_only("farSmartirValue", B(farSmartirValue)),
    read_only("midSmartirValue", B(midSmartirValue)),
    read_only("lenCorrectType", B(lenCorrectType)),
    both("fovadjust", B(fovadjust)),
    read_only("sensortype", B(sensortype), sizeof image_block_b::sensortype),
    read_only("productmodel", B(productmodel), sizeof image_block_b::productmodel),
    read_only("softversion", B(softversion), sizeof image_block_b::softversion),
    both("smokeddomecover", B(smokeddomecover)),
    {"smartwhitestrength", "whiteLedLevel", B(whiteLedLevel)},
    both("dnRefocus", B(dnRefocus)),
    read_only("sdkversion", B(sdkversion), sizeof image_block_b::sdkversion),
    read_only("structuretype", B(structuretype)),
    both("keepCorrectAspectRatio", B(keepCorrectAspectRatio)),
};

#undef A
#undef B

// The read keys of a block, after the reply's channel id.
void print_block(int32_t channel, std::span<const image_slot> slots, const unsigned char *block)
{
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "id", channel);
    for (const image_slot &slot : slots) {
        if (!slot.read_key)
            continue;
        const unsigned char *at = block + slot.offset;
        if (slot.text_width) {
            json_add_text(answer.get(), slot.read_key, field_text(reinterpret_cast<const char *>(at), slot.text_width));
        } else {
            int32_t value;
            std::memcpy(&value, at, sizeof value);
            json_add_int(answer.get(), slot.read_key, value);
        }
    }
    print_json(1, answer.get());
    reply_received = 1;
}

// The write keys of a block from the body; an absent key is 0 (or empty).
void fill_block(unsigned char *block, std::span<const image_slot> slots, json_object *body)
{
    for (const image_slot &slot : slots) {
        if (!slot.write_key)
            continue;
        unsigned char *at = block + slot.offset;
        if (slot.text_width) {
            copy_text(reinterpret_cast<char *>(at), slot.text_width, body_text(body, slot.write_key));
        } else {
            const int32_t value = json_int_or_zero(body, slot.write_key);
            std::memcpy(at, &value, sizeof value);
        }
    }
}

template <typename Block>
unsigned char *bytes(Block &block)
{
    return reinterpret_cast<unsigned char *>(&block);
}

// A camera parameter request from the body: the names, cut to their
// fields, and for a change the value.
camera_param_request param_request(json_object *body, int32_t channel)
{
    camera_param_request request{};
    request.channel = channel;
    take_text(request.page, body, "pagename");
    take_text(request.web_page, body, "httpname");
    take_text(request.key, body, "key");
    return request;
}

// A camera takes a while to settle after its rate control changed.
constexpr std::chrono::seconds RATE_CONTROL_PAUSE{2};

bool is_rate_control(std::string_view key)
{
    return key == "ratecontrol1" || key == "ratecontrol2";
}

// The body of a request about one channel, checked: nullptr (and nothing
// printed) when it is not JSON or its `id` is not a channel 0 to 63.
json_ptr channel_body(const char *arg, int32_t *channel)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body || !body_channel(body.get(), "id", channel))
        return nullptr;
    return body;
}

// Replies 8221 and 8223: the channel, then the block.
template <typename Reply>
void print_block_reply(int count, const void *payload, std::span<const image_slot> slots)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    auto reply = reply_item<Reply>(payload, 0);
    print_block(reply.channel, slots, bytes(reply.block));
}

} // namespace

void on_image_a_read(const char *arg)
{
    ask_about_channel(arg, {MSG_IMAGE_A_READ, "id", NO_ANSWER, NO_ANSWER, 0});
}

void on_image_a_write(const char *arg)
{
    json_ptr body(json_parse_or_null(arg));
    if (!body)
        return;
    json_object *channels = json_member(body.get(), "channel");
    if (!channel_list_fits(channels))
        return;
    image_a_request request{};
    fill_channel_slots(request.channels, channels, -1);
    fill_block(bytes(request.block), BLOCK_A, body.get());
    daemon_notify(cameras_reply, MSG_IMAGE_A_WRITE, request);
    cgi_output(0, "OK");
}

void on_image_b_read(const char *arg)
{
    ask_about_channel(arg, {MSG_IMAGE_B_READ, "id", NO_ANSWER, NO_ANSWER, 0});
}

void on_image_b_write(const char *arg)
{
    image_b_message request{};
    json_ptr body = channel_body(arg, &request.channel);
    if (!body)
        return;
    fill_block(bytes(request.block), BLOCK_B, body.get());
    if (daemon_ask(cameras_reply, MSG_IMAGE_B_WRITE, request) == 0)
        cgi_error(0);
}

void on_camera_param_read(const char *arg)
{
    int32_t channel;
    json_ptr body = channel_body(arg, &channel);
    if (!body)
        return;
    camera_param_request request = param_request(body.get(), channel);
    request.flag = request.page[0] == '\0' ? 1 : 0;
    if (daemon_ask(cameras_reply, MSG_CAMERA_PARAM_READ, request) == 0)
        cgi_error(0);
}

void on_camera_param_write(const char *arg)
{
    int32_t channel;
    json_ptr body = channel_body(arg, &channel);
    if (!body)
        return;
    camera_param_request request = param_request(body.get(), channel);
    take_text(request.value, body.get(), "value");
    if (is_rate_control(field_text(request.key)))
        std::this_thread::sleep_for(RATE_CONTROL_PAUSE);
    if (daemon_ask(cameras_reply, MSG_CAMERA_PARAM, request) == 0)
        cgi_error(0);
}

void print_image_a(int count, const void *payload, uint32_t)
{
    print_block_reply<image_a_reply>(count, payload, BLOCK_A);
}

void print_image_b(int count, const void *payload, uint32_t)
{
    print_block_reply<image_b_message>(count, payload, BLOCK_B);
}

// Reply 8225: the parameter as the camera names it, with its value.
void print_camera_param(int count, const void *payload, uint32_t)
{
    if (count < 1) {
        reply_unreadable(0);
        return;
    }
    const auto reply = reply_item<camera_param_reply>(payload, 0);
    json_ptr answer(json_object_new_object());
    json_add_int(answer.get(), "id", reply.channel);
    json_add_text(answer.get(), "pagename", reply.page);
    json_add_text(answer.get(), "httpname", reply.web_page);
    json_add_text(answer.get(), "key", reply.key);
    json_add_text(answer.get(), "value", reply.value);
    print_json(1, answer.get());
    reply_received = 1;
}
