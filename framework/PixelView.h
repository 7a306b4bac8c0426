// A plain view of an image buffer the host delivered: what the engines work on, so that
// they never see the host's record and build and test natively.
#pragma once

#include <cstdint>

struct PixelView {
    uint8_t* base = nullptr;
    int64_t rowBytes = 0;
    int32_t columnStep = 0; // host's zero-step rules already applied
    int32_t planeStep = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 0;

    uint8_t* Row(int32_t y) const { return base + int64_t(y) * rowBytes; }
    uint8_t* Pixel(int32_t x, int32_t y) const { return Row(y) + int64_t(x) * columnStep; }

    // A packed buffer whose planes of a pixel lie side by side, as image files hold them.
    static PixelView Interleaved(uint8_t* base, int32_t width, int32_t height, int32_t planes)
    {
        return {base, int64_t(width) * planes, planes, 1, width, height, planes};
    }
};
