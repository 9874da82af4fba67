// The first window's size and place on the displays players have.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/RenderWindow.h"

using engine::fitFirstWindow;
using engine::ScreenRect;

// Landscape always, the display's own shape when it is landscape (between 4:3 and 2.4:1), 16:9 on a display
// standing upright, 90 % of the usable area at most, centred in that area.
TEST(WindowFit, TheFirstWindowFitsTheDisplayCentred) {
    // The rectangles are x, y, width and height, with full and usable in the same desktop
    // coordinates.
    struct Case {
        const char* display;
        ScreenRect full, usable, expected;
    };
    // With 1920×1040 usable, 90 % is 1728×936. Height is the limit, so 16:9 gives 1664×936, and
    // centring leaves 128 at the side and 52 above. At 32:9 the shape is capped: 1296 × 2.4 gives
    // 3110. Fractions are dropped, as in 921.6 to 921. An empty usable area falls back to the full
    // display, and a display of no size gives 1280×720 at the origin.
    const Case cases[] = {
        {"1024x768, nothing reserved", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {51, 38, 921, 691}},
        {"1920x1080, taskbar below", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {128, 52, 1664, 936}},
        {"1366x768, taskbar below", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {100, 36, 1165, 655}},
        {"1366x768, panel above", {0, 0, 1366, 768}, {0, 32, 1366, 736}, {94, 69, 1178, 662}},
        {"2560x1440", {0, 0, 2560, 1440}, {0, 0, 2560, 1440}, {128, 72, 2304, 1296}},
        {"800x600", {0, 0, 800, 600}, {0, 0, 800, 600}, {40, 30, 720, 540}},
        {"5:4 1280x1024, narrower than 4:3", {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {64, 80, 1152, 864}},
        {"21:9 3440x1440", {0, 0, 3440, 1440}, {0, 0, 3440, 1440}, {172, 72, 3096, 1296}},
        {"32:9 5120x1440, wider than 2.4:1", {0, 0, 5120, 1440}, {0, 0, 5120, 1440}, {1005, 72, 3110, 1296}},
        {"portrait 1080x1920", {0, 0, 1080, 1920}, {0, 0, 1080, 1920}, {54, 687, 972, 546}},
        {"portrait 768x1024, dock below", {0, 0, 768, 1024}, {0, 0, 768, 980}, {38, 296, 691, 388}},
        {"square 1000x1000", {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, {50, 247, 900, 506}},
        {"second display to the right", {1920, 0, 1024, 768}, {1920, 0, 1024, 768}, {1971, 38, 921, 691}},
        {"no usable area reported", {0, 0, 1024, 768}, {0, 0, 0, 0}, {51, 38, 921, 691}},
        {"a display of no size", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        // The usable area's own offset carries over: on the second display the 51 pixels at the
        // side become x 1971.
        ScreenRect r = fitFirstWindow(c.full, c.usable);
        EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_GT(r.width, r.height) << "landscape";
        // The fallback cases have no usable area that could contain the window, so only the others
        // are checked against its edges.
        if (c.full.width > 0 && c.usable.width > 0) {
            EXPECT_GE(r.x, c.usable.x);
            EXPECT_GE(r.y, c.usable.y);
            EXPECT_LE(r.x + r.width, c.usable.x + c.usable.width);
            EXPECT_LE(r.y + r.height, c.usable.y + c.usable.height);
        }
    }
}
