/*
 * Builds seeded test pages for the spreading tests and compares results. Each generator seeds its
 * own std::mt19937 and draws values pixel by pixel in row-major order, so the same seed always
 * gives the same page, but any change to the order or number of draws changes it. Three colour
 * helpers decide which pixels count as black and which do not, and the page builders call them per
 * pixel; some builders layer on others, such as discs drawn over flats. SamePixels reports
 * differences for assertions, and Scribble prefills an output buffer so untouched pixels can be
 * spotted.
 */
#include "SarvelPages.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "LineArtPage.h"

namespace sarvelpages {
namespace {

using Rng = std::mt19937;

// Both bounds are inclusive: Uniform(rng, 0, 3) yields one of four values.
int32_t Uniform(Rng& rng, int32_t lo, int32_t hi)
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// A random area colour that is never black.
void AreaColour(Rng& rng, const Page& page, uint8_t* p)
{
    // Every plane first gets a fully random byte, which may still be black; the next step forces
    // one plane out of the black range.
    for (int32_t k = 0; k < page.planes; ++k)
        p[k] = uint8_t(Uniform(rng, 0, 255));
    // For CMYK the fourth plane is raised to at least 60, the value Noise uses as just past the
    // threshold, so the page needs four or more planes here. For RGB one of the first three planes
    // gets at least 9, the value Noise uses as just past the RGB threshold.
    if (page.isCmyk)
        p[3] = uint8_t(Uniform(rng, 60, 255));
    else
        p[Uniform(rng, 0, std::min(page.planes, 3) - 1)] = uint8_t(Uniform(rng, 9, 255));
}

// A line pixel: black, mostly full black, sometimes just inside the threshold.
void LineColour(Rng& rng, const Page& page, uint8_t* p)
{
    // Each plane is 0 three times in four, otherwise 0 to 8, so line pixels vary and a copy taken
    // from the wrong black pixel shows.
    for (int32_t k = 0; k < page.planes; ++k)
        p[k] = uint8_t(Uniform(rng, 0, 3) == 0 ? Uniform(rng, 0, 8) : 0);
    // In CMYK the RGB draws above are still made and then overwritten; only the fourth plane
    // decides blackness, half the time 0, otherwise 0 to 59.
    if (page.isCmyk) {
        for (int32_t k = 0; k < page.planes; ++k)
            p[k] = uint8_t(Uniform(rng, 0, 255));
        p[3] = uint8_t(Uniform(rng, 0, 1) == 0 ? 0 : Uniform(rng, 0, 59));
    }
}

// A grey between a line and an area colour; lands on either side of the threshold.
void BlendColour(const Page& page, const uint8_t* area, double share, uint8_t* p)
{
    // Scales the area colour towards black: share 0 gives black, share near 1 the area colour. For
    // example an area byte of 200 with share 0.3 becomes 60, which is not black, while share 0.04
    // gives 8, which is.
    for (int32_t k = 0; k < page.planes; ++k)
        p[k] = uint8_t(std::lround(area[k] * share));
    if (page.isCmyk)
        p[3] = uint8_t(std::lround(area[3] * share));
}

} // namespace

Page Empty(int32_t width, int32_t height, int32_t planes, bool isCmyk)
{
    Page page;
    page.width = width;
    page.height = height;
    page.planes = planes;
    page.isCmyk = isCmyk;
    // The size is computed in size_t so large pages don't overflow int32_t; every byte starts at
    // 0, which is black.
    page.bytes.assign(size_t(width) * size_t(height) * size_t(planes), 0);
    return page;
}

Page Flats(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
           double lineWidth, int32_t areas)
{
    // The same generator feeds the centres, the area colours and then the line pixels, so the
    // pixel scan order is part of the page.
    Rng rng(seed);
    Page page = Empty(width, height, planes, isCmyk);
    std::vector<std::pair<double, double>> centres;
    std::vector<std::vector<uint8_t>> colours;
    for (int32_t i = 0; i < areas; ++i) {
        // Centres fall on quarter-pixel positions from 0 to width and 0 to height inclusive. At
        // least two areas are needed, since the pixel loop reads centres[1].
        centres.emplace_back(Uniform(rng, 0, width * 4) / 4.0, Uniform(rng, 0, height * 4) / 4.0);
        std::vector<uint8_t> colour(size_t(planes), 0);
        AreaColour(rng, page, colour.data());
        colours.push_back(colour);
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Distance to the border between the nearest and second-nearest centre.
            size_t first = 0, second = 1;
            auto squared = [&](size_t i) {
                const double ex = x - centres[i].first, ey = y - centres[i].second;
                return ex * ex + ey * ey;
            };
            // Orders the first two centres, then the loop below keeps the nearest and
            // second-nearest of the rest.
            if (squared(second) < squared(first))
                std::swap(first, second);
            for (size_t i = 2; i < centres.size(); ++i) {
                if (squared(i) < squared(first)) {
                    second = first;
                    first = i;
                } else if (squared(i) < squared(second)) {
                    second = i;
                }
            }
            const double gap = std::hypot(centres[first].first - centres[second].first,
                                          centres[first].second - centres[second].second);
            // Distance from the pixel to the perpendicular bisector of the two nearest centres.
            // For centres (0,0) and (10,0) and pixel (3,0): (49 - 9) / (2 * 10) = 2, the distance
            // from x = 3 to x = 5. Coincident centres give gap 0 and count as deep inside an area.
            const double border = gap > 0 ? (squared(second) - squared(first)) / (2 * gap) : 99;
            uint8_t* p = page.At(x, y);
            // With lineWidth 2: border below 1 is line, 1 to 2 is a blend with share border - 1,
            // and beyond that the nearest area's colour.
            if (border < lineWidth / 2)
                LineColour(rng, page, p);
            else if (border < lineWidth / 2 + 1)
                BlendColour(page, colours[first].data(), border - lineWidth / 2, p);
            else
                std::copy(colours[first].begin(), colours[first].end(), p);
        }
    return page;
}

Page Noise(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
           int32_t blackPercent)
{
    Rng rng(seed);
    Page page = Empty(width, height, planes, isCmyk);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = page.At(x, y);
            // blackPercent is the chance, in percent, of a black pixel; 0 gives none and 100 gives
            // all.
            if (Uniform(rng, 0, 99) < blackPercent) {
                LineColour(rng, page, p);
                // A quarter of RGB black pixels sit exactly on the threshold, every plane 8.
                if (!isCmyk && Uniform(rng, 0, 3) == 0)
                    std::fill(p, p + planes, uint8_t(8));
            } else if (Uniform(rng, 0, 2) == 0) {
                // Just past the threshold in one plane.
                LineColour(rng, page, p);
                // A third of the remaining pixels start black and get one plane pushed just past
                // the threshold, 60 for CMYK black and 9 in one RGB plane, so they are not black.
                if (isCmyk)
                    p[3] = 60;
                else
                    p[Uniform(rng, 0, planes - 1)] = 9;
            } else {
                AreaColour(rng, page, p);
            }
        }
    return page;
}

Page Blobs(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed)
{
    // Flats with 2-pixel lines and 12 areas; the discs use seed + 1 so their draws don't repeat
    // the flats' sequence.
    Page page = Flats(width, height, planes, isCmyk, seed, 2, 12);
    Rng rng(seed + 1);
    for (int32_t b = 0; b < 3; ++b) {
        const int32_t cx = Uniform(rng, 0, width - 1), cy = Uniform(rng, 0, height - 1);
        // Radius 8 to 30; the centre can lie anywhere on the page, so a disc may be cut off at the
        // edges.
        const int32_t radius = Uniform(rng, 8, 30);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    LineColour(rng, page, page.At(x, y));
    }
    return page;
}

Page MostlyBlack(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
                 int32_t sources)
{
    Rng rng(seed);
    Page page = Empty(width, height, planes, isCmyk);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            LineColour(rng, page, page.At(x, y));
    // Positions are drawn independently, so two sources can land on one pixel and leave fewer
    // distinct sources than asked for.
    for (int32_t i = 0; i < sources; ++i)
        AreaColour(rng, page, page.At(Uniform(rng, 0, width - 1), Uniform(rng, 0, height - 1)));
    return page;
}

Page ColouredLineArt(int32_t width, int32_t height, uint32_t seed)
{
    linepage::PageOptions options;
    options.width = width;
    options.height = height;
    options.seed = seed;
    const pihost::Document art = linepage::MakeLineArtPage(options);
    Page page = Empty(width, height, 3, false);
    // The art's pixel vector replaces the zeroed buffer outright, so its length, three interleaved
    // planes per pixel, comes from the art.
    page.bytes = art.pixels;
    // At this size strokes are thinner than a pixel; their dark middles become the lines.
    for (uint8_t& b : page.bytes)
        if (b < 100)
            b = uint8_t(b / 16);
    // Each region of pure white paper is flooded with one colour of its own by a four-neighbour
    // fill from its first pixel in scan order.
    Rng rng(seed);
    auto isPaper = [&](int32_t x, int32_t y) {
        const uint8_t* p = page.At(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (!isPaper(x, y))
                continue;
            uint8_t colour[3];
            // Redraws until the colour is not pure white, because isPaper tests for pure white and
            // a white fill would be entered again.
            do
                AreaColour(rng, page, colour);
            while (colour[0] == 255 && colour[1] == 255 && colour[2] == 255);
            stack.assign(1, {x, y});
            // Pixels are coloured before they are pushed, so none is pushed twice and the stack
            // stays bounded by the region size.
            std::copy(colour, colour + 3, page.At(x, y));
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                const int32_t next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& n : next)
                    if (n[0] >= 0 && n[0] < width && n[1] >= 0 && n[1] < height &&
                        isPaper(n[0], n[1])) {
                        std::copy(colour, colour + 3, page.At(n[0], n[1]));
                        stack.push_back({n[0], n[1]});
                    }
            }
        }
    return page;
}

Page CornerSource(int32_t side, uint32_t seed)
{
    // No sources are drawn, then the generator is reseeded, so the corner colour reuses the first
    // draws of the same seed.
    Page page = MostlyBlack(side, side, 3, false, seed, 0);
    Rng rng(seed);
    AreaColour(rng, page, page.At(0, 0));
    return page;
}

::testing::AssertionResult SamePixels(const Page& expected, const Page& actual)
{
    // Only buffer lengths are compared; a length mismatch fails before any pixel is read.
    if (expected.bytes.size() != actual.bytes.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int64_t differing = 0;
    std::ostringstream first;
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x)
            if (!std::equal(expected.At(x, y), expected.At(x, y) + expected.planes, actual.At(x, y))) {
                // Counts every differing pixel but describes only the first in row-major order.
                if (differing++ == 0) {
                    first << "first at (" << x << ", " << y << "): expected";
                    for (int32_t k = 0; k < expected.planes; ++k)
                        first << ' ' << int(expected.At(x, y)[k]);
                    first << ", got";
                    for (int32_t k = 0; k < expected.planes; ++k)
                        first << ' ' << int(actual.At(x, y)[k]);
                }
            }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; " << first.str();
}

PixelView ViewOf(Page& page)
{
    return PixelView::Interleaved(page.bytes.data(), page.width, page.height, page.planes);
}

Page Scribble(const Page& page, uint32_t seed)
{
    // The copy keeps the geometry; every byte is then replaced by a random one.
    Page out = page;
    Rng rng(seed);
    for (uint8_t& b : out.bytes)
        b = uint8_t(Uniform(rng, 0, 255));
    return out;
}

} // namespace sarvelpages
