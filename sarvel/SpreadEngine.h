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

// What a pass needs besides the pixels. The depth is the search's ring limit; the
// parameter block's signed value is read as unsigned, as it always was.
struct SpreadSettings {
    bool isCmyk = false;
    bool paintsRemainderWhite = false; // black beyond reach turns white (255 in every plane)
    uint16_t maxDepth = 256;
};

// A whole pass as a value: the host's input and output buffers of one image, and how to
// paint. The output starts as a copy of the input, as the host delivers it.
struct SpreadJob {
    PixelView in;
    PixelView out;
    SpreadSettings settings;
};

// Whether the engine can run the job safely: both views of the same size and plane count
// (1 to 255, at least 4 for CMYK), non-empty ones with a buffer and steps that move
// wherever they are used. Debug builds assert it again at every pass.
bool IsValidJob(const SpreadJob& job);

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
// The reach of a pass with these settings: that of a fresh search, whose table holds the
// built rings.
inline uint32_t SearchReach(const SpreadSettings& settings)
{
    return SearchReach(CPixelDistance::kBuiltRings, settings.maxDepth);
}

// Spreads colours into the black pixels of rows [firstRow, endRow), using `field`, whose
// columns are all measured and whose reach is SearchReach(job.settings). Answers false
// when the listener stopped the pass.
bool SpreadRows(const SpreadJob& job, const DistanceField& field, int32_t firstRow,
                int32_t endRow, BandListener* listener);

// The same, measuring the distance field of the whole image first.
bool SpreadRows(const SpreadJob& job, int32_t firstRow, int32_t endRow, BandListener* listener);

// The reference: every black pixel searched offset by offset. `search` is the walk's
// table, which grows as deep searches need it and may serve several calls; its ring limit
// is set from the job's depth.
bool WalkRows(const SpreadJob& job, CPixelDistance& search, int32_t firstRow, int32_t endRow,
              BandListener* listener);
