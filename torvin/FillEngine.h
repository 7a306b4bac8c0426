// The fill engine of the multi flood-fill filter: the target window, the choice of each
// area's paint colour, the scanline flood fill and the scan that seeds one fill per area,
// plus the small-area rules that run right after each fill and once after the scan.
//
// The engine works in place on a PixelView of the host's output buffer and reaches the
// host (colour conversions, progress, cancellation) only through FillHost, so that it
// builds and tests without a host.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/PixelView.h"
#include "hostapi/PluginInterface.h"

class CPSPalette;
struct SwatchEntry;

// What the engine asks of the host. Called per area or per row, never per pixel.
class FillHost {
public:
    virtual bool ConvertRGBColor(const RGBColor& rgb, uint8_t colour[4]) = 0;
    virtual bool ConvertSwatch(const SwatchEntry& swatch, uint8_t colour[4]) = 0;
    virtual void ReportProgress(int32_t done, int32_t total) = 0;
    virtual bool IsAbortRequested() = 0;

protected:
    ~FillHost() = default;
};

// The settings of one run that the engine reads, taken from the filter's record.
struct FillSettings {
    RGBColor fillColor{0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t tolerance = 0;
    bool measureArea = false; // size is the pixel count; else height and width
    bool flagAreas = false;
    uint32_t flagSize = 20;
    RGBColor flagColor{0xFFFF, 0, 0xFFFF};
    bool joinAreas = false;
    uint32_t joinSize = 10;
};

// The next draw of the calling thread's pseudo-random source, 0..32767. Every thread
// starts from state 1 and carries on across runs for as long as the module is loaded.
int32_t DrawRandom();

class FillEngine {
public:
    // One horizontal run of painted pixels, pending on the fill's stack.
    struct Span {
        int32_t row;
        int32_t left;       // inclusive
        int32_t right;      // inclusive
        int32_t upCursor;   // next column to test in the row above
        int32_t downCursor; // next column to test in the row below
    };

    // Binds the engine to an image. channelCount is the number of leading planes that
    // are compared and painted (1 to 4); imageMode picks the dark test and the fallback
    // of SetTargetWindow. Answers false, leaving the engine as it was, for an image the
    // engine cannot work on safely: no host, a channel count outside 1 to 4, a negative
    // size or one beyond the 16 bits a join seed keeps per coordinate, or, for a
    // non-empty image, fewer planes than channels, no buffer or a step that does not
    // move where it is used.
    bool Attach(const PixelView& image, int channelCount, int16_t imageMode, FillHost* host,
                CPSPalette* palette);

    // Widens `colour`, converted to the image's mode, by `tolerance` per channel.
    void SetTargetWindow(const RGBColor& colour, uint16_t tolerance);
    // The colour lies outside the window in some compared channel and is not dark.
    bool IsAcceptablePaint(const uint8_t colour[4]) const;
    // The colour lies outside the window in some compared channel: painting it cannot
    // make the fill meet its own pixels again.
    bool IsOutsideWindow(const uint8_t colour[4]) const;
    // Sets paintColor for the next area: palette swatches first, then random colours.
    void ChoosePaintColor();

    // Scans the image row by row and fills every area of window-coloured pixels, each
    // followed by CheckSmallArea. Reports progress and asks for cancellation after every
    // row. Returns false when cancelled; the areas filled so far stay painted.
    bool FillAreas(const FillSettings& settings);

    // Address of the pixel's first channel, or null outside the image.
    uint8_t* PixelAt(int32_t x, int32_t y) const
    {
        if (uint32_t(x) >= uint32_t(image.width) || uint32_t(y) >= uint32_t(image.height))
            return nullptr;
        return image.base + int64_t(y) * image.rowBytes + int64_t(x) * image.columnStep;
    }

    // Paints the pixel when it lies in the window, widening the area's statistics.
    bool TestAndPaint(int32_t x, int32_t y);
    // FloodFill from the seed with TestAndPaint inlined for the channel count: the area
    // of window pixels around it takes paintColor.
    void PaintFrom(int32_t x, int32_t y);

    // Scanline fill from a seed with an explicit span stack: every 4-connected pixel that
    // `test` accepts, starting at the seed. `test(x, y)` answers whether it painted the
    // pixel; the fill ends only because painted pixels are no longer accepted.
    // `test` is taken by value and handed back as the fill left it, so that a test with
    // state of its own (counts, bounds) lives in registers rather than behind a pointer
    // that every pixel store might alias.
    template <class Test>
    Test FloodFill(int32_t x, int32_t y, Test test);

    // Small areas -------------------------------------------------------------------

    // After an area's fill: records it for joining and repaints it in the flag colour
    // when it is small enough for either rule. Leaves the target window as it found it.
    void CheckSmallArea(int32_t x, int32_t y, const FillSettings& settings);
    void RecordJoinSeed(int32_t x, int32_t y);
    // Gives every recorded area the colour of the nearest suitable pixel outside it.
    void JoinSmallAreas(const FillSettings& settings);

    // State, in the image's channel order --------------------------------------------

    uint8_t channelCount = 3;
    uint8_t windowLow[4] = {};
    uint8_t windowHigh[4] = {};
    uint8_t paintColor[4] = {};
    uint32_t areaPixelCount = 0;
    int32_t areaLeft = 0;
    int32_t areaTop = 0;
    int32_t areaRight = 0;
    int32_t areaBottom = 0;
    // Seeds of areas waiting to be joined: row in the high 16 bits, column in the low.
    std::vector<uint32_t> joinSeeds;

private:
    template <int kChannels>
    struct PaintTest;
    template <int kChannels>
    bool FillAreasWith(const FillSettings& settings);
    // Calls `run` with the PaintTest of the engine's channel count.
    template <class Run>
    auto WithPaintTest(Run&& run);

    PixelView image;
    int16_t imageMode = plugInModeRGBColor;
    FillHost* host = nullptr;
    CPSPalette* palette = nullptr;
    std::vector<Span> spans; // the fill's pending spans, kept between fills
};

// ---------------------------------------------------------------------------------------

// The colour window test: whether the first `channels` planes of the pixel, `planeStep`
// bytes apart, all lie within [low, high]. With a constant channel count it unrolls.
inline bool IsInWindow(const uint8_t* pixel, int64_t planeStep, int channels,
                       const uint8_t low[4], const uint8_t high[4])
{
    for (int k = 0; k < channels; ++k) {
        const uint8_t v = pixel[k * planeStep];
        if (v < low[k] || v > high[k])
            return false;
    }
    return true;
}

inline bool FillEngine::IsOutsideWindow(const uint8_t colour[4]) const
{
    return !IsInWindow(colour, 1, channelCount, windowLow, windowHigh);
}

template <class Test>
Test FillEngine::FloodFill(int32_t x, int32_t y, Test test)
{
    if (!test(x, y))
        return test;
    // A span grows left, then right, from a pixel the test has just painted.
    auto makeSpan = [&test](int32_t seedX, int32_t row) {
        Span span{row, seedX, seedX, 0, 0};
        while (test(span.left - 1, row))
            --span.left;
        while (test(span.right + 1, row))
            ++span.right;
        span.upCursor = span.downCursor = span.left;
        return span;
    };

    spans.clear();
    Span current = makeSpan(x, y);
    // Moves `cursor` along the neighbouring row `row` to the first pixel the test paints
    // and makes that pixel's span the current one, the parent resuming after the part the
    // child covered. Children are looked for only between the span's own ends, so pixels
    // that touch at a corner stay apart.
    auto descend = [&](int32_t Span::*cursor, int32_t row) {
        while (current.*cursor <= current.right) {
            if (test(current.*cursor, row)) {
                const Span child = makeSpan(current.*cursor, row);
                current.*cursor = child.right < current.right ? child.right : current.right;
                spans.push_back(current);
                current = child;
                return true;
            }
            ++(current.*cursor);
        }
        return false;
    };
    for (;;) {
        // Above first, then below.
        if (descend(&Span::upCursor, current.row - 1) ||
            descend(&Span::downCursor, current.row + 1))
            continue;
        if (spans.empty())
            return test;
        current = spans.back();
        spans.pop_back();
    }
}
