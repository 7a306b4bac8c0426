// Where the generic dialog procedure puts a dialog over its parent, on a 1000×800 screen
// with caption buttons 18 pixels wide.
#include <gtest/gtest.h>

#include "framework/DialogPlacement.h"

namespace {

TEST(DialogPlacement, CentredAThirdDownAndBackOnTheScreen)
{
    // Each case gives the parent rectangle (left, top, right, bottom), the dialog's size, whether
    // it has a system menu, and the expected top-left corner. In the first case, centring 200
    // across 600 gives 300. Taking off one 18-pixel button gives 282. A third of the spare 600 -
    // 300 below the top at 50 gives 150.
    struct Case {
        const char* name;
        ScreenRect parent;
        int32_t width, height;
        bool hasSystemMenu;
        int32_t x, y;
    } cases[] = {
        {"centred less a caption button", {100, 50, 700, 650}, 200, 300, true, 100 + 200 - 18, 50 + 100},
        {"two thirds of it without a system menu", {100, 50, 700, 650}, 200, 300, false, 100 + 200 - 12, 150},
        {"taller than the parent: top at the parent's top", {100, 50, 700, 250}, 200, 300, true, 282, 50},
        {"past the right edge: moved back", {800, 0, 1000, 600}, 400, 100, true, 600, 166},
        {"past the bottom edge: moved back", {0, 600, 1000, 800}, 400, 250, true, 282, 550},
        {"larger than the screen: stops at the left and top edges", {0, 0, 1000, 800}, 1200, 900, true, 0, 0},
        {"parent off the left edge stays off", {-600, 0, -100, 600}, 100, 100, true, -418, 166},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the fourth case the centred x would be 800 + (200 - 400) / 2 - 18 = 682, which ends
        // at 1082. The expected 600 puts the right edge on the screen's 1000.
        const ScreenPoint at = PlaceDialog(c.parent, c.width, c.height, 18, c.hasSystemMenu, 1000, 800);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

} // namespace
