// Exact squared Euclidean distances from the black pixels of an image to its nearest source
// pixel (one that is not black), up to a reach, in linear time: a pass down and up every
// column gives each pixel its column height (the vertical distance to the nearest source in
// its column), then along a row the distance of pixel x is the lowest of the parabolas
// (x - u)^2 + height(u)^2. Only the heights are kept for the whole image (2 bytes a pixel,
// since they are capped at the reach); a row's distances are made when it is painted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KeyGroups.h"
#include "framework/PixelView.h"

// Column height of a pixel with no source within reach in its column.
constexpr uint16_t kNoSourceInReach = 0xFFFF;
// Squared distance of a black pixel with no source within reach.
constexpr uint32_t kBeyondReach = 0xFFFFFFFF;

// Asked between bands of rows of the column pass; answers true to stop it there.
class StopCheck {
public:
    virtual bool IsStopRequested() = 0;

protected:
    ~StopCheck() = default;
};

// Working memory of RowKeys, one per thread.
struct RowScratch {
    std::vector<int32_t> sites;  // columns of the parabolas on the lower envelope
    std::vector<int32_t> starts; // first column where each is the lowest
};

class DistanceField {
public:
    // reach: distances beyond it are all alike. Allocates the heights (uninitialised until
    // the columns are measured) and the key index for the distances the image can hold.
    DistanceField(int32_t width, int32_t height, uint32_t reach);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint32_t Reach() const { return reach_; }
    uint32_t ReachKey() const { return reachKey_; } // reach squared
    const KeyGroups& Keys() const { return keys_; }
    std::size_t Bytes() const;

    // The column pass over columns [firstColumn, endColumn), every row. Answers false when
    // `stop` (may be null) asked to stop; the heights of those columns are then unusable.
    bool MeasureColumns(const PixelView& input, bool isCmyk, int32_t firstColumn,
                        int32_t endColumn, StopCheck* stop);

    // Valid once every column is measured.
    bool IsSource(int32_t x, int32_t y) const { return HeightRow(y)[x] == 0; }

    // The squared distances of row y: 0 for a source, kBeyondReach for a black pixel with
    // no source within reach, else the distance squared (at most ReachKey()).
    void RowKeys(int32_t y, uint32_t* keys, RowScratch& scratch) const;

private:
    template <class Black>
    bool Measure(const PixelView& input, Black black, int32_t firstColumn, int32_t endColumn,
                 StopCheck* stop);
    void SolveRun(const uint16_t* heights, int32_t first, int32_t end, uint32_t* keys,
                  RowScratch& scratch) const;

    const uint16_t* HeightRow(int32_t y) const { return heights_.get() + std::size_t(y) * width_; }
    uint16_t* HeightRow(int32_t y) { return heights_.get() + std::size_t(y) * width_; }

    int32_t width_;
    int32_t height_;
    uint32_t reach_;
    uint32_t reachKey_;
    uint16_t heightCap_; // heights above this are kNoSourceInReach
    std::unique_ptr<uint16_t[]> heights_;
    KeyGroups keys_;
};
