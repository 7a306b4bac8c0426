#include "FillEngine.h"

#include <cstring>

#include "colour/Palette.h"

namespace {

// Never seeded: a thread that has not drawn before always starts the same sequence.
thread_local uint32_t tRandomState = 1;

constexpr int kPaletteTries = 10;
constexpr int kColourTries = 100;

} // namespace

int32_t DrawRandom()
{
    tRandomState = tRandomState * 214013u + 2531011u;
    return int32_t((tRandomState >> 16) & 32767u);
}

namespace {

// Every coordinate of the image fits the 16 bits a join seed keeps for it.
constexpr int32_t kMaxSide = 0x10000;

bool IsValidImage(const PixelView& view, int channels)
{
    if (channels < 1 || channels > 4 || view.width < 0 || view.height < 0 ||
        view.width > kMaxSide || view.height > kMaxSide)
        return false;
    if (view.width == 0 || view.height == 0)
        return true;
    return view.base != nullptr && view.planes >= channels &&
           (view.width == 1 || view.columnStep != 0) &&
           (view.height == 1 || view.rowBytes != 0) && (channels == 1 || view.planeStep != 0);
}

} // namespace

bool FillEngine::Attach(const PixelView& view, int channels, int16_t mode, FillHost* fillHost,
                        CPSPalette* fillPalette)
{
    // The run's only check: the fills, the scan and the join trust the image from here.
    if (fillHost == nullptr || !IsValidImage(view, channels))
        return false;
    image = view;
    channelCount = uint8_t(channels);
    imageMode = mode;
    host = fillHost;
    palette = fillPalette;
    return true;
}

void FillEngine::SetTargetWindow(const RGBColor& colour, uint16_t tolerance)
{
    // Without a conversion an RGB image takes the colour as it is, which is what the
    // conversion gives there; any other mode gets a window that holds no colour, so
    // nothing is filled rather than something wrong.
    uint8_t v[4] = {uint8_t(colour.red >> 8), uint8_t(colour.green >> 8),
                    uint8_t(colour.blue >> 8), 0};
    if (!host->ConvertRGBColor(colour, v) && imageMode != plugInModeRGBColor) {
        std::memset(windowLow, 255, sizeof windowLow);
        std::memset(windowHigh, 0, sizeof windowHigh);
        return;
    }
    std::memcpy(windowLow, v, sizeof windowLow);
    const int t = tolerance;
    for (int k = 0; k < channelCount; ++k) {
        windowHigh[k] = v[k] < 255 - t ? uint8_t(v[k] + t) : uint8_t(255);
        windowLow[k] = v[k] > t ? uint8_t(v[k] - t) : uint8_t(0);
    }
}

bool FillEngine::IsAcceptablePaint(const uint8_t colour[4]) const
{
    if (!IsOutsideWindow(colour))
        return false;
    if (imageMode == plugInModeCMYKColor)
        return colour[3] >= 200; // the black byte holds 255 minus the ink
    for (int k = 0; k < channelCount; ++k)
        if (colour[k] > 90)
            return true;
    return false;
}

void FillEngine::ChoosePaintColor()
{
    int tries = 0;
    if (palette != nullptr && !palette->IsEmpty()) {
        while (tries < kPaletteTries) {
            SwatchEntry swatch{};
            palette->NextSwatch(swatch);
            ++tries;
            uint8_t colour[4];
            if (host->ConvertSwatch(swatch, colour)) {
                colour[3] = 255;
                if (IsAcceptablePaint(colour)) {
                    std::memcpy(paintColor, colour, sizeof paintColor);
                    return;
                }
            }
        }
    }
    // After a dark value (below 128) the next channel is lifted by 63, so a candidate
    // is rarely dark throughout.
    int32_t previous = DrawRandom() % 255;
    do {
        ++tries;
        for (int k = 0; k < 3; ++k) {
            int32_t v = DrawRandom() % 192;
            if (previous < 128)
                v += 63;
            paintColor[k] = uint8_t(v);
            previous = v;
        }
        paintColor[3] = 255;
        if (IsAcceptablePaint(paintColor))
            return;
    } while (tries < kColourTries);
}

// TestAndPaint for a fixed channel count, working on copies of the engine's state: the
// pixel stores go through uint8_t pointers, which may alias anything, so members would
// be reloaded after every store. The copies go back to the engine when the fill ends.
template <int kChannels>
struct FillEngine::PaintTest {
    uint8_t* base;
    int64_t rowBytes;
    int64_t columnStep;
    int64_t planeStep;
    uint32_t width;
    uint32_t height;
    uint8_t low[4];
    uint8_t high[4];
    uint8_t paint[4];
    int32_t left, top, right, bottom;
    uint32_t count;

    explicit PaintTest(const FillEngine& e)
        : base(e.image.base), rowBytes(e.image.rowBytes), columnStep(e.image.columnStep),
          planeStep(e.image.planeStep), width(uint32_t(e.image.width)),
          height(uint32_t(e.image.height)), left(e.areaLeft), top(e.areaTop),
          right(e.areaRight), bottom(e.areaBottom), count(e.areaPixelCount)
    {
        std::memcpy(low, e.windowLow, 4);
        std::memcpy(high, e.windowHigh, 4);
        std::memcpy(paint, e.paintColor, 4);
    }

    void StoreTo(FillEngine& e) const
    {
        e.areaLeft = left;
        e.areaTop = top;
        e.areaRight = right;
        e.areaBottom = bottom;
        e.areaPixelCount = count;
    }

    bool operator()(int32_t x, int32_t y)
    {
        if (uint32_t(x) >= width || uint32_t(y) >= height)
            return false;
        uint8_t* pixel = base + int64_t(y) * rowBytes + int64_t(x) * columnStep;
        if (!IsInWindow(pixel, planeStep, kChannels, low, high))
            return false;
        for (int k = 0; k < kChannels; ++k)
            pixel[k * planeStep] = paint[k];
        if (x > right)
            right = x;
        else if (x < left)
            left = x;
        if (y > bottom)
            bottom = y;
        else if (y < top)
            top = y;
        ++count;
        return true;
    }
};

template <class Run>
auto FillEngine::WithPaintTest(Run&& run)
{
    switch (channelCount) {
    case 1: return run(PaintTest<1>(*this));
    case 2: return run(PaintTest<2>(*this));
    case 3: return run(PaintTest<3>(*this));
    default: return run(PaintTest<4>(*this));
    }
}

bool FillEngine::TestAndPaint(int32_t x, int32_t y)
{
    return WithPaintTest([this, x, y](auto test) {
        const bool isPainted = test(x, y);
        test.StoreTo(*this);
        return isPainted;
    });
}

void FillEngine::PaintFrom(int32_t x, int32_t y)
{
    WithPaintTest([this, x, y](auto test) { FloodFill(x, y, test).StoreTo(*this); });
}

template <int kChannels>
bool FillEngine::FillAreasWith(const FillSettings& settings)
{
    const int32_t width = image.width;
    const int32_t height = image.height;
    const int64_t columnStep = image.columnStep;
    const int64_t planeStep = image.planeStep;
    const int64_t rowRest = image.rowBytes - int64_t(width) * columnStep;

    uint8_t low[4], high[4];
    auto loadWindow = [&] {
        std::memcpy(low, windowLow, 4);
        std::memcpy(high, windowHigh, 4);
    };
    loadWindow();

    uint8_t* pixel = image.base;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x, pixel += columnStep) {
            if (!IsInWindow(pixel, planeStep, kChannels, low, high))
                continue;
            ChoosePaintColor();
            // A paint colour inside the window would be met again by its own fill; the
            // seed stays as it is and the scan goes on.
            if (!IsOutsideWindow(paintColor))
                continue;
            areaPixelCount = 0;
            areaLeft = areaRight = x;
            areaTop = areaBottom = y;
            PaintFrom(x, y);
            CheckSmallArea(x, y, settings);
            loadWindow();
        }
        pixel += rowRest;
        host->ReportProgress(y + 1, height);
        if (host->IsAbortRequested())
            return false;
    }
    return true;
}

bool FillEngine::FillAreas(const FillSettings& settings)
{
    switch (channelCount) {
    case 1: return FillAreasWith<1>(settings);
    case 2: return FillAreasWith<2>(settings);
    case 3: return FillAreasWith<3>(settings);
    default: return FillAreasWith<4>(settings);
    }
}
