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

// The key index serves only pixels with nearest sources in several columns; it grows with
// the image up to about 2 bytes a key, at most one key for every 128 pixels.
constexpr uint32_t kFewestIndexedKeys = 4096;
constexpr uint32_t kMostIndexedKeys = 1u << 20;
constexpr uint64_t kPixelsPerIndexedKey = 128;

uint32_t Square(int32_t v) { return uint32_t(v) * uint32_t(v); }

// Keys worth indexing: at most the reach's, and below the squared shorter side, since a
// pixel whose nearest source is that far must be searched offset by offset anyway.
uint32_t IndexedKeys(int32_t width, int32_t height, uint32_t reachKey)
{
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    const uint64_t shorter = uint64_t(std::min(width, height));
    const uint64_t budget = std::max<uint64_t>(kFewestIndexedKeys,
                                               std::min<uint64_t>(kMostIndexedKeys,
                                                                  pixels / kPixelsPerIndexedKey));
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
    const int32_t columns = endColumn - firstColumn;
    const uint16_t cap = heightCap_;
    // One more than a height, or none past the cap; written to vectorise.
    auto next = [cap](uint16_t height) {
        const uint16_t more = uint16_t(height + 1);
        return more > cap ? kNoSourceInReach : more;
    };
    std::vector<uint16_t> blackMask(static_cast<std::size_t>(columns)); // 0xFFFF on black pixels
    // Downwards: the distance to the nearest source at or above each pixel...
    for (int32_t y = 0; y < height_; ++y) {
        if (y % kRowsBetweenStopChecks == 0 && stop != nullptr && stop->IsStopRequested())
            return false;
        const uint8_t* pixel = input.Pixel(firstColumn, y);
        for (int32_t i = 0; i < columns; ++i, pixel += input.columnStep)
            blackMask[i] = uint16_t(-int32_t(black.IsBlack(pixel)));
        uint16_t* row = MutableHeightRow(y) + firstColumn;
        if (y == 0) {
            for (int32_t i = 0; i < columns; ++i)
                row[i] = uint16_t(kNoSourceInReach & blackMask[i]);
            continue;
        }
        const uint16_t* above = HeightRow(y - 1) + firstColumn;
        for (int32_t i = 0; i < columns; ++i)
            row[i] = uint16_t(next(above[i]) & blackMask[i]);
    }
    // ...then upwards with the distance to the nearest source at or below, kept per column:
    // the nearer of the two, and which of them is that near.
    std::vector<uint16_t> belowColumn(static_cast<std::size_t>(columns), kNoSourceInReach);
    for (int32_t y = height_ - 1; y >= 0; --y) {
        if (y % kRowsBetweenStopChecks == 0 && stop != nullptr && stop->IsStopRequested())
            return false;
        uint16_t* row = MutableHeightRow(y) + firstColumn;
        uint16_t* below = belowColumn.data();
        for (int32_t i = 0; i < columns; ++i) {
            const uint16_t up = row[i];
            const uint16_t down = up == 0 ? uint16_t(0) : next(below[i]);
            below[i] = down;
            const uint16_t height = std::min(up, down);
            const uint16_t known = uint16_t(-int32_t(height != kNoSourceInReach));
            const uint16_t sides = uint16_t((up == height ? kSourceAbove : 0) |
                                            (down == height ? kSourceBelow : 0));
            row[i] = uint16_t(height | (sides & known));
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

    // The lower envelope of the parabolas (x - u)^2 + height(u)^2 over the run's columns.
    // They differ by the lines -2u x + u^2 + height(u)^2, so this is the lower hull of
    // lines of falling slope: exact in 64-bit products, with no division. A pixel has
    // more than one nearest column exactly where two neighbours on the hull meet on it (a
    // line dropped where three meet leaves its neighbours meeting at that point).
    if (scratch.lowest.size() < std::size_t(width_)) {
        scratch.lowest.resize(std::size_t(width_));
        scratch.offsets.resize(std::size_t(width_));
    }
    int32_t* lowest = scratch.lowest.data();
    int64_t* offsets = scratch.offsets.data(); // u^2 + height(u)^2 of each
    int32_t count = 0;
    for (int32_t u = lo; u <= hi; ++u) {
        const int32_t height = heights[u] & kHeightBits;
        if (height == kNoSourceInReach)
            continue;
        const int64_t offset = int64_t(Square(u)) + int64_t(Square(height));
        // The top line stays only if the new one meets the line below it further right
        // than the top line does.
        while (count >= 2) {
            const int32_t a = lowest[count - 2], b = lowest[count - 1];
            const int64_t fromA = offsets[count - 2];
            if ((offset - fromA) * (b - a) > (offsets[count - 1] - fromA) * (u - a))
                break;
            --count;
        }
        lowest[count] = u;
        offsets[count] = offset;
        ++count;
    }
    if (count == 0) {
        std::fill(sites + first, sites + end, kBeyondReach);
        return;
    }
    // Segment by segment: line q is the lowest up to where it meets line q + 1. The
    // meeting point is below 2^31 over a divisor below 2^17, so its quotient in doubles
    // lands on the right side of every integer; on an integer the pixel is tied.
    int32_t x = first;
    for (int32_t q = 0; q < count && x < end; ++q) {
        int32_t last = end - 1;
        bool isTiedAtLast = false;
        if (q + 1 < count) {
            const int64_t rise = offsets[q + 1] - offsets[q];
            const int64_t run = 2 * int64_t(lowest[q + 1] - lowest[q]);
            const double meeting = double(rise) / double(run);
            if (meeting <= double(last)) {
                last = int32_t(meeting);
                last -= double(last) > meeting; // towards minus infinity
                isTiedAtLast = int64_t(last) * run == rise;
            }
        }
        const int32_t site = lowest[q];
        const uint32_t squaredHeight = Square(heights[site] & kHeightBits);
        for (; x <= last; ++x) {
            const uint32_t key = Square(x - site) + squaredHeight;
            sites[x] = key > knownKey ? kBeyondReach : site;
        }
        if (isTiedAtLast && last >= first && sites[last] != kBeyondReach)
            sites[last] |= kSiteTied;
    }
}
