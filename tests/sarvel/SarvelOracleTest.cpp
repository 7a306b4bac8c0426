// The spreading engine, its stripes and the whole filter run against the plain model in
// SarvelOracle.h, byte for byte: flats with anti-aliased lines, coloured line art, noise
// with pixels on both sides of the black thresholds, deep black blobs, thin pages where
// searches run out of the page, one to five planes, RGB and CMYK, depths around the
// table's edges, both remainder settings, one to three workers and every buffer layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "SarvelHostRun.h"
#include "SarvelOracle.h"
#include "SarvelPages.h"
#include "framework/PluginEntry.h"
#include "sarvel/SarvelThreads.h"
#include "sarvel/SpreadEngine.h"

using sarveloracle::Page;
using sarveloracle::Settings;
using namespace sarvelpages;

namespace {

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


// The engine over the stripes a run with `workers` workers cuts, each with a fresh search.
Page EngineStripes(const Page& page, const Page& before, const Variant& v)
{
    Page in = page;
    Page out = before;
    SpreadSettings settings;
    settings.isCmyk = page.isCmyk;
    settings.paintsRemainderWhite = v.remainder == 'W';
    settings.maxDepth = v.maxDepth;
    for (int32_t i = 0; i < v.workers; ++i) {
        int32_t startRow = 0, endRow = 0;
        StripeRows(page.height, v.workers, i, startRow, endRow);
        SpreadRows(SpreadJob{ViewOf(in), ViewOf(out), settings}, startRow, endRow, nullptr);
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
