// The gap-closing engine: finds where a line of the line art stops short of another line
// (or of another line's end) and draws closing strokes in pure black, so that a flood fill
// of the areas stops there instead of running on into the next area.
//
// The method, in order:
//   1. Line pixels are those darker than the line level; everything else is paper. The
//      eight-connected shapes of line are labelled and measured.
//   2. The lines are thinned to one-pixel skeletons; short side branches (the spurs a
//      ragged edge or a square line end leaves) are pruned, and what still has a single
//      neighbour is a line end. Its direction is read from the skeleton a few pixels back;
//      where a thick line was cut at a slant and its skeleton turns, or strays from the
//      line's middle, into the cut's sharp corner, the end is taken back in the line's
//      middle, in the line's direction. Its tip, the line's real end, is found by walking
//      on through the ink (thinning eats the ends of thin slanted lines).
//      Ends on specks, and ends where the stroke narrows to two thirds of its width or
//      less (a pen lifted: folds, hair, free strokes; widths read from the page's grey),
//      make no closures.
//   3. Candidates: two ends that face each other across paper (end to end), and for every
//      end the first line met by rays cast within 40 degrees of its direction (end to
//      line, trusted across two thirds of the maximum gap only; a ray that steps out of its
//      own line's staircase and back in has met nothing). A candidate crosses exactly one
//      run of paper, no longer than the maximum gap (from tip to tip where the straight
//      path between two ends would step out of their lines), and joins no shape of
//      lettering size to another shape. Ends crowded among many others (lettering,
//      hatching, hair) make none; nor do short stubs among lettering (a letter drawn over
//      an outline). Ends in a row of parallel strokes ending side by side (hatching) make
//      none to a line.
//   4. Cheapest first (gap length, then how far it bends from the lines' directions), a
//      candidate is kept when its ends are still free, its path still crosses nothing drawn
//      since, and with it drawn the paper on neither side of it is a pocket smaller than
//      the smallest area or a sliver (long, and about as narrow as the gap: as between
//      hatching strokes). Only its part from the line it leaves to the line it meets is
//      drawn: thinning may leave a thick line's end well inside the ink.
//   5. With every kept closure drawn, the areas are labelled, and closures whose two sides
//      are still one area are dropped: they part nothing (a gap elsewhere on the same
//      outline stays open, or the stroke ends free beyond), so they would only add ink.
// Everything is integer arithmetic on one thread, so the same page gives the same bytes on
// every build. Extra memory: five bytes a pixel (a mask and a label), plus four bytes for
// every line pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/PixelView.h"

// The settings a user chooses, in pixels of the page. The defaults come from closegaps-bench
// on A4 pages at 300 and 600 dpi: 25 pixels closes gaps of 2 mm at 300 dpi and of 1 mm at
// 600 dpi, and an area of 400 pixels keeps the counters of lettering (an 'e', a 'c') from
// being cut off at 300 dpi. A host that knows the page's resolution may scale both.
struct CloseGapsSettings {
    // The longest run of paper a closure may cross: 1 to kMaxGapLimit.
    uint16_t maxGap = 25;
    // A pixel darker than this grey level (0 black .. 255 white) is line: 1 to 255. For
    // CMYK the black plane's byte is the grey. 128 matches the fill's own clean-up.
    uint8_t lineLevel = 128;
    // The smallest area a closure may cut off on either side: 0 to kMinAreaLimit.
    uint32_t minArea = 400;
};

constexpr uint16_t kMaxGapLimit = 64;
constexpr uint32_t kMinAreaLimit = 100000;

// Answers whether the settings lie within their limits.
bool AreValid(const CloseGapsSettings& settings);

// One run of the engine: the image it works on and how to read it.
struct CloseGapsJob {
    PixelView image;
    int32_t channelCount = 3; // leading planes that are read and painted (1 to 4)
    int16_t imageMode = 3;    // plugInModeRGBColor or plugInModeCMYKColor
    CloseGapsSettings settings;
};

// What the engine asks of its caller, a few hundred times a run at most.
class CloseGapsHost {
public:
    virtual void ReportProgress(int32_t done, int32_t total) = 0;
    virtual bool IsAbortRequested() = 0;

protected:
    ~CloseGapsHost() = default;
};

// One closing stroke: a four-connected path from (x0, y0) to (x1, y1), every pixel of it
// widened to a square of side 2 * radius + 1.
struct ClosureStroke {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t radius = 0;

    bool operator==(const ClosureStroke& other) const
    {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1 &&
               radius == other.radius;
    }
};

// Finds the closures without touching the image, in the order they were chosen: what a
// preview draws over the page. Answers false, with `strokes` empty, when the host asked to
// stop.
bool FindClosures(const CloseGapsJob& job, CloseGapsHost* host, std::vector<ClosureStroke>& strokes);

// Paints the strokes in pure black: RGB 0, 0, 0; CMYK no colour ink and full black ink.
// Pixels outside the image are skipped.
void DrawClosures(const PixelView& image, int32_t channelCount, int16_t imageMode,
                  const std::vector<ClosureStroke>& strokes);

// Finds and draws the closures in place. Answers false when the host asked to stop; the
// image is then as it was, since nothing is drawn before every closure is chosen.
bool CloseGaps(const CloseGapsJob& job, CloseGapsHost* host);

// Visits every pixel of a stroke once per pixel of its path (a pixel may come more than
// once when the radius is above 0).
template <class Visit>
void ForEachStrokePixel(const ClosureStroke& stroke, Visit visit);

// Walks the four-connected path from (x0, y0) to (x1, y1): each step moves one pixel along
// one axis, so the path cannot slip between two lines pixels that touch at a corner.
// Stops early when `visit(x, y)` answers false.
template <class Visit>
void WalkPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit visit)
{
    const int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int32_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int32_t sx = x1 > x0 ? 1 : -1;
    const int32_t sy = y1 > y0 ? 1 : -1;
    // Error term of the line through both ends, scaled so that it stays integer.
    int64_t error = 0;
    int32_t x = x0;
    int32_t y = y0;
    if (!visit(x, y))
        return;
    while (x != x1 || y != y1) {
        // Step along the axis that keeps the path closer to the true line.
        const int64_t ifX = error + dy;
        const int64_t ifY = error - dx;
        const int64_t absX = ifX < 0 ? -ifX : ifX;
        const int64_t absY = ifY < 0 ? -ifY : ifY;
        if (x != x1 && (y == y1 || absX <= absY)) {
            x += sx;
            error = ifX;
        } else {
            y += sy;
            error = ifY;
        }
        if (!visit(x, y))
            return;
    }
}

template <class Visit>
void ForEachStrokePixel(const ClosureStroke& stroke, Visit visit)
{
    WalkPath(stroke.x0, stroke.y0, stroke.x1, stroke.y1, [&](int32_t x, int32_t y) {
        for (int32_t v = -stroke.radius; v <= stroke.radius; ++v)
            for (int32_t u = -stroke.radius; u <= stroke.radius; ++u)
                visit(x + u, y + v);
        return true;
    });
}
