// The spreading engine: paints every black pixel with the colour of the nearest pixel
// that is not black, within a maximum depth. It reads only the input view and writes
// only output pixels of the rows it is given, so a painted pixel never becomes a source
// and several row ranges can run at once.
#pragma once

#include <cstdint>

#include "colour/PixelDistance.h"
#include "framework/PixelView.h"

// Rows are handled in bands; progress and cancellation are checked once per band.
constexpr int32_t kBandRows = 42;

// A pixel is black in CMYK when its black plane (0 = full ink) is below this...
constexpr uint8_t kCmykBlackBelow = 60;
// ...and in RGB when every plane is at most this.
constexpr uint8_t kRgbBlackAtMost = 8;

struct SpreadSettings {
    bool isCmyk = false;
    bool paintsRemainderWhite = false; // black beyond reach turns white (255 in every plane)
};

// Told after each band of a pass how many rows of the pass are finished; answers false
// to stop the pass there.
class BandListener {
public:
    virtual bool BandFinished(int32_t rowsDone) = 0;

protected:
    ~BandListener() = default;
};

// Spreads colours into the black pixels of rows [firstRow, endRow). `search` carries the
// ring limit (maxRings) and its table grows as deep searches need it. Input and output
// views describe the same image. Answers false when the listener stopped the pass.
bool SpreadRows(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
                CPixelDistance& search, int32_t firstRow, int32_t endRow, BandListener* listener);
