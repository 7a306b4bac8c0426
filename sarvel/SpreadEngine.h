// The spreading engine: paints every black pixel with the colour of the nearest pixel
// that is not black, within a maximum depth. It reads only the input view and writes
// only output pixels of the rows it is given, so a painted pixel never becomes a source
// and several row ranges can run at once.
//
// Two passes give the same bytes. WalkRows searches offset by offset around every black
// pixel, as the pass is defined; it is the reference. SpreadRows works from the exact
// distance transform of the image and searches offset by offset only where a search could
// end on eight offsets in a row outside the image before its nearest source (thin images,
// depths beyond half the image), and even there steps at once over the offsets that can
// neither hold a source nor end the search, so its cost hardly grows with the depth.
#pragma once

#include <cstdint>

#include "BlackPixels.h"
#include "DistanceTransform.h"
#include "colour/PixelDistance.h"
#include "framework/PixelView.h"

// Rows are handled in bands; progress and cancellation are checked once per band, and
// cancellation also within a band that runs long.
constexpr int32_t kBandRows = 42;

struct SpreadSettings {
    bool isCmyk = false;
    bool paintsRemainderWhite = false; // black beyond reach turns white (255 in every plane)
};

// Told after each band of a pass how many rows of the pass are finished; answers false
// to stop the pass there. Asked within a band that runs long whether to stop at once,
// leaving the band part painted.
class BandListener {
public:
    virtual bool BandFinished(int32_t rowsDone) = 0;
    virtual bool IsStopRequested() { return false; }

protected:
    ~BandListener() = default;
};

// How far a search with this ring limit reaches: every offset within this distance.
inline uint32_t SearchReach(uint16_t ringCount, uint16_t maxRings)
{
    return ringCount > maxRings ? ringCount : maxRings;
}
inline uint32_t SearchReach(const CPixelDistance& search)
{
    return SearchReach(search.ringCount, search.maxRings);
}

// Spreads colours into the black pixels of rows [firstRow, endRow), using `field`, whose
// columns are all measured and whose reach is SearchReach(search). `search` serves the
// searches that must go offset by offset; its table grows as they need. Input and output
// views describe the same image. Answers false when the listener stopped the pass.
bool SpreadRows(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
                CPixelDistance& search, const DistanceField& field, int32_t firstRow,
                int32_t endRow, BandListener* listener);

// The same, measuring the distance field of the whole image first.
bool SpreadRows(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
                CPixelDistance& search, int32_t firstRow, int32_t endRow, BandListener* listener);

// The reference: every black pixel searched offset by offset. `search` carries the ring
// limit (maxRings) and its table grows as deep searches need it.
bool WalkRows(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
              CPixelDistance& search, int32_t firstRow, int32_t endRow, BandListener* listener);
