// Generated pages for the spreading tests, in the plain model's form: flats with
// anti-aliased lines, noise on both sides of the black thresholds, deep black blobs, mostly
// black pages with scattered sources, and the generated comic page flatted. Line pixels take
// varied black values, so a result copied from the wrong black pixel shows. Fixed seeds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "SarvelOracle.h"
#include "framework/PixelView.h"

namespace sarvelpages {

using sarveloracle::Page;

Page Empty(int32_t width, int32_t height, int32_t planes, bool isCmyk);

// Flats: areas of random colour around random seeds, separated by black lines of one
// thickness (1 to 6 pixels) with one anti-aliased pixel on each side.
Page Flats(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
           double lineWidth, int32_t areas);

// Noise: every pixel black (often on the threshold) or a colour (often just past it).
Page Noise(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
           int32_t blackPercent);

// Black discs on flats, deeper than small depths reach.
Page Blobs(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed);

// Black with a few scattered colour pixels: searches run far, many off the page.
Page MostlyBlack(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
                 int32_t sources);

// The generated comic page, small, with every white area flooded in a colour of its own;
// the anti-aliased greys along the lines stay as drawn, their darkest pixels black.
Page ColouredLineArt(int32_t width, int32_t height, uint32_t seed);

// All black but for one colour pixel at the top left: searches from the far side run
// past 256 rings, or leave the page first.
Page CornerSource(int32_t side, uint32_t seed);

// How many pixels differ, and where the first one is.
::testing::AssertionResult SamePixels(const Page& expected, const Page& actual);

PixelView ViewOf(Page& page);

// Output the host left in the buffer before the run; unpainted pixels must keep it.
Page Scribble(const Page& page, uint32_t seed);

} // namespace sarvelpages
