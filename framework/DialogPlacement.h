// Where the generic dialog procedure puts a dialog when it opens: centred across the
// parent's client area, a third of the free height down, and back on the screen.
#pragma once

#include <cstdint>

struct ScreenRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct ScreenPoint {
    int32_t x;
    int32_t y;
};

// The dialog's new top-left corner. `parent` is the parent's client area (the desktop's
// without a parent) in screen coordinates. The left edge is centred over it, minus the
// width of a caption button, or two thirds of that width without a system menu; the top
// lies a third of the free height (none counts as 0) below the parent's top. A dialog
// reaching past the right or bottom edge of the screen moves back onto it, but not past
// the left or top edge.
ScreenPoint PlaceDialog(const ScreenRect& parent, int32_t width, int32_t height,
                        int32_t captionButtonWidth, bool hasSystemMenu, int32_t screenWidth,
                        int32_t screenHeight);
