// What counts as a black pixel, and how a pixel's planes are copied, in the forms the pixel
// loops of the spreading engine want: one test type per pixel form, so a hot loop has no
// per-pixel branch on the mode.
#pragma once

#include <cstdint>

#include "framework/PixelView.h"

// A pixel is black in CMYK when its black plane (0 = full ink) is below this...
constexpr uint8_t kCmykBlackBelow = 60;
// ...and in RGB when every plane is at most this.
constexpr uint8_t kRgbBlackAtMost = 8;

struct CmykBlack {
    int32_t blackPlane; // byte distance of plane 3 from the pixel
    bool IsBlack(const uint8_t* p) const { return p[blackPlane] < kCmykBlackBelow; }
};

struct RgbBlack3 {
    int32_t planeStep;
    bool IsBlack(const uint8_t* p) const
    {
        return (int(p[0] > kRgbBlackAtMost) | int(p[planeStep] > kRgbBlackAtMost) |
                int(p[2 * planeStep] > kRgbBlackAtMost)) == 0;
    }
};

struct RgbBlackN {
    int32_t planeStep;
    int32_t planes;
    bool IsBlack(const uint8_t* p) const
    {
        for (int32_t k = 0; k < planes; ++k)
            if (p[k * planeStep] > kRgbBlackAtMost)
                return false;
        return true;
    }
};

// Calls `run` with the black test for the input's form.
template <class Run>
auto WithBlackTest(const PixelView& input, bool isCmyk, Run&& run)
{
    if (isCmyk)
        return run(CmykBlack{3 * input.planeStep});
    if (input.planes == 3)
        return run(RgbBlack3{input.planeStep});
    return run(RgbBlackN{input.planeStep, input.planes});
}

// Copies or fills the planes of a pixel. With kPlanes above 0 the count is fixed at
// compile time, as it is for the three-plane test, so the hot loops need no inner loop.
template <int32_t kPlanes = 0>
struct Painter {
    int32_t planes;
    int32_t inPlaneStep;
    int32_t outPlaneStep;

    int32_t Planes() const { return kPlanes > 0 ? kPlanes : planes; }
    void Copy(const uint8_t* from, uint8_t* to) const
    {
        for (int32_t k = 0; k < Planes(); ++k)
            to[k * outPlaneStep] = from[k * inPlaneStep];
    }
    void Fill(uint8_t value, uint8_t* to) const
    {
        for (int32_t k = 0; k < Planes(); ++k)
            to[k * outPlaneStep] = value;
    }
};

// The painter for the pixels a black test accepts.
template <class Black>
struct PainterFor {
    using Type = Painter<>;
};
template <>
struct PainterFor<RgbBlack3> {
    using Type = Painter<3>;
};
