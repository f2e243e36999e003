// Camera pixels and the web canvas: the rule both ways, the raise to 1, and
// values that would overflow 32 bits.
#include <climits>

#include <gtest/gtest.h>

#include "smart.h"

TEST(WebCoords, ConvertsLinesBothWays)
{
    // The canvas here is 460 by 260. On a 1920 by 1080 frame, x 230 becomes 230 × 1920 / 460 = 960
    // and y 130 becomes 130 × 1080 / 260 = 540. Results of zero, and any point on a zero frame,
    // become 1.
    const struct {
        const char *what;
        line_points in;
        int32_t width, height;
        line_points out;
    } to_camera[] = {
        {"canvas centre and corner", {230, 130, 460, 260}, 1920, 1080, {960, 540, 1920, 1080}},
        {"zeros are sent as 1", {0, 0, 0, 0}, 1920, 1080, {1, 1, 1, 1}},
        {"a corner and the origin", {460, 260, 0, 0}, 1920, 1080, {1920, 1080, 1, 1}},
        {"a zero frame", {230, 130, 460, 260}, 0, 0, {1, 1, 1, 1}},
        {"huge values are clamped", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, INT_MAX, INT_MAX,
         {INT_MAX, INT_MAX, 1, 1}},
    };
    for (const auto &c : to_camera)
        EXPECT_EQ(line_to_camera(c.in, c.width, c.height), c.out) << c.what;

    // The way back scales to the canvas and rounds: x 3 gives 3 × 460 / 1920 = 0.72, so 1, and y 2
    // gives 2 × 260 / 1080 = 0.48, so 0. raise lifts zeros to 1, and a frame of 0 by -1 gives
    // zeros.
    const struct {
        const char *what;
        line_points in;
        int32_t width, height;
        bool raise;
        line_points out;
    } to_web[] = {
        {"centre and corner", {960, 540, 1920, 1080}, 1920, 1080, false, {230, 130, 460, 260}},
        {"rounded to the nearest", {1, 2, 3, 4}, 1920, 1080, false, {0, 0, 1, 1}},
        {"raised to 1", {0, 0, 0, 0}, 1920, 1080, true, {1, 1, 1, 1}},
        {"huge values are clamped", {INT_MAX, INT_MIN, INT_MAX, 0}, 1, 1, false, {INT_MAX, INT_MIN, INT_MAX, 0}},
        {"a zero frame divides nothing", {5, 5, 5, 5}, 0, -1, false, {0, 0, 0, 0}},
    };
    for (const auto &c : to_web)
        EXPECT_EQ(line_to_web(c.in, c.width, c.height, c.raise), c.out) << c.what;
}

TEST(WebCoords, PositionTextsSplitAtSemicolons)
{
    // Missing or unreadable fields are 0 and leading digits count ("7abc" is 7). A fifth field is
    // ignored, and numbers past 32 bits are clamped.
    const struct {
        const char *text;
        line_points points;
    } cases[] = {
        {"230;130;460;260", {230, 130, 460, 260}},
        {"1;2", {1, 2, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"x;5;;7abc", {0, 5, 0, 7}},
        {"1;2;3;4;5", {1, 2, 3, 4}},
        {"99999999999;-99999999999;99999999999999999999999;-1", {INT_MAX, INT_MIN, INT_MAX, -1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(points_from_text(c.text), c.points) << c.text;
    EXPECT_EQ(points_text({1, -2, 3, 4}), "1;-2;3;4");
}
