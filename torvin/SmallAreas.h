// Which areas count as small for the fill engine's small-area rules (flagging an area in
// the flag colour, joining it to a neighbouring area after the scan), which FillEngine
// applies in SmallAreas.cpp.
#pragma once

#include <cstdint>

// Whether an area of `pixelCount` pixels in a `width` by `height` bounding box is small
// for `limit`: by its pixel count, or by both sides of the box. A limit of 0 makes no
// area small.
bool IsSmallArea(uint32_t pixelCount, uint32_t width, uint32_t height, uint32_t limit,
                 bool measuresPixelCount);
