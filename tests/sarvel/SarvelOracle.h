// A deliberately plain model of Sarvel's spreading pass, for comparing the engine
// against byte for byte. Slow on purpose: interleaved buffers, one search object per
// stripe, every step written out as the pass is described, nothing cached or skipped
// beyond what the pass itself skips.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "colour/PixelDistance.h"

namespace sarveloracle {

// Interleaved pixels, rows packed: plane k of (x, y) at ((y * width + x) * planes + k).
struct Page {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 3;
    bool isCmyk = false;
    std::vector<uint8_t> bytes;

    const uint8_t* At(int32_t x, int32_t y) const
    {
        return &bytes[(size_t(y) * size_t(width) + size_t(x)) * size_t(planes)];
    }
    uint8_t* At(int32_t x, int32_t y)
    {
        return &bytes[(size_t(y) * size_t(width) + size_t(x)) * size_t(planes)];
    }
};

struct Settings {
    uint16_t maxDepth = 256;
    char paintRemainder = 'B';
};

// How the searches of a pass ended.
struct Endings {
    int64_t found = 0;
    int64_t beyondDepth = 0;   // ring limit
    int64_t offPage = 0;       // eight offsets in a row outside, some candidate inside
    int64_t nothingInside = 0; // eight offsets in a row outside, none inside
};

constexpr int32_t kBandRows = 42;
constexpr uint8_t kRgbBlackMax = 8;    // every plane at most this
constexpr uint8_t kCmykBlackBelow = 60; // plane 3 (inverted ink) below this

inline bool IsBlack(const Page& page, int32_t x, int32_t y)
{
    const uint8_t* p = page.At(x, y);
    if (page.isCmyk)
        return p[3] < kCmykBlackBelow;
    for (int32_t k = 0; k < page.planes; ++k)
        if (p[k] > kRgbBlackMax)
            return false;
    return true;
}

inline void CopyPixel(const Page& in, int32_t fromX, int32_t fromY, Page& out, int32_t x, int32_t y)
{
    for (int32_t k = 0; k < in.planes; ++k)
        out.At(x, y)[k] = in.At(fromX, fromY)[k];
}

// One black pixel. `carried` is the radius carried along the band.
inline void PaintBlack(const Page& in, Page& out, const Settings& settings,
                       CPixelDistance& distance, int32_t x, int32_t y, uint16_t& carried,
                       Endings& endings)
{
    distance.minDy = -y;
    distance.minDx = -x;
    distance.maxDy = in.height - 1 - y;
    distance.maxDx = in.width - 1 - x;

    const uint16_t startRadius = carried > 1 ? uint16_t(carried - 1) : carried;
    carried = startRadius;

    int32_t dx = 0;
    int32_t dy = 0;
    bool hasReturned = false;
    int32_t lastX = x;
    int32_t lastY = y;
    bool isCandidate = distance.StartSearch(startRadius, dx, dy);
    while (isCandidate) {
        if (dy == 0)
            carried = uint16_t(std::abs(dx));
        hasReturned = true;
        lastX = x + dx;
        lastY = y + dy;
        if (!IsBlack(in, lastX, lastY)) {
            CopyPixel(in, lastX, lastY, out, x, y);
            ++endings.found;
            return;
        }
        isCandidate = distance.NextOffset(dx, dy);
    }

    if (distance.exhausted) {
        ++endings.beyondDepth;
        if (settings.paintRemainder == 'W')
            for (int32_t k = 0; k < in.planes; ++k)
                out.At(x, y)[k] = 255;
        return;
    }
    // Ended on rejected offsets: the last in-image candidate (black), else the pixel itself.
    if (hasReturned) {
        CopyPixel(in, lastX, lastY, out, x, y);
        ++endings.offPage;
    } else {
        CopyPixel(in, x, y, out, x, y);
        ++endings.nothingInside;
    }
}

// Rows r0 .. r1-1 in bands of 42, serpentine columns inside each band.
inline void SpreadRows(const Page& in, Page& out, const Settings& settings,
                       CPixelDistance& distance, int32_t r0, int32_t r1, Endings& endings)
{
    for (int32_t s = r0; s < r1; s += kBandRows) {
        const int32_t t = std::min(kBandRows, r1 - s);
        uint16_t carried = 1;
        bool isDownwards = true;
        for (int32_t x = 0; x < in.width; ++x) {
            for (int32_t i = 0; i < t; ++i) {
                const int32_t y = isDownwards ? s + i : s + t - 1 - i;
                if (!IsBlack(in, x, y)) {
                    carried = 1;
                    continue;
                }
                PaintBlack(in, out, settings, distance, x, y, carried, endings);
            }
            isDownwards = !isDownwards;
        }
    }
}

// The whole pass. `out` starts as the host's output contents. One worker: rows 0..H-1
// with one search object. More: stripes of floor(H/N) rows, the last one taking the
// rest, each with a fresh search object of its own.
inline Endings Spread(const Page& in, Page& out, const Settings& settings, int32_t workerCount)
{
    Endings endings;
    if (workerCount <= 1) {
        CPixelDistance distance;
        distance.maxRings = settings.maxDepth;
        SpreadRows(in, out, settings, distance, 0, in.height, endings);
        return endings;
    }
    const int32_t stripeRows = in.height / workerCount;
    int32_t startRow = 0;
    for (int32_t i = 0; i < workerCount; ++i) {
        const int32_t endRow = i == workerCount - 1 ? in.height : (i + 1) * stripeRows;
        CPixelDistance distance;
        distance.maxRings = settings.maxDepth;
        SpreadRows(in, out, settings, distance, startRow, endRow, endings);
        startRow = endRow;
    }
    return endings;
}

} // namespace sarveloracle
