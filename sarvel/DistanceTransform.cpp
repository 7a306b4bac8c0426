#include "DistanceTransform.h"

#include <algorithm>
#include <cassert>

#include "BlackPixels.h"

namespace {

// Rows of the column pass between two looks at `stop`.
constexpr int32_t kRowsBetweenStopChecks = 42;

// Black runs up to this long are solved by looking outwards from each pixel; longer ones
// build the lower envelope once for the whole run.
constexpr int32_t kShortRun = 16;

// The key index grows with the image but stays a small part of the heights' memory.
constexpr uint32_t kFewestIndexedKeys = 4096;
constexpr uint32_t kMostIndexedKeys = 1u << 20;

uint32_t Square(int32_t v) { return uint32_t(v) * uint32_t(v); }

// Keys worth indexing: at most the reach's, and below the squared shorter side, since a
// pixel whose nearest source is that far must be searched offset by offset anyway.
uint32_t IndexedKeys(int32_t width, int32_t height, uint32_t reachKey)
{
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    const uint64_t shorter = uint64_t(std::min(width, height));
    const uint64_t budget = std::max<uint64_t>(kFewestIndexedKeys,
                                               std::min<uint64_t>(kMostIndexedKeys, pixels / 32));
    return uint32_t(std::min({uint64_t(reachKey), shorter * shorter, budget}));
}

} // namespace

DistanceField::DistanceField(int32_t width, int32_t height, uint32_t reach)
    : width_(width), height_(height), reach_(reach), reachKey_(reach * reach),
      heightCap_(uint16_t(std::min<uint32_t>(reach, kNoSourceInReach - 1))),
      heights_(new uint16_t[std::size_t(width) * std::size_t(height)]),
      keys_(IndexedKeys(width, height, reach * reach))
{
    assert(width > 0 && height > 0 && reach <= 0xFFFF);
}

std::size_t DistanceField::Bytes() const
{
    return std::size_t(width_) * std::size_t(height_) * sizeof(uint16_t) + keys_.Bytes();
}

bool DistanceField::MeasureColumns(const PixelView& input, bool isCmyk, int32_t firstColumn,
                                   int32_t endColumn, StopCheck* stop)
{
    return WithBlackTest(input, isCmyk, [&](auto black) {
        return Measure(input, black, firstColumn, endColumn, stop);
    });
}

template <class Black>
bool DistanceField::Measure(const PixelView& input, Black black, int32_t firstColumn,
                            int32_t endColumn, StopCheck* stop)
{
    assert(input.width == width_ && input.height == height_);
    assert(0 <= firstColumn && firstColumn <= endColumn && endColumn <= width_);
    if (firstColumn == endColumn)
        return true;
    const uint16_t cap = heightCap_;
    auto below = [cap](uint16_t height) {
        return height < cap ? uint16_t(height + 1) : kNoSourceInReach;
    };
    // Downwards: the distance to the nearest source at or above each pixel...
    for (int32_t y = 0; y < height_; ++y) {
        if (y % kRowsBetweenStopChecks == 0 && stop != nullptr && stop->IsStopRequested())
            return false;
        const uint8_t* pixel = input.Pixel(firstColumn, y);
        uint16_t* row = HeightRow(y);
        const uint16_t* above = y > 0 ? HeightRow(y - 1) : nullptr;
        for (int32_t x = firstColumn; x < endColumn; ++x, pixel += input.columnStep) {
            const uint16_t carried = above != nullptr ? below(above[x]) : kNoSourceInReach;
            row[x] = black.IsBlack(pixel) ? carried : 0;
        }
    }
    // ...then upwards, the nearer of that and the nearest source below.
    for (int32_t y = height_ - 2; y >= 0; --y) {
        if (y % kRowsBetweenStopChecks == 0 && stop != nullptr && stop->IsStopRequested())
            return false;
        uint16_t* row = HeightRow(y);
        const uint16_t* under = HeightRow(y + 1);
        for (int32_t x = firstColumn; x < endColumn; ++x)
            row[x] = std::min(row[x], below(under[x]));
    }
    return true;
}

void DistanceField::RowKeys(int32_t y, uint32_t* keys, RowScratch& scratch) const
{
    const uint16_t* heights = HeightRow(y);
    int32_t x = 0;
    while (x < width_) {
        if (heights[x] == 0) {
            keys[x++] = 0;
            continue;
        }
        const int32_t first = x;
        while (x < width_ && heights[x] != 0)
            ++x;
        SolveRun(heights, first, x, keys, scratch);
    }
}

// A run of black pixels [first, end) in a row. Nothing beyond the sources that bound it can
// be nearer to any of its pixels than those sources are, so only the columns from the one
// before to the one after count.
void DistanceField::SolveRun(const uint16_t* heights, int32_t first, int32_t end,
                             uint32_t* keys, RowScratch& scratch) const
{
    const int32_t lo = first > 0 ? first - 1 : 0;
    const int32_t hi = end < width_ ? end : width_ - 1;
    const uint32_t reachKey = reachKey_;
    auto squaredHeight = [heights](int32_t u) {
        return heights[u] == kNoSourceInReach ? kBeyondReach : Square(heights[u]);
    };

    if (end - first <= kShortRun) {
        // Outwards from each pixel until the columns left are farther than the best found.
        for (int32_t x = first; x < end; ++x) {
            uint32_t best = squaredHeight(x);
            for (int32_t k = 1; Square(k) < best; ++k) {
                const bool hasLeft = x - k >= lo, hasRight = x + k <= hi;
                if (!hasLeft && !hasRight)
                    break;
                if (hasLeft && heights[x - k] != kNoSourceInReach)
                    best = std::min(best, Square(k) + Square(heights[x - k]));
                if (hasRight && heights[x + k] != kNoSourceInReach)
                    best = std::min(best, Square(k) + Square(heights[x + k]));
            }
            keys[x] = best <= reachKey ? best : kBeyondReach;
        }
        return;
    }

    // The lower envelope of the parabolas (x - u)^2 + height(u)^2 over the run's columns:
    // sites[q] is the lowest from starts[q] on.
    if (scratch.sites.size() < std::size_t(width_)) {
        scratch.sites.resize(std::size_t(width_));
        scratch.starts.resize(std::size_t(width_));
    }
    int32_t* sites = scratch.sites.data();
    int32_t* starts = scratch.starts.data();
    int32_t q = -1;
    for (int32_t u = lo; u <= hi; ++u) {
        if (heights[u] == kNoSourceInReach)
            continue;
        const uint32_t uHeight = Square(heights[u]);
        while (q >= 0) {
            const int32_t at = starts[q];
            if (Square(at - sites[q]) + Square(heights[sites[q]]) <= Square(at - u) + uHeight)
                break;
            --q; // the new parabola is lower wherever this one was lowest
        }
        if (q < 0) {
            q = 0;
            sites[0] = u;
            starts[0] = lo;
            continue;
        }
        // The last column where the top site is at least as low as u's parabola.
        const int32_t s = sites[q];
        const int64_t rise = int64_t(Square(u)) - int64_t(Square(s)) + int64_t(uHeight) -
                             int64_t(Square(heights[s]));
        const int64_t run = 2 * int64_t(u - s);
        const int64_t lastOfS = rise >= 0 ? rise / run : -((-rise + run - 1) / run);
        if (lastOfS + 1 <= hi) {
            ++q;
            sites[q] = u;
            starts[q] = int32_t(lastOfS + 1);
        }
    }
    if (q < 0) {
        std::fill(keys + first, keys + end, kBeyondReach);
        return;
    }
    for (int32_t x = end - 1; x >= first; --x) {
        while (x < starts[q])
            --q;
        const uint32_t key = Square(x - sites[q]) + Square(heights[sites[q]]);
        keys[x] = key <= reachKey ? key : kBeyondReach;
    }
}
