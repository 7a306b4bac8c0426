/*
 * Pure arithmetic that places a dialog over its parent and pulls it back onto the screen.
 */
#include "DialogPlacement.h"

#include <algorithm>

ScreenPoint PlaceDialog(const ScreenRect& parent, int32_t width, int32_t height,
                        int32_t captionButtonWidth, bool hasSystemMenu, int32_t screenWidth,
                        int32_t screenHeight)
{
    // Example: parent spanning 0 to 800, width 400, button width 30: x is 170 with a system menu
    // and 180 without (shift 20).
    const int32_t shift = hasSystemMenu ? captionButtonWidth : captionButtonWidth * 2 / 3;
    ScreenPoint at;
    at.x = parent.left + (parent.right - parent.left - width) / 2 - shift;
    at.y = parent.top + std::max(parent.bottom - parent.top - height, int32_t(0)) / 3;
    if (at.x + width > screenWidth)
        at.x = std::max(screenWidth - width, int32_t(0));
    if (at.y + height > screenHeight)
        at.y = std::max(screenHeight - height, int32_t(0));
    return at;
}
