#include "SpreadEngine.h"

#include <algorithm>
#include <cassert>

namespace {

// Black tests, one per pixel form, so the hot loop has no per-pixel branch on the mode.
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

struct Painter {
    int32_t planes;
    int32_t inPlaneStep;
    int32_t outPlaneStep;

    void Copy(const uint8_t* from, uint8_t* to) const
    {
        for (int32_t k = 0; k < planes; ++k)
            to[k * outPlaneStep] = from[k * inPlaneStep];
    }
    void Fill(uint8_t value, uint8_t* to) const
    {
        for (int32_t k = 0; k < planes; ++k)
            to[k * outPlaneStep] = value;
    }
};

template <class Black>
class Spreader {
public:
    Spreader(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
             CPixelDistance& search, Black black)
        : in_(input), out_(output), search_(search), black_(black),
          painter_{input.planes, input.planeStep, output.planeStep},
          paintsWhite_(settings.paintsRemainderWhite)
    {
    }

    bool Run(int32_t firstRow, int32_t endRow, BandListener* listener)
    {
        for (int32_t bandTop = firstRow; bandTop < endRow; bandTop += kBandRows) {
            const int32_t bandRows = std::min(kBandRows, endRow - bandTop);
            RunBand(bandTop, bandRows);
            if (listener != nullptr && !listener->BandFinished(bandTop + bandRows - firstRow))
                return false;
        }
        return true;
    }

private:
    // Down column 0, up column 1, down column 2...: consecutive pixels are always
    // neighbours, which keeps the carried radius valid.
    void RunBand(int32_t bandTop, int32_t bandRows)
    {
        carried_ = 1;
        bool isDownwards = true;
        for (int32_t x = 0; x < in_.width; ++x) {
            int32_t y = isDownwards ? bandTop : bandTop + bandRows - 1;
            const int32_t yStep = isDownwards ? 1 : -1;
            const int64_t inStep = yStep * in_.rowBytes;
            const int64_t outStep = yStep * out_.rowBytes;
            const uint8_t* inPixel = in_.Pixel(x, y);
            uint8_t* outPixel = out_.Pixel(x, y);
            for (int32_t i = 0; i < bandRows; ++i) {
                if (black_.IsBlack(inPixel))
                    PaintBlack(x, y, inPixel, outPixel);
                else
                    carried_ = 1;
                y += yStep;
                inPixel += inStep;
                outPixel += outStep;
            }
            isDownwards = !isDownwards;
        }
    }

    void PaintBlack(int32_t x, int32_t y, const uint8_t* inPixel, uint8_t* outPixel)
    {
        CPixelDistance& search = search_;
        search.minDy = -y;
        search.minDx = -x;
        search.maxDy = in_.height - 1 - y;
        search.maxDx = in_.width - 1 - x;

        // The previous pixel, one step away, found nothing nearer than the axis offset it
        // reached, so nothing here lies nearer than one less.
        const uint32_t startRadius = carried_ > 1 ? carried_ - 1u : carried_;
        uint32_t carried = startRadius;
        const int64_t rowBytes = in_.rowBytes;
        const int64_t columnStep = in_.columnStep;
        const uint8_t* lastInside = nullptr;
        int32_t dx = 0, dy = 0;
        for (bool isFound = search.StartSearch(startRadius, dx, dy); isFound;
             isFound = search.NextOffset(dx, dy)) {
            if (dy == 0)
                carried = uint32_t(dx < 0 ? -dx : dx);
            const uint8_t* candidate = inPixel + dy * rowBytes + dx * columnStep;
            if (!black_.IsBlack(candidate)) {
                carried_ = uint16_t(carried);
                painter_.Copy(candidate, outPixel);
                return;
            }
            lastInside = candidate;
        }
        carried_ = uint16_t(carried);
        if (search.exhausted) {
            if (paintsWhite_)
                painter_.Fill(255, outPixel);
            return;
        }
        // Eight offsets in a row fell outside the image (thin images only). The offset the
        // search stopped on lies outside, so take the last black candidate inside it, or
        // the pixel itself.
        painter_.Copy(lastInside != nullptr ? lastInside : inPixel, outPixel);
    }

    const PixelView& in_;
    const PixelView& out_;
    CPixelDistance& search_;
    const Black black_;
    const Painter painter_;
    const bool paintsWhite_;
    uint16_t carried_ = 1;
};

template <class Black>
bool Spread(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
            CPixelDistance& search, Black black, int32_t firstRow, int32_t endRow,
            BandListener* listener)
{
    Spreader<Black> spreader(input, output, settings, search, black);
    return spreader.Run(firstRow, endRow, listener);
}

} // namespace

bool SpreadRows(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
                CPixelDistance& search, int32_t firstRow, int32_t endRow, BandListener* listener)
{
    assert(input.width == output.width && input.height == output.height);
    assert(input.planes == output.planes && input.planes > 0);
    assert(!settings.isCmyk || input.planes >= 4);
    assert(0 <= firstRow && endRow <= input.height);
    if (settings.isCmyk)
        return Spread(input, output, settings, search, CmykBlack{3 * input.planeStep}, firstRow,
                      endRow, listener);
    if (input.planes == 3)
        return Spread(input, output, settings, search, RgbBlack3{input.planeStep}, firstRow,
                      endRow, listener);
    return Spread(input, output, settings, search, RgbBlackN{input.planeStep, input.planes},
                  firstRow, endRow, listener);
}
