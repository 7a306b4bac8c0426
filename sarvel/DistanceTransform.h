// Exact squared Euclidean distances from the black pixels of an image to its nearest source
// pixel (one that is not black), up to a reach, in linear time: a pass down and up every
// column gives each pixel its column height (the vertical distance to the nearest source in
// its column), then along a row the distance of pixel x is the lowest of the parabolas
// (x - u)^2 + height(u)^2, and such a column u holds a nearest source. Only the heights
// are kept for the whole image, 2 bytes a pixel: the height, capped, and on which side a
// source lies that far; a row's nearest columns are found when it is painted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KeyGroups.h"
#include "framework/PixelView.h"

// A pixel's entry in the field: its column height in the low bits, and whether a source
// lies exactly that far above and below. A source pixel is height 0 with both bits.
constexpr uint16_t kHeightBits = 0x3FFF;
constexpr uint16_t kSourceAbove = 0x4000;
constexpr uint16_t kSourceBelow = 0x8000;
// The height of a pixel with no source within reach (or the cap) in its column...
constexpr uint16_t kNoSourceInReach = kHeightBits;
// ...and the greatest height held: heights go no further, whatever the reach.
constexpr uint16_t kHeightCap = kHeightBits - 1;

// What RowSites gives a source pixel, and a black pixel with no source within the known
// reach; any other black pixel gets the column of a nearest source, with kSiteTied added
// when another column may hold a source as near.
constexpr int32_t kSourcePixel = -1;
constexpr int32_t kBeyondReach = -2;
constexpr int32_t kSiteTied = 1 << 30;

inline int32_t SiteColumn(int32_t site) { return site & ~kSiteTied; }
inline bool IsTied(int32_t site) { return (site & kSiteTied) != 0; }

// Asked between bands of rows of the column pass; answers true to stop it there.
class StopCheck {
public:
    virtual bool IsStopRequested() = 0;

protected:
    ~StopCheck() = default;
};

// Working memory of RowSites, one per thread.
struct RowScratch {
    std::vector<int32_t> lowest;  // columns on the lower envelope, left to right
    std::vector<int64_t> offsets; // column^2 + height^2 of each
};

class DistanceField {
public:
    // reach: distances beyond it are all alike. Allocates the heights (uninitialised until
    // the columns are measured) and the key index for the distances the image can hold.
    // Tests lower the height cap to reach the pixels it leaves unknown on small images.
    DistanceField(int32_t width, int32_t height, uint32_t reach, uint16_t heightCap = kHeightCap);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t Reach() const { return reach_; }
    uint32_t ReachKey() const { return reach_ * reach_; }
    // Distances up to this are exact: the reach, unless the height cap cuts it short (in
    // images taller than kHeightCap, at depths beyond it). A pixel found beyond it may then
    // still have a source within reach.
    uint32_t KnownReach() const { return knownReach_; }
    const KeyGroups& Keys() const { return keys_; }
    std::size_t Bytes() const;

    // The column pass over columns [firstColumn, endColumn), every row. Answers false when
    // `stop` (may be null) asked to stop; the heights of those columns are then unusable.
    bool MeasureColumns(const PixelView& input, bool isCmyk, int32_t firstColumn,
                        int32_t endColumn, StopCheck* stop);

    // Valid once every column is measured.
    const uint16_t* HeightRow(int32_t y) const { return heights_.get() + std::size_t(y) * width_; }
    bool IsSource(int32_t x, int32_t y) const { return (HeightRow(y)[x] & kHeightBits) == 0; }

    // For every pixel of row y: kSourcePixel, kBeyondReach, or a site: the column of a
    // source nearest to it (SiteColumn), its squared distance (KeyOf) at most KnownReach()
    // squared, marked (IsTied) unless every nearest source lies in that column.
    void RowSites(int32_t y, int32_t* sites, RowScratch& scratch) const;
    uint32_t KeyOf(int32_t x, int32_t y, int32_t site) const
    {
        const int32_t column = SiteColumn(site);
        const uint32_t across = uint32_t(x - column), up = HeightRow(y)[column] & kHeightBits;
        return across * across + up * up;
    }

private:
    template <class Black>
    bool Measure(const PixelView& input, Black black, int32_t firstColumn, int32_t endColumn,
                 StopCheck* stop);
    void SolveRun(const uint16_t* heights, int32_t first, int32_t end, int32_t* sites,
                  RowScratch& scratch) const;

    uint16_t* MutableHeightRow(int32_t y) { return heights_.get() + std::size_t(y) * width_; }

    int32_t width_;
    int32_t height_;
    uint32_t reach_;
    uint16_t heightCap_;
    uint32_t knownReach_;
    std::unique_ptr<uint16_t[]> heights_;
    KeyGroups keys_;
};
