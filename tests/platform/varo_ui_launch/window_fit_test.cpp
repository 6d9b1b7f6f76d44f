/*
 * Checks fit_window, which takes a wanted client size, a usable screen area and the frame's
 * borders, and returns a client rectangle shrunk to fit inside the area together with its frame
 * and centred there.
 */
#include "varo_ui_launch/window_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace varo_ui::launch {

// Lets GoogleTest print rectangles in failure messages as width x height + x + y.
void PrintTo(const ScreenRect& r, std::ostream* out)
{
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

namespace {

TEST(WindowFit, ShrinksToTheUsableAreaWithItsFrameAndCentresThere)
{
    struct Case {
        const char* name;
        int width;
        int height;
        ScreenRect usable;
        FrameBorders frame;
        ScreenRect expected;
    };
    // Rectangles read x, y, width, height. For example, 1280x800 on a 1920x1080 area centres at
    // (320, 140). A 10x10 area with 20-wide borders leaves a 1x1 client just inside the top-left
    // border.
    const Case cases[] = {
        {"fits as wanted", 1280, 800, {0, 0, 1920, 1080}, {}, {320, 140, 1280, 800}},
        {"small screen", 1280, 800, {0, 0, 800, 600}, {}, {0, 0, 800, 600}},
        {"one side too big", 1280, 400, {0, 0, 800, 600}, {}, {0, 100, 800, 400}},
        {"panel on top", 1280, 800, {0, 32, 800, 568}, {}, {0, 32, 800, 568}},
        {"frame counts", 1280, 800, {0, 0, 800, 600}, {30, 2, 4, 2}, {2, 30, 796, 566}},
        {"second display", 640, 480, {1920, 0, 1280, 1024}, {}, {2240, 272, 640, 480}},
        {"no room left", 1280, 800, {0, 0, 10, 10}, {20, 20, 20, 20}, {20, 20, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_window(c.width, c.height, c.usable, c.frame), c.expected);
    }
}

} // namespace
} // namespace varo_ui::launch
