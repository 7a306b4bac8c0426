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

DistanceField::DistanceField(int32_t width, int32_t height, uint32_t reach, uint16_t heightCap)
    : width_(width), height_(height), reach_(reach),
      heightCap_(uint16_t(std::min<uint32_t>(reach, heightCap))),
      knownReach_(reach <= heightCap || uint32_t(height - 1) <= heightCap ? reach : heightCap),
      heights_(new uint16_t[std::size_t(width) * std::size_t(height)]),
      keys_(IndexedKeys(width, height, reach * reach))
{
    assert(width > 0 && height > 0 && reach <= 0xFFFF && heightCap <= kHeightCap);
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
    auto next = [cap](uint16_t height) {
        return height < cap ? uint16_t(height + 1) : kNoSourceInReach;
    };
    // Downwards: the distance to the nearest source at or above each pixel...
    for (int32_t y = 0; y < height_; ++y) {
        if (y % kRowsBetweenStopChecks == 0 && stop != nullptr && stop->IsStopRequested())
            return false;
        const uint8_t* pixel = input.Pixel(firstColumn, y);
        uint16_t* row = MutableHeightRow(y);
        const uint16_t* above = y > 0 ? HeightRow(y - 1) : nullptr;
        for (int32_t x = firstColumn; x < endColumn; ++x, pixel += input.columnStep) {
            const uint16_t carried = above != nullptr ? next(above[x]) : kNoSourceInReach;
            row[x] = black.IsBlack(pixel) ? carried : 0;
        }
    }
    // ...then upwards with the distance to the nearest source at or below, kept per column:
    // the nearer of the two, and which of them is that near.
    std::vector<uint16_t> belowColumn(std::size_t(endColumn - firstColumn), kNoSourceInReach);
    for (int32_t y = height_ - 1; y >= 0; --y) {
        if (y % kRowsBetweenStopChecks == 0 && stop != nullptr && stop->IsStopRequested())
            return false;
        uint16_t* row = MutableHeightRow(y) + firstColumn;
        uint16_t* below = belowColumn.data();
        for (int32_t i = 0; i < endColumn - firstColumn; ++i) {
            const uint16_t up = row[i];
            const uint16_t down = up == 0 ? uint16_t(0) : next(below[i]);
            below[i] = down;
            const uint16_t height = std::min(up, down);
            const bool isKnown = height != kNoSourceInReach;
            row[i] = uint16_t(height | (isKnown && up == height ? kSourceAbove : 0) |
                              (isKnown && down == height ? kSourceBelow : 0));
        }
    }
    return true;
}

void DistanceField::RowSites(int32_t y, int32_t* sites, RowScratch& scratch) const
{
    const uint16_t* heights = HeightRow(y);
    int32_t x = 0;
    while (x < width_) {
        if ((heights[x] & kHeightBits) == 0) {
            sites[x++] = kSourcePixel;
            continue;
        }
        const int32_t first = x;
        while (x < width_ && (heights[x] & kHeightBits) != 0)
            ++x;
        SolveRun(heights, first, x, sites, scratch);
    }
}

// A run of black pixels [first, end) in a row. Nothing beyond the sources that bound it can
// be nearer to any of its pixels than those sources are, so only the columns from the one
// before to the one after count. Besides a nearest column, each pixel learns whether
// another column may be as near.
void DistanceField::SolveRun(const uint16_t* heights, int32_t first, int32_t end,
                             int32_t* sites, RowScratch& scratch) const
{
    const int32_t lo = first > 0 ? first - 1 : 0;
    const int32_t hi = end < width_ ? end : width_ - 1;
    const uint32_t knownKey = knownReach_ * knownReach_;
    constexpr uint32_t kFar = 0xFFFFFFFF;
    auto keyAt = [heights](int32_t x, int32_t u) {
        const int32_t height = heights[u] & kHeightBits;
        return height == kNoSourceInReach ? kFar : Square(x - u) + Square(height);
    };
    auto siteOf = [knownKey](uint32_t key, int32_t u, bool isTied) {
        return key > knownKey ? kBeyondReach : (isTied ? u | kSiteTied : u);
    };

    if (end - first <= kShortRun) {
        // Outwards from each pixel until the columns left are farther than the best found.
        for (int32_t x = first; x < end; ++x) {
            uint32_t best = keyAt(x, x);
            int32_t bestSite = x;
            bool isTied = false;
            auto consider = [&](int32_t u) {
                const uint32_t key = keyAt(x, u);
                isTied = (isTied && key >= best) || key == best;
                if (key < best) {
                    best = key;
                    bestSite = u;
                }
            };
            for (int32_t k = 1; Square(k) <= best; ++k) {
                const bool hasLeft = x - k >= lo, hasRight = x + k <= hi;
                if (!hasLeft && !hasRight)
                    break;
                if (hasLeft)
                    consider(x - k);
                if (hasRight)
                    consider(x + k);
            }
            sites[x] = siteOf(best, bestSite, isTied && best != kFar);
        }
        return;
    }

    // The lower envelope of the parabolas (x - u)^2 + height(u)^2 over the run's columns:
    // lowest[q] is the lowest from starts[q] on. Two parabolas meet the envelope at one
    // pixel only where one ends and the next begins, or where one that is dropped met the
    // one below it: those pixels are marked as having more than one nearest column.
    if (scratch.lowest.size() < std::size_t(width_)) {
        scratch.lowest.resize(std::size_t(width_));
        scratch.starts.resize(std::size_t(width_));
        scratch.squaredHeights.resize(std::size_t(width_));
        scratch.isTied.resize(std::size_t(width_));
    }
    int32_t* lowest = scratch.lowest.data();
    int32_t* starts = scratch.starts.data();
    uint32_t* squared = scratch.squaredHeights.data();
    uint8_t* isTied = scratch.isTied.data();
    for (int32_t u = lo; u <= hi; ++u) {
        const uint32_t height = heights[u] & kHeightBits;
        squared[u] = height == kNoSourceInReach ? kFar : height * height;
    }
    std::fill(isTied + first, isTied + end, uint8_t(0));
    auto markTie = [&](int32_t x) {
        if (first <= x && x < end)
            isTied[x] = 1;
    };
    auto f = [squared](int32_t x, int32_t u) { return Square(x - u) + squared[u]; };
    int32_t q = -1;
    for (int32_t u = lo; u <= hi; ++u) {
        if (squared[u] == kFar)
            continue;
        while (q >= 0) {
            const int32_t at = starts[q];
            if (f(at, lowest[q]) <= f(at, u))
                break;
            // u's parabola is lower wherever this one was lowest; before that, this one may
            // have met the one below it at one pixel.
            if (q > 0 && f(at - 1, lowest[q]) == f(at - 1, lowest[q - 1]))
                markTie(at - 1);
            --q;
        }
        if (q < 0) {
            q = 0;
            lowest[0] = u;
            starts[0] = lo;
            continue;
        }
        // The last column where the top site is at least as low as u's parabola. The
        // numerator is below 2^31 and the divisor below 2^17, so the quotient in doubles
        // rounds to the right side of every integer.
        const int32_t s = lowest[q];
        const double rise = double(int32_t(Square(u) - Square(s)) + int32_t(squared[u] - squared[s]));
        const double quotient = rise / double(2 * (u - s));
        int32_t lastOfS = int32_t(quotient);
        lastOfS -= double(lastOfS) > quotient; // towards minus infinity
        if (lastOfS < hi) {
            ++q;
            lowest[q] = u;
            starts[q] = lastOfS + 1;
        } else if (f(hi, s) == f(hi, u)) {
            markTie(hi);
        }
    }
    if (q < 0) {
        std::fill(sites + first, sites + end, kBeyondReach);
        return;
    }
    // Segment by segment from the right; a segment's first pixel before it may also be
    // as near to its parabola.
    int32_t x = end - 1;
    for (; q >= 0 && x >= first; --q) {
        const int32_t site = lowest[q];
        for (const int32_t from = std::max(starts[q], first); x >= from; --x) {
            const uint32_t key = f(x, site);
            sites[x] = key > knownKey ? kBeyondReach : (isTied[x] != 0 ? site | kSiteTied : site);
        }
        if (q > 0 && x >= first && x == starts[q] - 1 && f(x, site) == f(x, lowest[q - 1]))
            isTied[x] = 1;
    }
}
