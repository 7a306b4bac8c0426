// The spreading engine, its stripes and the whole filter run against the plain model in
// SarvelOracle.h, byte for byte: flats with anti-aliased lines, coloured line art, noise
// with pixels on both sides of the black thresholds, deep black blobs, thin pages where
// searches run out of the page, one to five planes, RGB and CMYK, depths around the
// table's edges, both remainder settings, one to three workers and every buffer layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LineArtPage.h"
#include "SarvelHostRun.h"
#include "SarvelOracle.h"
#include "framework/PluginEntry.h"
#include "sarvel/SarvelThreads.h"
#include "sarvel/SpreadEngine.h"

using sarveloracle::Page;
using sarveloracle::Settings;

namespace {

using Rng = std::mt19937;

int32_t Uniform(Rng& rng, int32_t lo, int32_t hi)
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

Page Empty(int32_t width, int32_t height, int32_t planes, bool isCmyk)
{
    Page page;
    page.width = width;
    page.height = height;
    page.planes = planes;
    page.isCmyk = isCmyk;
    page.bytes.assign(size_t(width) * size_t(height) * size_t(planes), 0);
    return page;
}

// A random area colour that is never black.
void AreaColour(Rng& rng, const Page& page, uint8_t* p)
{
    for (int32_t k = 0; k < page.planes; ++k)
        p[k] = uint8_t(Uniform(rng, 0, 255));
    if (page.isCmyk)
        p[3] = uint8_t(Uniform(rng, 60, 255));
    else
        p[Uniform(rng, 0, std::min(page.planes, 3) - 1)] = uint8_t(Uniform(rng, 9, 255));
}

// A line pixel: black, mostly full black, sometimes just inside the threshold.
void LineColour(Rng& rng, const Page& page, uint8_t* p)
{
    for (int32_t k = 0; k < page.planes; ++k)
        p[k] = uint8_t(Uniform(rng, 0, 3) == 0 ? Uniform(rng, 0, 8) : 0);
    if (page.isCmyk) {
        for (int32_t k = 0; k < page.planes; ++k)
            p[k] = uint8_t(Uniform(rng, 0, 255));
        p[3] = uint8_t(Uniform(rng, 0, 1) == 0 ? 0 : Uniform(rng, 0, 59));
    }
}

// A grey between a line and an area colour; lands on either side of the threshold.
void BlendColour(const Page& page, const uint8_t* area, double share, uint8_t* p)
{
    for (int32_t k = 0; k < page.planes; ++k)
        p[k] = uint8_t(std::lround(area[k] * share));
    if (page.isCmyk)
        p[3] = uint8_t(std::lround(area[3] * share));
}

// Flats: areas of random colour around random seeds, separated by black lines of one
// thickness (1 to 6 pixels) with one anti-aliased pixel on each side.
Page Flats(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
           double lineWidth, int32_t areas)
{
    Rng rng(seed);
    Page page = Empty(width, height, planes, isCmyk);
    std::vector<std::pair<double, double>> centres;
    std::vector<std::vector<uint8_t>> colours;
    for (int32_t i = 0; i < areas; ++i) {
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
            const double border = gap > 0 ? (squared(second) - squared(first)) / (2 * gap) : 99;
            uint8_t* p = page.At(x, y);
            if (border < lineWidth / 2)
                LineColour(rng, page, p);
            else if (border < lineWidth / 2 + 1)
                BlendColour(page, colours[first].data(), border - lineWidth / 2, p);
            else
                std::copy(colours[first].begin(), colours[first].end(), p);
        }
    return page;
}

// Noise: every pixel black (often on the threshold) or a colour (often just past it).
Page Noise(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
           int32_t blackPercent)
{
    Rng rng(seed);
    Page page = Empty(width, height, planes, isCmyk);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = page.At(x, y);
            if (Uniform(rng, 0, 99) < blackPercent) {
                LineColour(rng, page, p);
                if (!isCmyk && Uniform(rng, 0, 3) == 0)
                    std::fill(p, p + planes, uint8_t(8));
            } else if (Uniform(rng, 0, 2) == 0) {
                // Just past the threshold in one plane.
                LineColour(rng, page, p);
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

// Black discs on flats, deeper than small depths reach.
Page Blobs(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed)
{
    Page page = Flats(width, height, planes, isCmyk, seed, 2, 12);
    Rng rng(seed + 1);
    for (int32_t b = 0; b < 3; ++b) {
        const int32_t cx = Uniform(rng, 0, width - 1), cy = Uniform(rng, 0, height - 1);
        const int32_t radius = Uniform(rng, 8, 30);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    LineColour(rng, page, page.At(x, y));
    }
    return page;
}

// Black with a few scattered colour pixels: searches run far, many off the page.
Page MostlyBlack(int32_t width, int32_t height, int32_t planes, bool isCmyk, uint32_t seed,
                 int32_t sources)
{
    Rng rng(seed);
    Page page = Empty(width, height, planes, isCmyk);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            LineColour(rng, page, page.At(x, y));
    for (int32_t i = 0; i < sources; ++i)
        AreaColour(rng, page, page.At(Uniform(rng, 0, width - 1), Uniform(rng, 0, height - 1)));
    return page;
}

// The generated comic page, small, with every white area flooded in a colour of its own;
// the anti-aliased greys along the lines stay as drawn, their darkest pixels black.
Page ColouredLineArt(int32_t width, int32_t height, uint32_t seed)
{
    linepage::PageOptions options;
    options.width = width;
    options.height = height;
    options.seed = seed;
    const pihost::Document art = linepage::MakeLineArtPage(options);
    Page page = Empty(width, height, 3, false);
    page.bytes = art.pixels;
    // At this size strokes are thinner than a pixel; their dark middles become the lines.
    for (uint8_t& b : page.bytes)
        if (b < 100)
            b = uint8_t(b / 16);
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
            do
                AreaColour(rng, page, colour);
            while (colour[0] == 255 && colour[1] == 255 && colour[2] == 255);
            stack.assign(1, {x, y});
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

// All black but for one colour pixel at the top left: searches from the far side run
// past 256 rings, or leave the page first.
Page CornerSource(int32_t side, uint32_t seed)
{
    Page page = MostlyBlack(side, side, 3, false, seed, 0);
    Rng rng(seed);
    AreaColour(rng, page, page.At(0, 0));
    return page;
}

struct PageCase {
    std::string name;
    Page page;
    std::vector<uint16_t> depths;
};

std::vector<PageCase> Pages()
{
    const std::vector<uint16_t> shallow = {1, 2, 5};
    const std::vector<uint16_t> deep = {0, 255, 256, 300};
    const std::vector<uint16_t> all = {1, 5, 256, 300, 4464};
    std::vector<PageCase> pages;
    pages.push_back({"coloured line art", ColouredLineArt(331, 468, 5), {1, 256}});
    pages.push_back({"black square, one source in a corner", CornerSource(100, 22),
                     {5, 256}});
    pages.push_back({"flats rgb, thin lines", Flats(83, 131, 3, false, 1, 1.5, 30), {2, 256}});
    pages.push_back({"flats rgb, thick lines", Flats(97, 130, 3, false, 2, 6, 14), all});
    pages.push_back({"flats cmyk", Flats(64, 127, 4, true, 3, 3.5, 20), {1, 256}});
    pages.push_back({"flats five planes", Flats(50, 90, 5, false, 4, 4, 10), {5, 300}});
    pages.push_back({"flats cmyk five planes", Flats(50, 88, 5, true, 5, 2, 10), {256}});
    pages.push_back({"noise rgb", Noise(70, 95, 3, false, 6, 70), {1, 256}});
    pages.push_back({"noise cmyk", Noise(61, 89, 4, true, 7, 75), {2, 300}});
    pages.push_back({"noise one plane", Noise(50, 60, 1, false, 23, 70), {256}});
    pages.push_back({"flats rgb with a fourth plane", Flats(60, 70, 4, false, 24, 3, 9), {2, 256}});
    pages.push_back({"noise five planes", Noise(40, 50, 5, false, 8, 80), {256}});
    pages.push_back({"blobs rgb", Blobs(120, 133, 3, false, 9), shallow});
    pages.push_back({"blobs cmyk", Blobs(90, 100, 4, true, 10), {5, 256}});
    pages.push_back({"mostly black", MostlyBlack(60, 97, 3, false, 11, 6), deep});
    pages.push_back({"mostly black, depth beyond any ring",
                     MostlyBlack(45, 50, 3, false, 12, 2), {4464, 65535}});
    pages.push_back({"all black", MostlyBlack(30, 85, 3, false, 13, 0), {5, 256}});
    pages.push_back({"one column", MostlyBlack(1, 140, 3, false, 14, 5), {1, 256}});
    pages.push_back({"one column cmyk", MostlyBlack(1, 100, 4, true, 15, 3), {256}});
    pages.push_back({"one row", MostlyBlack(150, 1, 3, false, 16, 4), {2, 256}});
    pages.push_back({"two columns", MostlyBlack(2, 120, 3, false, 17, 4), {256}});
    pages.push_back({"three rows", MostlyBlack(110, 3, 3, false, 18, 3), {256}});
    pages.push_back({"narrow noise", Noise(4, 150, 3, false, 19, 92), {1, 256}});
    pages.push_back({"one black pixel", MostlyBlack(1, 1, 3, false, 20, 0), {256}});
    pages.push_back({"one colour pixel", MostlyBlack(1, 1, 4, true, 21, 1), {256}});
    return pages;
}

struct Variant {
    uint16_t maxDepth;
    char remainder;
    int32_t workers;
};

std::string Describe(const PageCase& c, const Variant& v)
{
    std::ostringstream s;
    s << c.name << " (" << c.page.width << "x" << c.page.height << "x" << c.page.planes
      << "), depth " << v.maxDepth << ", remainder " << v.remainder << ", " << v.workers
      << " worker(s)";
    return s.str();
}

// How many pixels differ, and where the first one is.
::testing::AssertionResult SamePixels(const Page& expected, const Page& actual)
{
    if (expected.bytes.size() != actual.bytes.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int64_t differing = 0;
    std::ostringstream first;
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x)
            if (!std::equal(expected.At(x, y), expected.At(x, y) + expected.planes, actual.At(x, y))) {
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
    PixelView view;
    view.base = page.bytes.data();
    view.rowBytes = int64_t(page.width) * page.planes;
    view.columnStep = page.planes;
    view.planeStep = 1;
    view.width = page.width;
    view.height = page.height;
    view.planes = page.planes;
    return view;
}

// Output the host left in the buffer before the run; unpainted pixels must keep it.
Page Scribble(const Page& page, uint32_t seed)
{
    Page out = page;
    Rng rng(seed);
    for (uint8_t& b : out.bytes)
        b = uint8_t(Uniform(rng, 0, 255));
    return out;
}

// The engine over the stripes a run with `workers` workers cuts, each with a fresh search.
Page EngineStripes(const Page& page, const Page& before, const Variant& v)
{
    Page in = page;
    Page out = before;
    SpreadSettings settings;
    settings.isCmyk = page.isCmyk;
    settings.paintsRemainderWhite = v.remainder == 'W';
    for (int32_t i = 0; i < v.workers; ++i) {
        int32_t startRow = 0, endRow = 0;
        StripeRows(page.height, v.workers, i, startRow, endRow);
        CPixelDistance search;
        search.maxRings = v.maxDepth;
        SpreadRows(ViewOf(in), ViewOf(out), settings, search, startRow, endRow, nullptr);
    }
    return out;
}

// A whole run through the host, on real worker threads, with the settings in the
// parameter block the host keeps.
Page HostRun(const Page& page, const Variant& v, const pihost::BufferLayout& layout)
{
    sarveltest::gSetup = sarveltest::FilterSetup{};
    sarveltest::gSetup.workers = v.workers;
    pihost::Document document;
    document.width = page.width;
    document.height = page.height;
    document.planes = page.planes;
    document.imageMode = page.isCmyk ? plugInModeCMYKColor : plugInModeRGBColor;
    document.pixels = page.bytes;
    std::vector<char> block = sarveltest::BlockOf(int16_t(v.maxDepth), v.remainder);
    pihost::RunOptions options;
    options.layout = layout;
    options.parameterBlock = &block;
    const pihost::RunResult result = pihost::RunFilter(PluginMain, document, options);
    EXPECT_EQ(result.result, noErr);
    Page out = page;
    out.bytes = document.pixels;
    return out;
}

pihost::BufferLayout LayoutFor(size_t index)
{
    pihost::BufferLayout layout;
    switch (index % 4) {
    case 0:
        break;
    case 1:
        layout.kind = pihost::BufferKind::Planar;
        break;
    case 2:
        layout.kind = pihost::BufferKind::PaddedRows;
        layout.rowPadding = 5;
        break;
    default:
        layout.reportZeroSteps = true;
        break;
    }
    return layout;
}

TEST(SarvelOracle, EngineAndRunsMatchThePlainModel)
{
    size_t runIndex = 0;
    for (const PageCase& c : Pages()) {
        for (const uint16_t depth : c.depths)
            for (const char remainder : {'W', 'B'})
                for (const int32_t workers : {1, 2, 3}) {
                    const Variant v{depth, remainder, workers};
                    SCOPED_TRACE(Describe(c, v));
                    const Settings settings{depth, remainder};

                    const Page before = Scribble(c.page, uint32_t(runIndex));
                    Page expected = before;
                    sarveloracle::Spread(c.page, expected, settings, workers);
                    EXPECT_TRUE(SamePixels(expected, EngineStripes(c.page, before, v)))
                        << "engine on its stripes";

                    Page expectedRun = c.page;
                    sarveloracle::Spread(c.page, expectedRun, settings, workers);
                    EXPECT_TRUE(SamePixels(expectedRun, HostRun(c.page, v, LayoutFor(runIndex))))
                        << "whole run, layout " << runIndex % 4;
                    ++runIndex;
                }
    }
}

// Searches that end on eight offsets in a row outside the page depend on where they
// start, so the carried radius restarting with each stripe changes the result; where none
// ends that way, any split paints the same. Both must hold, or the comparisons above
// would not tell a stripe-blind engine from a faithful one.
TEST(SarvelOracle, StripesMatterOnlyWhereSearchesLeaveThePage)
{
    const Settings settings{256, 'W'};
    struct Case {
        const char* name;
        Page page;
        bool leavesThePage;
    };
    const Case cases[] = {
        {"flats", Flats(97, 130, 3, false, 2, 6, 14), false},
        {"noise", Noise(61, 89, 4, true, 7, 75), false},
        {"black square", CornerSource(100, 22), true},
        {"three rows", MostlyBlack(110, 3, 3, false, 18, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page single = c.page;
        const sarveloracle::Endings endings = sarveloracle::Spread(c.page, single, settings, 1);
        EXPECT_EQ(endings.offPage > 0, c.leavesThePage);
        for (const int32_t workers : {2, 3}) {
            Page split = c.page;
            sarveloracle::Spread(c.page, split, settings, workers);
            EXPECT_EQ(bool(SamePixels(single, split)), !c.leavesThePage) << workers << " workers";
        }
    }
}

} // namespace
