// Whole start steps of CTorvin through PluginMain and the stand-in host: the record's
// limits, the host's buffer layouts, CMYK planes, cancellation and what is written back.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "TextImage.h"
#include "framework/PluginEntry.h"
#include "host/FilterRun.h"
#include "torvin/Torvin.h"

// Supplies the filter object as a CTorvin; nothrow new returns null instead of throwing if
// allocation fails.
CPSFilter* NewFilterObject() { return new (std::nothrow) CTorvin; }

using namespace texttest;

namespace {

std::vector<char> BlockOf(const TorvinSettings& params)
{
    // Exactly kTorvinParamsSize bytes of the record, the form the host holds and gets back after a
    // run.
    std::vector<char> block(kTorvinParamsSize);
    std::memcpy(block.data(), static_cast<const TorvinSettings*>(&params), kTorvinParamsSize);
    return block;
}

pihost::Document DocumentOf(const Canvas& canvas, int16_t mode = plugInModeRGBColor)
{
    pihost::Document document;
    document.width = canvas.width;
    document.height = canvas.height;
    document.planes = canvas.planes;
    document.imageMode = mode;
    document.pixels = canvas.bytes;
    return document;
}

Canvas CanvasOf(const pihost::Document& document)
{
    Canvas canvas(document.width, document.height, document.planes);
    canvas.bytes = document.pixels;
    return canvas;
}

struct TorvinRun {
    pihost::Document document;
    std::vector<char> block;
    pihost::RunResult result;
    // Last completed-row count the progress callback received.
    int rowsReported = 0;
};

TorvinRun RunTorvin(const Canvas& canvas, const TorvinSettings& params, pihost::RunOptions options = {},
              int16_t mode = plugInModeRGBColor)
{
    TorvinRun run;
    run.document = DocumentOf(canvas, mode);
    run.block = BlockOf(params);
    // Without descriptor procedures the record comes from the parameter handle.
    options.offersDescriptors = false;
    options.parameterBlock = &run.block;
    if (!options.progress)
        options.progress = [&run](int32_t done, int32_t) { run.rowsReported = done; };
    // The run writes its pixels into run.document and the record back into run.block.
    run.result = pihost::RunFilter(PluginMain, run.document, options);
    return run;
}

// A page with anti-aliased grey along its lines.
Canvas GreyPage()
{
    Canvas canvas = FromText({"......#....", "......#....", "......#....", "###########", "....#......",
                              "....#......"});
    canvas.Set(2, 3, {120, 120, 120}); // dark grey in the line: line
    canvas.Set(6, 1, {130, 130, 130}); // light grey in the line: paper, joins both sides
    canvas.Set(1, 1, {200, 200, 200}); // light grey in the paper
    return canvas;
}

TEST(TorvinRunTest, DefaultsTurnLineArtIntoFlats)
{
    const TorvinRun run = RunTorvin(GreyPage(), TorvinSettings());
    ASSERT_EQ(run.result.result, noErr);
    EXPECT_EQ(run.result.leakedHandles, 0u);
    // The grey at (6,1) joins the top left and top right paper into one area a, the light grey at
    // (1,1) is painted over and the dark grey at (2,3) stays line; the lines split the bottom into
    // b and c.
    const Rows expected = {"aaaaaa#aaaa", "aaaaaaaaaaa", "aaaaaa#aaaa", "###########", "bbbb#cccccc",
                           "bbbb#cccccc"};
    EXPECT_EQ(ToText(CanvasOf(run.document)), expected) << Show(ToText(CanvasOf(run.document)));
    // One progress report per row: 6 of 6.
    EXPECT_EQ(run.rowsReported, 6);
}

TEST(TorvinRunTest, WithoutTheCleanUpGreyStaysAndBordersTheFill)
{
    TorvinSettings params;
    params.paintGreyPixels = 0;
    const TorvinRun run = RunTorvin(GreyPage(), params);
    ASSERT_EQ(run.result.result, noErr);
    const Canvas result = CanvasOf(run.document);
    // Each grey keeps its value, and the fill reaches only up to it, so the paper at (0,0) is
    // repainted away from 255.
    EXPECT_EQ(result.At(1, 1, 0), 200);
    EXPECT_EQ(result.At(6, 1, 0), 130);
    EXPECT_EQ(result.At(2, 3, 0), 120);
    EXPECT_NE(result.At(0, 0, 0), 255);
}

TEST(TorvinRunTest, EveryBufferLayoutGivesTheSamePage)
{
    const Rows input = {"..#..", "..#..", "#####", ".#..."};
    const Rows expected = {"aa#bb", "aa#bb", "#####", "c#ddd"};
    struct Case {
        const char* name;
        pihost::BufferKind kind;
        bool zeroSteps;
    };
    const Case cases[] = {
        {"interleaved", pihost::BufferKind::Interleaved, false},
        {"interleaved, zero steps", pihost::BufferKind::Interleaved, true},
        {"padded rows", pihost::BufferKind::PaddedRows, false},
        {"planar", pihost::BufferKind::Planar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pihost::RunOptions options;
        options.layout.kind = c.kind;
        // The padding only matters for PaddedRows.
        options.layout.rowPadding = 7;
        options.layout.reportZeroSteps = c.zeroSteps;
        const TorvinRun run = RunTorvin(FromText(input), TorvinSettings(), options);
        ASSERT_EQ(run.result.result, noErr);
        EXPECT_EQ(ToText(CanvasOf(run.document)), expected);
    }
}

TEST(TorvinRunTest, LimitsRejectTheRunBeforeAnythingIsTouched)
{
    struct Case {
        const char* name;
        uint16_t tolerance;
        uint32_t flagSize, joinSize;
        OSErr result;
    };
    // The bounds are inclusive: tolerance 100 and sizes 1000 pass, one more fails.
    const Case cases[] = {
        {"tolerance 100", 100, 20, 10, noErr},
        {"tolerance 101", 101, 20, 10, filterBadParameters},
        {"flag size 1001", 0, 1001, 10, filterBadParameters},
        {"join size 1001", 0, 20, 1001, filterBadParameters},
        {"sizes 1000", 0, 1000, 1000, noErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TorvinSettings params;
        params.tolerance = c.tolerance;
        params.flagSize = c.flagSize;
        params.joinSize = c.joinSize;
        const Canvas page = FromText({"..#", "..#"});
        const TorvinRun run = RunTorvin(page, params);
        EXPECT_EQ(run.result.result, c.result);
        if (c.result != noErr) {
            // A refused run leaves the page and the parameter block byte for byte as they were.
            EXPECT_EQ(run.document.pixels, page.bytes);
            EXPECT_EQ(run.block, BlockOf(params)) << "nothing is written back";
        } else {
            EXPECT_NE(run.document.pixels, page.bytes);
        }
    }
}

TEST(TorvinRunTest, WithoutAdvanceStateNothingIsTouched)
{
    pihost::RunOptions options;
    // A host that cannot advance state makes the filter refuse the run before painting.
    options.offersAdvanceState = false;
    const Canvas page = FromText({"..#", "..#"});
    const TorvinRun run = RunTorvin(page, TorvinSettings(), options);
    EXPECT_EQ(run.result.result, filterBadParameters);
    EXPECT_EQ(run.document.pixels, page.bytes);
}

TEST(TorvinRunTest, CmykRequestsFivePlanesAndPaintsFour)
{
    // Five planes: four CMYK inks and a fifth plane that must come through untouched.
    Canvas page(5, 2, 5);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x)
            page.Set(x, y, {255, 255, 255, uint8_t(x == 2 ? 0 : 255), uint8_t(10 * x + y)});
    // A grey ink pixel: 120 in the black byte is more than half ink, so it becomes line.
    page.Set(2, 1, {250, 250, 250, 120, 21});
    const TorvinRun run = RunTorvin(page, TorvinSettings(), {}, plugInModeCMYKColor);
    ASSERT_EQ(run.result.result, noErr);
    const Canvas result = CanvasOf(run.document);
    EXPECT_EQ(ToText(result, 4, true), (Rows{"aa#bb", "aa#bb"})) << Show(ToText(result, 4, true));
    // The line is pure black ink after the clean-up: no cyan, magenta or yellow.
    EXPECT_EQ(std::vector<int>({result.At(2, 1, 0), result.At(2, 1, 1), result.At(2, 1, 2), result.At(2, 1, 3)}),
              std::vector<int>({255, 255, 255, 0}));
    // All ten values of the fifth plane are as written.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(result.At(x, y, 4), 10 * x + y) << x << "," << y;
}

TEST(TorvinRunTest, CancelAfterTheFirstRowKeepsItsAreasAndJoins)
{
    TorvinSettings params;
    params.joinAreas = 1;
    params.measureArea = 1;
    params.joinSize = 2;
    pihost::RunOptions options;
    int rows = 0;
    options.progress = [&rows](int32_t done, int32_t) { rows = done; };
    // Asks to cancel as soon as one row has been reported.
    options.abort = [&rows] { return rows >= 1; };
    const TorvinRun run = RunTorvin(FromText({"....#.#", "....###", "#######", "......."}), params, options);
    EXPECT_EQ(run.result.result, userCanceledErr);
    EXPECT_EQ(rows, 1);
    // The area above the long line is finished, with the one-pixel pocket at (5,0) joined into it,
    // while the bottom row stays as it was.
    const Rows expected = {"aaaa#a#", "aaaa###", "#######", "......."};
    EXPECT_EQ(ToText(CanvasOf(run.document)), expected) << Show(ToText(CanvasOf(run.document)));
    // The record goes back to the host even for a cancelled run.
    ASSERT_EQ(run.block.size(), kTorvinParamsSize);
    TorvinSettings written;
    std::memcpy(static_cast<TorvinSettings*>(&written), run.block.data(), kTorvinParamsSize);
    EXPECT_EQ(written.joinSize, 2u);
    EXPECT_EQ(written.joinAreas, 1);
}

TEST(TorvinRunTest, FlagAndJoinThroughTheRecord)
{
    TorvinSettings params;
    params.flagAreas = 1;
    params.joinAreas = 1;
    params.measureArea = 1;
    params.flagSize = 20;
    params.joinSize = 10;
    const Rows input = {".....................", ".....................", ".....................",
                        "#####################", ".....#..............."};
    const TorvinRun run = RunTorvin(FromText(input), params);
    ASSERT_EQ(run.result.result, noErr);
    // The 5-pixel area left of the short line is no more than joinSize 10 and becomes part of area
    // a; the 15-pixel area on its right is under flagSize 20 and comes out as *.
    const Rows expected = {"aaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaa",
                           "#####################", "aaaaa#***************"};
    EXPECT_EQ(ToText(CanvasOf(run.document)), expected) << Show(ToText(CanvasOf(run.document)));
}

} // namespace
