// Camera pixels and the web client's canvas.  Clients and cameras send any
// 32-bit values, so every product is taken in 64 bits and the result kept
// within int32 before it is raised to 1; a camera frame size that is not
// above 0 never reaches a division (the printers refuse such replies).
#include "smart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

int32_t to_int32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// One part of a position: its leading number, 0 when there is none.
int32_t part_value(std::string_view part)
{
    const std::string text(part);
    return to_int32(std::strtoll(text.c_str(), nullptr, 10)); // strtoll saturates at 64 bits
}

} // namespace

int32_t camera_to_web(int32_t value, int32_t frame, int32_t canvas)
{
    if (frame <= 0)
        return 0;
    return to_int32((int64_t{value} * canvas + frame / 2) / frame);
}

int32_t web_to_camera(int32_t value, int32_t frame, int32_t canvas)
{
    return to_int32((int64_t{frame} * value + canvas / 2) / canvas);
}

line_points points_from_text(std::string_view text)
{
    line_points points{};
    for (int32_t &point : points) {
        if (text.empty())
            break;
        const size_t end = text.find(';');
        point = part_value(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return points;
}

std::string points_text(const line_points &p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d;%d;%d;%d", p[0], p[1], p[2], p[3]);
    return text;
}

line_points line_to_camera(const line_points &web, int32_t width, int32_t height)
{
    line_points camera{};
    for (size_t i = 0; i < camera.size(); ++i)
        camera[i] = at_least_one(i % 2 == 0 ? web_to_camera(web[i], width, WEB_CANVAS_WIDTH)
                                            : web_to_camera(web[i], height, WEB_CANVAS_HEIGHT));
    return camera;
}

line_points line_to_web(const line_points &camera, int32_t width, int32_t height, bool raise)
{
    line_points web{};
    for (size_t i = 0; i < web.size(); ++i) {
        web[i] = i % 2 == 0 ? camera_to_web(camera[i], width, WEB_CANVAS_WIDTH)
                            : camera_to_web(camera[i], height, WEB_CANVAS_HEIGHT);
        if (raise)
            web[i] = at_least_one(web[i]);
    }
    return web;
}
