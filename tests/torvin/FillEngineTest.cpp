// The fill engine on small images drawn as text: areas, windows, paint colours, the
// clean-up pass and the small-area rules, without a host.
#include "torvin/FillEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "TextImage.h"
#include "colour/Palette.h"
#include "host/ColourSpaces.h"
#include "torvin/AntiAliasCleanUp.h"
#include "torvin/SmallAreas.h"

using namespace texttest;

namespace {

// Converts the way the stand-in host does, counts rows, and cancels when told.
class FakeHost : public FillHost {
public:
    // The image mode chosen here decides the target space in Convert: CMYK mode converts into
    // CMYK, every other mode into RGB.
    explicit FakeHost(int16_t imageMode = plugInModeRGBColor) : mode(imageMode) {}

    // Counts every request, also refused ones, so tests can check how often the engine asked. Each
    // 16-bit channel keeps its high byte: Rgb(200, 100, 50) stores red 51400, and 51400 >> 8 is
    // 200. The fourth component is 0. With conversion switched off it returns false and leaves
    // colour as it was.
    bool ConvertRGBColor(const RGBColor& rgb, uint8_t colour[4]) override
    {
        ++rgbConversions;
        if (!convertsColours)
            return false;
        pihost::Components c{int16_t(rgb.red >> 8), int16_t(rgb.green >> 8), int16_t(rgb.blue >> 8), 0};
        return Convert(plugIncolorServicesRGBSpace, c, colour);
    }
    // Fails when conversion is switched off or when SwatchComponents cannot read the swatch;
    // unlike ConvertRGBColor it adds nothing to rgbConversions. The swatch's own space, from
    // HostColorSpace, is the source of the conversion.
    bool ConvertSwatch(const SwatchEntry& swatch, uint8_t colour[4]) override
    {
        int16_t in[4];
        if (!convertsColours || !SwatchComponents(swatch, in))
            return false;
        pihost::Components c{in[0], in[1], in[2], in[3]};
        return Convert(HostColorSpace(swatch), c, colour);
    }
    // Keeps only the latest report, so after a run rowsDone and lastTotal hold the last values the
    // engine passed.
    void ReportProgress(int32_t done, int32_t total) override
    {
        rowsDone = done;
        lastTotal = total;
    }
    // With abortAfterRows at -1 this never asks to cancel; otherwise it asks once the reported
    // rows reach the limit, so a limit of 1 stops the engine after its first reported row.
    bool IsAbortRequested() override { return abortAfterRows >= 0 && rowsDone >= abortAfterRows; }

    int16_t mode;
    // False makes both conversions fail, which drives the engine's fallbacks for the window, the
    // palette and the flag colour.
    bool convertsColours = true;
    int abortAfterRows = -1;
    int rowsDone = 0;
    int lastTotal = 0;
    // Incremented on each ConvertRGBColor call, whether or not the conversion succeeds.
    int rgbConversions = 0;

private:
    // Converts in place through pihost::ConvertColour and copies the low byte of each of the four
    // components out; on failure colour is left untouched and false is returned.
    bool Convert(int16_t space, pihost::Components c, uint8_t colour[4])
    {
        const int16_t target =
            mode == plugInModeCMYKColor ? plugIncolorServicesCMYKSpace : plugIncolorServicesRGBSpace;
        if (!pihost::ConvertColour(space, target, c))
            return false;
        for (int k = 0; k < 4; ++k)
            colour[k] = uint8_t(c[size_t(k)] & 0xFF);
        return true;
    }
};

// Full 16-bit white; each channel shifted right by eight gives 255.
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so shifting right by
// eight gives the byte back: 200 * 257 = 51400 = 0xC8C8.
RGBColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return RGBColor{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)}; }

// A whole start step's engine work on a canvas: window, scan, join pass.
struct EngineRun {
    FakeHost host;
    FillEngine engine;
    // The result of FillAreas; false when the host cancelled the scan, as in the cancellation
    // test.
    bool completed = false;

    // The steps run in the engine's order: Attach binds the view and host, SetTargetWindow needs
    // them to convert the fill colour, FillAreas scans, and the join pass follows even when the
    // scan was cancelled. Attach's result is ignored here.
    EngineRun(Canvas& canvas, const FillSettings& settings, int channels = 3,
              int16_t mode = plugInModeRGBColor, CPSPalette* palette = nullptr, int abortAfterRows = -1,
              bool convertsColours = true)
        : host(mode)
    {
        host.abortAfterRows = abortAfterRows;
        host.convertsColours = convertsColours;
        engine.Attach(canvas.View(), channels, mode, &host, palette);
        engine.SetTargetWindow(settings.fillColor, settings.tolerance);
        completed = engine.FillAreas(settings);
        if (settings.joinAreas)
            engine.JoinSmallAreas(settings);
    }
};

// Round trip from text to canvas and back, with default settings unless given; the engine writes
// into the canvas in place.
Rows Fill(const Rows& input, const FillSettings& settings = {})
{
    Canvas canvas = FromText(input);
    EngineRun run(canvas, settings);
    return ToText(canvas);
}

// --- Areas ----------------------------------------------------------------------------

TEST(FillEngineTest, FillsEveryFourConnectedAreaWithAColourOfItsOwn)
{
    struct Case {
        const char* name;
        Rows input;
        Rows expected;
    };
    // Areas are 4-connected: pixels meeting only at a corner, as in the first and fifth cases,
    // form separate areas, and black pixels are never painted.
    const Case cases[] = {
        {"regions touching at a corner are two areas",
         {"..#", "..#", "##."},
         {"aa#", "aa#", "##b"}},
        {"an island stays black",
         {".....", ".##..", ".##..", "....."},
         {"aaaaa", "a##aa", "a##aa", "aaaaa"}},
        {"a ring encloses an area of its own",
         {".....", ".###.", ".#.#.", ".###.", "....."},
         {"aaaaa", "a###a", "a#b#a", "a###a", "aaaaa"}},
        {"a winding area turning back on itself is one area",
         {".#...", ".#.#.", ".#.#.", "...#.", "####.", "....."},
         {"a#aaa", "a#a#a", "a#a#a", "aaa#a", "####a", "aaaaa"}},
        {"one-pixel areas",
         {".#.", "#.#", ".#."},
         {"a#b", "#c#", "d#e"}},
        {"a page without paper is left alone",
         {"##", "##"},
         {"##", "##"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows result = Fill(c.input);
        EXPECT_EQ(result, c.expected) << Show(result);
    }
}

// Only the image's own edges stop an area: each of the three layouts must give the same lettering,
// and the canvas's padding must still be intact afterwards.
TEST(FillEngineTest, AreasReachTheEdgesInEveryLayoutAndNoFurther)
{
    const Rows input = {"...#..", "...#..", "######", "......"};
    const Rows expected = {"aaa#bb", "aaa#bb", "######", "cccccc"};
    for (Layout layout : {Layout::Interleaved, Layout::Padded, Layout::Planar}) {
        SCOPED_TRACE(int(layout));
        Canvas canvas = FromText(input, 3, layout);
        EngineRun run(canvas, FillSettings{});
        EXPECT_EQ(ToText(canvas), expected) << Show(ToText(canvas));
        EXPECT_TRUE(canvas.PaddingIntact());
    }
}

TEST(FillEngineTest, AFourthPlaneIsComparedAndPaintedWhenCounted)
{
    // The converted white fill colour is (255, 255, 255, 0): with four channels counted
    // the fourth plane takes part in the window test and is painted (255).
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        // The fourth plane starts at 0, as the three-channel check below shows; with four channels
        // counted it still matches the converted white's fourth component, 0, so the pixels fall
        // inside the window.
        Canvas canvas = FromText({"...", "..."}, 4, Layout::Interleaved, 0);
        FillSettings settings;
        FakeHost host;
        FillEngine engine;
        engine.Attach(canvas.View(), channels, plugInModeRGBColor, &host, nullptr);
        engine.SetTargetWindow(settings.fillColor, settings.tolerance);
        engine.FillAreas(settings);
        const Rows text = ToText(canvas);
        EXPECT_EQ(text, (Rows{"aaa", "aaa"})) << Show(text);
        // With three channels the fourth plane is neither tested nor painted and keeps its 0.
        EXPECT_EQ(canvas.At(2, 1, 3), channels == 4 ? 255 : 0);
    }
}

// Every pixel the fill paints must be exactly the 4-connected component of in-window
// pixels around the seed, with the area's count and bounding box; the fill with the
// per-call TestAndPaint and the engine's own fill, which inlines the test for the channel
// count, must agree pixel for pixel.
TEST(FillEngineTest, FloodFillPaintsExactlyTheFourConnectedComponent)
{
    // A fixed seed makes the 40 random images the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Sizes range over 1 to 40 columns and 1 to 30 rows, so one-pixel-wide and one-pixel-high
        // images occur.
        const int32_t w = 1 + int32_t(random() % 40), h = 1 + int32_t(random() % 30);
        // Line density cycles through 0.20, 0.25, up to 0.55 over each group of eight rounds.
        const double density = 0.2 + 0.05 * (round % 8);
        // Every third round uses a planar buffer, the others padded rows, so both ways of stepping
        // through pixels are filled.
        Canvas a(w, h, 3, round % 3 == 0 ? Layout::Planar : Layout::Padded);
        std::bernoulli_distribution isLine(density);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                a.Set(x, y, isLine(random) ? std::vector<uint8_t>{0, 0, 0} : std::vector<uint8_t>{255, 255, 255});
        // An identical copy, so the two fills start from the same bytes.
        Canvas b = a;
        // The seed may land on black; then nothing may be painted, the count stays 0 and the box
        // stays at the seed.
        const int32_t sx = int32_t(random() % uint32_t(w)), sy = int32_t(random() % uint32_t(h));

        // Reference: breadth-first search over white pixels.
        std::vector<char> inside(size_t(w * h), 0);
        uint32_t count = 0;
        // Bounds start at the seed, as the engines' fields are set below, so both sides agree also
        // when the seed is black.
        int32_t left = sx, right = sx, top = sy, bottom = sy;
        // Pixels are either all 0 or all 255, so the first channel alone tells white from black.
        if (a.At(sx, sy, 0) == 255) {
            std::deque<std::pair<int32_t, int32_t>> queue{{sx, sy}};
            // Marked when queued, not when taken, so no pixel enters the queue twice and count
            // equals the component's size.
            inside[size_t(sy * w + sx)] = 1;
            while (!queue.empty()) {
                auto [x, y] = queue.front();
                queue.pop_front();
                ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : next)
                    if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h && !inside[size_t(n[1] * w + n[0])] &&
                        a.At(n[0], n[1], 0) == 255) {
                        inside[size_t(n[1] * w + n[0])] = 1;
                        queue.push_back({n[0], n[1]});
                    }
            }
        }

        FakeHost host;
        FillEngine engineA, engineB;
        // Both engines get the same window and paint colour, and their counters start at zero with
        // the box at the seed, matching the reference's starting bounds.
        for (auto [engine, canvas] : {std::pair{&engineA, &a}, std::pair{&engineB, &b}}) {
            engine->Attach(canvas->View(), 3, plugInModeRGBColor, &host, nullptr);
            // Tolerance 0 around white: only 255, 255, 255 lies inside.
            engine->SetTargetWindow(kWhite, 0);
            // Green 200 never occurs in the 0-or-255 input, so it marks painted pixels in the
            // check below; the colour also lies outside the window, so a painted pixel fails any
            // later test.
            engine->paintColor[0] = 10, engine->paintColor[1] = 200, engine->paintColor[2] = 30;
            engine->areaPixelCount = 0;
            engine->areaLeft = engine->areaRight = sx;
            engine->areaTop = engine->areaBottom = sy;
        }
        // The same fill twice: engineA tests each pixel through the public TestAndPaint callback,
        // engineB through the engine's own inlined path.
        engineA.FloodFill(sx, sy, [&engineA](int32_t x, int32_t y) { return engineA.TestAndPaint(x, y); });
        engineB.PaintFrom(sx, sy);

        // Whole buffers are compared, padding included, so both paths must touch exactly the same
        // bytes.
        ASSERT_EQ(a.bytes, b.bytes) << "round " << round;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(a.At(x, y, 1) == 200, inside[size_t(y * w + x)] != 0)
                    << "round " << round << " at " << x << "," << y;
        // Count and bounding box, both ends inclusive, must equal the reference's.
        EXPECT_EQ(engineA.areaPixelCount, count);
        EXPECT_EQ(std::tie(engineA.areaLeft, engineA.areaTop, engineA.areaRight, engineA.areaBottom),
                  std::tie(left, top, right, bottom));
        EXPECT_TRUE(a.PaddingIntact());
    }
}

// The order of tests is part of the fill: a span first grows left, then right; each span
// looks for children above before below, only between its own ends, and resumes after
// the part a child covered.
TEST(FillEngineTest, FloodFillTestsInScanlineOrder)
{
    struct Case {
        const char* name;
        int32_t seedX, seedY;
        const char* trace; // tested pixels, '+' where the test painted
    };
    // Coordinates outside the image, such as columns -1 and 3 and rows -1 and 2, appear in the
    // trace: the fill hands them to the test, which must refuse them. Pixels already painted are
    // refused too, since their red of 200 lies outside the tolerance-0 white window.
    const Case cases[] = {
        {"child below", 0, 0,
         "0,0+ -1,0 1,0+ 2,0+ 3,0 0,-1 1,-1 2,-1 0,1+ -1,1 1,1+ 2,1+ 3,1 "
         "0,0 1,0 2,0 0,2 1,2 2,2 2,1"},
        {"child above", 0, 1,
         "0,1+ -1,1 1,1+ 2,1+ 3,1 0,0+ -1,0 1,0+ 2,0+ 3,0 0,-1 1,-1 2,-1 "
         "0,1 1,1 2,1 2,0 0,2 1,2 2,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas = FromText({"...", "..."});
        FakeHost host;
        FillEngine engine;
        engine.Attach(canvas.View(), 3, plugInModeRGBColor, &host, nullptr);
        engine.SetTargetWindow(kWhite, 0);
        engine.paintColor[0] = 200;
        std::string trace;
        // Records every test in call order and returns its result unchanged, so the fill runs as
        // it would with TestAndPaint alone.
        engine.FloodFill(c.seedX, c.seedY, [&](int32_t x, int32_t y) {
            const bool painted = engine.TestAndPaint(x, y);
            trace += std::to_string(x) + "," + std::to_string(y) + (painted ? "+ " : " ");
            return painted;
        });
        // Each entry ends in a space, hence the one added to the expected text.
        EXPECT_EQ(trace, std::string(c.trace) + " ");
    }
}

// --- Target window --------------------------------------------------------------------

TEST(FillEngineTest, ToleranceBordersAreInclusive)
{
    // A row of three pixels: fill colour, probe, fill colour. The probe is painted (and
    // the row is one area) exactly when it lies inside the window.
    struct Case {
        const char* name;
        RGBColor fill;
        uint16_t tolerance;
        uint8_t probe[3];
        bool isInside;
    };
    // The window is the fill colour plus and minus the tolerance in each channel, inclusive at
    // both ends and cut to 0..255: white with tolerance 10 spans 245 to 255, and 250 + 10 = 260 is
    // cut to 255, so a probe of 255 is still inside.
    const Case cases[] = {
        {"tolerance 0, white", kWhite, 0, {255, 255, 255}, true},
        {"tolerance 0, 254 in one channel", kWhite, 0, {255, 254, 255}, false},
        {"tolerance 10, lower edge", kWhite, 10, {245, 245, 245}, true},
        {"tolerance 10, below it", kWhite, 10, {255, 255, 244}, false},
        {"tolerance 100, lower edge", kWhite, 100, {155, 155, 155}, true},
        {"tolerance 100, below it", kWhite, 100, {154, 255, 255}, false},
        {"grey, upper edge", Rgb(100, 100, 100), 10, {110, 110, 110}, true},
        {"grey, above it", Rgb(100, 100, 100), 10, {100, 111, 100}, false},
        {"grey, lower edge", Rgb(100, 100, 100), 10, {90, 90, 90}, true},
        {"grey, below it", Rgb(100, 100, 100), 10, {89, 100, 100}, false},
        {"cut at 255", Rgb(250, 250, 250), 10, {255, 255, 255}, true},
        {"cut at 0", Rgb(5, 5, 5), 10, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(3, 1);
        // The bytes the 16-bit colour stands for, its high byte per channel.
        const std::vector<uint8_t> fill = {uint8_t(c.fill.red >> 8), uint8_t(c.fill.green >> 8),
                                           uint8_t(c.fill.blue >> 8)};
        canvas.Set(0, 0, fill);
        canvas.Set(1, 0, {c.probe[0], c.probe[1], c.probe[2]});
        canvas.Set(2, 0, fill);
        FillSettings settings;
        settings.fillColor = c.fill;
        settings.tolerance = c.tolerance;
        EngineRun run(canvas, settings);
        // A probe that kept its bytes was not painted, so it lay outside the window.
        const bool isProbeKept = canvas.At(1, 0, 0) == c.probe[0] && canvas.At(1, 0, 1) == c.probe[1] &&
                                 canvas.At(1, 0, 2) == c.probe[2];
        EXPECT_EQ(!isProbeKept, c.isInside);
        // The two ends get the same letter only when the probe joined them into one area.
        EXPECT_EQ(ToText(canvas)[0][0] == ToText(canvas)[0][2], c.isInside);
    }
}

TEST(FillEngineTest, WindowWithoutAColourConversion)
{
    // RGB takes the colour as it is; other modes get a window that holds nothing.
    FakeHost host(plugInModeRGBColor);
    host.convertsColours = false;
    Canvas canvas = FromText({"..#.."});
    FillEngine engine;
    engine.Attach(canvas.View(), 3, plugInModeRGBColor, &host, nullptr);
    // Without conversion the RGB window is built from the colour's own bytes: 200, 100, 50 with
    // tolerance 5 give 195..205, 95..105 and 45..55.
    engine.SetTargetWindow(Rgb(200, 100, 50), 5);
    EXPECT_EQ(std::vector<int>(engine.windowLow, engine.windowLow + 3), (std::vector<int>{195, 95, 45}));
    EXPECT_EQ(std::vector<int>(engine.windowHigh, engine.windowHigh + 3), (std::vector<int>{205, 105, 55}));
    // Back to white before the fill, so the white areas on both sides of the line are found.
    engine.SetTargetWindow(kWhite, 0);
    EXPECT_TRUE(engine.FillAreas(FillSettings{}));
    EXPECT_EQ(ToText(canvas), (Rows{"aa#bb"}));

    FakeHost cmykHost(plugInModeCMYKColor);
    cmykHost.convertsColours = false;
    // In CMYK mode the failed conversion leaves a window that holds no colour, so the fill finds
    // no area and the bytes stay as they were.
    Canvas cmyk(3, 1, 4);
    for (int32_t x = 0; x < 3; ++x)
        cmyk.Set(x, 0, {255, 255, 255, 255});
    const std::vector<uint8_t> before = cmyk.bytes;
    FillEngine cmykEngine;
    cmykEngine.Attach(cmyk.View(), 4, plugInModeCMYKColor, &cmykHost, nullptr);
    cmykEngine.SetTargetWindow(kWhite, 0);
    // Dark, middle and light bytes in all four planes all lie outside.
    for (int v : {0, 128, 255}) {
        const uint8_t colour[4] = {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)};
        EXPECT_TRUE(cmykEngine.IsOutsideWindow(colour)) << v;
    }
    cmykEngine.FillAreas(FillSettings{});
    EXPECT_EQ(cmyk.bytes, before);
}

TEST(FillEngineTest, APaintColourInsideTheWindowSkipsTheSeed)
{
    // A window that holds every colour: no candidate can leave it. The fill must not
    // start (it would never end); the scan runs through and leaves the image alone.
    Canvas canvas = FromText({"..#", "#.."});
    const std::vector<uint8_t> before = canvas.bytes;
    FillSettings settings;
    // Tolerance 200 around 128 reaches below 0 and above 255, so after cutting the window spans
    // 0..255 in every channel and every paint candidate lies inside it.
    settings.fillColor = Rgb(128, 128, 128);
    settings.tolerance = 200;
    settings.flagAreas = true;
    EngineRun run(canvas, settings);
    // The scan still reports completion, as the host never asked to cancel.
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(canvas.bytes, before);
}

// --- Paint colours --------------------------------------------------------------------

TEST(FillEngineTest, AcceptablePaintIsOutsideTheWindowAndNotDark)
{
    // One RGB and one CMYK engine, each with a window of white plus and minus 10.
    FakeHost rgbHost(plugInModeRGBColor), cmykHost(plugInModeCMYKColor);
    Canvas rgbCanvas(1, 1), cmykCanvas(1, 1, 4);
    FillEngine rgb, cmyk;
    rgb.Attach(rgbCanvas.View(), 3, plugInModeRGBColor, &rgbHost, nullptr);
    rgb.SetTargetWindow(kWhite, 10);
    cmyk.Attach(cmykCanvas.View(), 4, plugInModeCMYKColor, &cmykHost, nullptr);
    cmyk.SetTargetWindow(kWhite, 10);
    struct Case {
        const char* name;
        FillEngine* engine;
        uint8_t colour[4];
        bool isAcceptable;
    };
    // A colour is acceptable only when it leaves the window and is not dark. RGB counts as dark
    // when all three channels are at most 90; in CMYK the fourth byte decides, with 255 meaning no
    // ink as the line test further down uses, so a black byte of 199 is too dark and 200 is not.
    const Case cases[] = {
        {"RGB inside the window", &rgb, {250, 246, 255, 255}, false},
        {"RGB one channel out", &rgb, {244, 250, 250, 255}, true},
        {"RGB all at most 90", &rgb, {90, 90, 90, 255}, false},
        {"RGB one channel above 90", &rgb, {90, 91, 0, 255}, true},
        {"CMYK black byte 199", &cmyk, {200, 10, 10, 199}, false},
        {"CMYK black byte 200", &cmyk, {0, 0, 0, 200}, true},
        {"CMYK inside the window", &cmyk, {250, 250, 250, 250}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.engine->IsAcceptablePaint(c.colour), c.isAcceptable);
    }
}

// The documented generator, for counting draws.
struct ReferenceRandom {
    // Starts at 1, the state a fresh thread's DrawRandom starts from, as the next test expects.
    uint32_t state = 1;
    int32_t Draw()
    {
        // Arithmetic wraps modulo 2^32 and the draw is bits 16 to 30, so 0..32767. From state 1:
        // 214013 + 2531011 = 2745024, and 2745024 >> 16 is 41, the first value checked below.
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 32767u);
    }
};

template <class Body>
void OnFreshThread(Body body)
{
    // The body runs on a new thread and is joined before returning, so each use sees the
    // generator's starting state for a thread.
    std::thread thread(body);
    thread.join();
}

TEST(FillEngineTest, RandomSourceStartsTheSameOnEveryThread)
{
    OnFreshThread([] {
        // These four values are the first four draws of the reference generator from state 1.
        EXPECT_EQ(DrawRandom(), 41);
        EXPECT_EQ(DrawRandom(), 18467);
        EXPECT_EQ(DrawRandom(), 6334);
        EXPECT_EQ(DrawRandom(), 26500);
    });
    // The first candidate of a fresh thread, and it is the first area's colour.
    OnFreshThread([] {
        Canvas canvas = FromText({"..", ".."});
        EngineRun run(canvas, FillSettings{});
        // Traced through the try loop of the count test: the first draw, 41, only seeds previous;
        // then 18467 % 192 = 35 plus 63 (41 < 128) gives 98, 6334 % 192 = 190 plus 63 (98 < 128)
        // gives 253, and 26500 % 192 = 4 with nothing added (253 >= 128) gives 4.
        EXPECT_EQ(std::vector<int>({canvas.At(1, 1, 0), canvas.At(1, 1, 1), canvas.At(1, 1, 2)}),
                  std::vector<int>({98, 253, 4}));
    });
}

// Writes a palette stream of big-endian 16-bit words: a leading 1, the entry count, then each
// entry's colour space followed by its components, and parses it back through CPSPalette's stream
// constructor.
CPSPalette PaletteOf(const std::vector<SwatchEntry>& entries)
{
    std::string bytes;
    auto put = [&bytes](uint16_t word) {
        bytes += char(word >> 8);
        bytes += char(word & 0xFF);
    };
    put(1);
    put(uint16_t(entries.size()));
    for (const SwatchEntry& e : entries) {
        put(e.colorSpace);
        for (uint16_t c : e.components)
            put(c);
    }
    std::istringstream in(bytes);
    return CPSPalette(in);
}

// Colour space 0 with each byte moved into the high byte of its component; the fourth component is
// 0.
SwatchEntry RgbSwatch(uint8_t r, uint8_t g, uint8_t b)
{
    return SwatchEntry{0, {uint16_t(r << 8), uint16_t(g << 8), uint16_t(b << 8), 0}};
}
// A swatch the palette tests rely on failing to convert, so it only spends a palette try.
const SwatchEntry kUnconvertible{3, {0, 0, 0, 0}};

TEST(FillEngineTest, PaletteColoursCycleAndUnacceptableSwatchesAreSkipped)
{
    // Four areas; white lies in the window and black is dark, so neither is used.
    CPSPalette palette =
        PaletteOf({RgbSwatch(255, 0, 0), RgbSwatch(255, 255, 255), RgbSwatch(0, 200, 0), RgbSwatch(0, 0, 0)});
    // Four white areas at columns 0, 2, 4 and 6: the palette index moves past white (inside the
    // white window) and black (dark) and wraps around, so red and green alternate.
    Canvas canvas = FromText({".#.#.#."});
    EngineRun run(canvas, FillSettings{}, 3, plugInModeRGBColor, &palette);
    auto colourAt = [&canvas](int32_t x) {
        return std::vector<int>({canvas.At(x, 0, 0), canvas.At(x, 0, 1), canvas.At(x, 0, 2)});
    };
    const std::vector<int> red = {255, 0, 0}, green = {0, 200, 0};
    EXPECT_EQ(colourAt(0), red);
    EXPECT_EQ(colourAt(2), green);
    EXPECT_EQ(colourAt(4), red);
    EXPECT_EQ(colourAt(6), green);
}

TEST(FillEngineTest, TenFailedPaletteTriesFallBackToRandomColours)
{
    OnFreshThread([] {
        // Ten unconvertible swatches, then blue: the first area uses up the ten tries and
        // takes the first random candidate; the second area starts at blue.
        std::vector<SwatchEntry> entries(10, kUnconvertible);
        // The eleventh entry, index 10, where the palette stands after the first area's ten failed
        // tries.
        entries.push_back(RgbSwatch(0, 0, 255));
        CPSPalette palette = PaletteOf(entries);
        Canvas canvas = FromText({".#."});
        EngineRun run(canvas, FillSettings{}, 3, plugInModeRGBColor, &palette);
        // The same first random candidate as on a fresh thread without a palette: the failed
        // swatch tries took no draws from the generator.
        EXPECT_EQ(std::vector<int>({canvas.At(0, 0, 0), canvas.At(0, 0, 1), canvas.At(0, 0, 2)}),
                  std::vector<int>({98, 253, 4}));
        EXPECT_EQ(std::vector<int>({canvas.At(2, 0, 0), canvas.At(2, 0, 1), canvas.At(2, 0, 2)}),
                  std::vector<int>({0, 0, 255}));
    });
}

TEST(FillEngineTest, RandomTriesAreCountedTogetherWithPaletteTries)
{
    // With a window that rejects every candidate the choice ends after 100 tries in all:
    // 100 random candidates without a palette, 90 after ten palette tries. The last
    // candidate stays, and the generator has advanced by one draw plus three per try.
    for (bool hasPalette : {false, true}) {
        SCOPED_TRACE(hasPalette);
        OnFreshThread([hasPalette] {
            // Three red swatches, each inside the all-covering window below, so every palette try
            // fails as well.
            CPSPalette palette = PaletteOf(std::vector<SwatchEntry>(3, RgbSwatch(255, 0, 0)));
            Canvas canvas(1, 1);
            FakeHost host;
            FillEngine engine;
            engine.Attach(canvas.View(), 3, plugInModeRGBColor, &host, hasPalette ? &palette : nullptr);
            // Tolerance 200 around 128 covers 0..255 in each channel, so no candidate is
            // acceptable and the choice runs to its limit of tries.
            engine.SetTargetWindow(Rgb(128, 128, 128), 200);
            engine.ChoosePaintColor();

            ReferenceRandom reference;
            const int randomTries = hasPalette ? 90 : 100;
            // The first draw, reduced to 0..254, only seeds previous.
            int32_t previous = reference.Draw() % 255;
            int last[3] = {};
            for (int t = 0; t < randomTries; ++t)
                for (int k = 0; k < 3; ++k) {
                    // Each channel draws 0..191 and adds 63 when the value before it, or the seed
                    // for the first channel, was below 128, giving 63..254 in that case; previous
                    // carries across tries.
                    last[k] = reference.Draw() % 192 + (previous < 128 ? 63 : 0);
                    previous = last[k];
                }
            // The last rejected candidate stays as the paint colour, with its fourth byte at 255.
            EXPECT_EQ(std::vector<int>(engine.paintColor, engine.paintColor + 4),
                      std::vector<int>({last[0], last[1], last[2], 255}));
            // The engine's generator and the reference have taken the same number of draws, so
            // their next draws agree.
            EXPECT_EQ(DrawRandom(), reference.Draw());
        });
    }
}

// --- Clean-up pass --------------------------------------------------------------------

TEST(AntiAliasCleanUpTest, ForcesEachPixelToBlackOrWhite)
{
    struct Case {
        const char* name;
        int16_t mode;
        int32_t planes;
        int channels;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    // RGB turns white when the counted channels sum to at least 384 and black otherwise: 128 + 128
    // + 127 = 383 goes black, and 96 * 4 = 384 with four counted goes white. Uncounted planes keep
    // their bytes. In CMYK the colour planes become 255 and the black byte becomes 0 up to 128 and
    // 255 from 129, whatever the colour planes held; grey and Lab are not changed.
    const Case cases[] = {
        {"RGB sum 383", plugInModeRGBColor, 3, 3, {128, 128, 127}, {0, 0, 0}},
        {"RGB sum 384", plugInModeRGBColor, 3, 3, {128, 128, 128}, {255, 255, 255}},
        {"RGB red", plugInModeRGBColor, 3, 3, {255, 0, 0}, {0, 0, 0}},
        {"RGB yellow", plugInModeRGBColor, 3, 3, {255, 255, 0}, {255, 255, 255}},
        {"RGB four planes counted, sum 383", plugInModeRGBColor, 4, 4, {96, 96, 96, 95}, {0, 0, 0, 0}},
        {"RGB four planes counted, sum 384", plugInModeRGBColor, 4, 4, {96, 96, 96, 96}, {255, 255, 255, 255}},
        {"RGB fourth plane not counted", plugInModeRGBColor, 4, 3, {128, 128, 128, 7}, {255, 255, 255, 7}},
        {"CMYK black byte 128", plugInModeCMYKColor, 4, 4, {10, 200, 30, 128}, {255, 255, 255, 0}},
        {"CMYK black byte 129", plugInModeCMYKColor, 4, 4, {0, 0, 0, 129}, {255, 255, 255, 255}},
        {"CMYK fifth plane untouched", plugInModeCMYKColor, 5, 4, {0, 0, 0, 0, 9}, {255, 255, 255, 0, 9}},
        {"grey untouched", plugInModeGrayScale, 1, 1, {100}, {100}},
        {"Lab untouched", plugInModeLabColor, 3, 3, {100, 1, 2}, {100, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Layout layout : {Layout::Interleaved, Layout::Padded, Layout::Planar}) {
            // A 2 x 2 canvas of one colour in each layout; the corner pixel (1, 1) is checked on
            // behalf of all four.
            Canvas canvas(2, 2, c.planes, layout);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 2; ++x)
                    canvas.Set(x, y, c.in);
            CleanUpAntiAliasing(canvas.View(), c.channels, c.mode);
            for (int32_t p = 0; p < c.planes; ++p)
                EXPECT_EQ(canvas.At(1, 1, p), c.out[size_t(p)]) << "plane " << p;
            EXPECT_TRUE(canvas.PaddingIntact());
        }
    }
}

// --- CMYK -----------------------------------------------------------------------------

TEST(FillEngineTest, CmykComparesAndPaintsFourPlanesOfFive)
{
    // Five planes with four counted: the fifth holds 40 + x, a marker that must come through
    // untouched.
    Canvas canvas(4, 1, 5);
    for (int32_t x = 0; x < 4; ++x)
        canvas.Set(x, 0, {255, 255, 255, 255, uint8_t(40 + x)});
    canvas.Set(2, 0, {255, 255, 255, 0, 77}); // black ink: a line
    EngineRun run(canvas, FillSettings{}, 4, plugInModeCMYKColor);
    EXPECT_EQ(ToText(canvas, 4, true), (Rows{"aa#b"}));
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(canvas.At(x, 0, 4), x == 2 ? 77 : 40 + x);
    EXPECT_EQ(canvas.At(0, 0, 3), 255); // random colours carry no black ink
}

// --- Small areas ----------------------------------------------------------------------

// An image of line art with areas of given sizes, in rows of text.
Rows AreasOfSize()
{
    // Row 1: a 20 x 1 area and a 21 x 1 area; below them a 20 x 20 block.
    Rows rows(23, std::string(45, '#'));
    // Columns 1..20 of row 1 form the 20 x 1 strip; column 21 stays black and parts it from the 21
    // x 1 strip at columns 22..42.
    for (int x = 1; x <= 20; ++x)
        rows[1][size_t(x)] = '.';
    for (int x = 22; x <= 42; ++x)
        rows[1][size_t(x)] = '.';
    // Row 2 stays black, so the block of rows 3..22 and columns 1..20, 20 x 20 = 400 pixels, is an
    // area of its own.
    for (int y = 3; y < 23; ++y)
        for (int x = 1; x <= 20; ++x)
            rows[size_t(y)][size_t(x)] = '.';
    return rows;
}

TEST(SmallAreasTest, FlagThresholdsByBothMeasures)
{
    struct Case {
        const char* name;
        bool measureArea;
        uint32_t flagSize;
        char strip20, strip21, block;
    };
    // Thresholds are inclusive. By height and width an area is flagged when both sides are at most
    // the size, so 20 x 1 and 20 x 20 are flagged and 21 x 1 is not. By pixel count, 20 flags the
    // 20-pixel strip, 399 spares the 400-pixel block and 400 flags it. Size 0 flags nothing.
    const Case cases[] = {
        {"height and width 20", false, 20, '*', 'a', '*'},
        {"pixel count 20", true, 20, '*', 'a', 'b'},
        {"pixel count 400", true, 400, '*', '*', '*'},
        {"pixel count 399", true, 399, '*', '*', 'a'},
        {"flag size 0 flags nothing", true, 0, 'a', 'b', 'c'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillSettings settings;
        settings.flagAreas = true;
        settings.measureArea = c.measureArea;
        settings.flagSize = c.flagSize;
        const Rows result = Fill(AreasOfSize(), settings);
        EXPECT_EQ(result[1][1], c.strip20) << Show(result);
        EXPECT_EQ(result[1][42], c.strip21) << Show(result);
        EXPECT_EQ(result[22][20], c.block) << Show(result);
        EXPECT_EQ(result[3][1], result[22][20]) << "the block is one colour";
    }
}

TEST(SmallAreasTest, JoinThresholdsByBothMeasures)
{
    // Joined areas take the colour across the line; the big block is never small here.
    struct Case {
        const char* name;
        bool measureArea;
        uint32_t joinSize;
        bool joins20, joins21;
    };
    // The same inclusive rules decide joining: by sides, 20 joins the 20 x 1 strip and 21 also the
    // 21 x 1 strip; by pixel count, 20 joins only the 20-pixel strip, and 0 joins nothing.
    const Case cases[] = {
        {"height and width 20", false, 20, true, false},
        {"height and width 21", false, 21, true, true},
        {"pixel count 20", true, 20, true, false},
        {"pixel count 0", true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows input = AreasOfSize();
        input.resize(3); // the strips and the line below them, without the block
        // A white row under the black line gives the strips a large area to join across the
        // one-row line.
        input.push_back(std::string(45, '.'));
        FillSettings settings;
        settings.joinAreas = true;
        settings.measureArea = c.measureArea;
        settings.joinSize = c.joinSize;
        const Rows result = Fill(input, settings);
        // A joined strip takes the colour of the area below the line.
        EXPECT_EQ(result[1][1] == result[3][1], c.joins20) << Show(result);
        EXPECT_EQ(result[1][42] == result[3][1], c.joins21) << Show(result);
    }
}

TEST(SmallAreasTest, JoinAndFlagTogether)
{
    // Join size 10, flag size 20, by pixel count: 5 pixels join the area across the
    // line, 15 pixels keep the flag colour.
    FillSettings settings;
    settings.measureArea = true;
    settings.flagAreas = true;
    settings.joinAreas = true;
    const Rows result = Fill({".....................", ".....................", ".....................",
                              "#####################", ".....#..............."},
                             settings);
    const Rows expected = {"aaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaa",
                           "#####################", "aaaaa#***************"};
    EXPECT_EQ(result, expected) << Show(result);
}

TEST(SmallAreasTest, JoinReachesThroughAClosedRing)
{
    FillSettings settings;
    settings.joinAreas = true;
    settings.measureArea = true;
    // The ring's inside is 3 pixels, small enough to join; the nearest other area lies across the
    // ring's one-pixel line, so the inside takes the outer colour.
    const Rows result = Fill({".........", "..#####..", "..#...#..", "..#####..", "........."}, settings);
    const Rows expected = {"aaaaaaaaa", "aa#####aa", "aa#aaa#aa", "aa#####aa", "aaaaaaaaa"};
    EXPECT_EQ(result, expected) << Show(result);
}

TEST(SmallAreasTest, ALaterSeedMayTakeTheColourOfAnAreaJoinedBeforeIt)
{
    // The lower small area lies two rows from the upper one and three from area b; the
    // upper one, joined first, has taken area a's colour, so the lower one takes it too.
    FillSettings settings;
    settings.joinAreas = true;
    settings.measureArea = true;
    // Join size 3 by pixel count: the three-pixel area in row 4 and the single pixel in row 6 are
    // small, while the full white rows are not.
    settings.joinSize = 3;
    const Rows result = Fill({"..........", "##########", "##########", "##########", "...#######",
                              "##########", ".#########", "##########", "##########", ".........."},
                             settings);
    const Rows expected = {"aaaaaaaaaa", "##########", "##########", "##########", "aaa#######",
                           "##########", "a#########", "##########", "##########", "bbbbbbbbbb"};
    EXPECT_EQ(result, expected) << Show(result);
}

TEST(SmallAreasTest, DarkOrUnconvertibleFlagColoursDisableFlagAndJoin)
{
    struct Case {
        const char* name;
        RGBColor flag;
        bool convertsColours;
    };
    // Ninety in every channel is dark by the RGB rule, black even more so, and without conversion
    // there is no flag colour at all; in each case neither flagging nor joining paints anything.
    const Case cases[] = {
        {"dark flag colour", Rgb(90, 90, 90), true},
        {"black flag colour", Rgb(0, 0, 0), true},
        {"no colour conversion", Rgb(255, 0, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillSettings settings;
        settings.flagAreas = true;
        settings.joinAreas = true;
        settings.flagColor = c.flag;
        Canvas canvas = FromText({"....", "####", ".#.#"});
        // The last argument switches the host's conversion off for the third case.
        EngineRun run(canvas, settings, 3, plugInModeRGBColor, nullptr, -1, c.convertsColours);
        const Rows result = ToText(canvas);
        EXPECT_EQ(result, (Rows{"aaaa", "####", "b#c#"})) << Show(result);
        // The seeds of small areas are still recorded, one for each of the three areas in this
        // image.
        EXPECT_EQ(run.engine.joinSeeds.size(), 3u);
    }
}

TEST(SmallAreasTest, AFlagColourInsideTheTargetWindowIsNotUsed)
{
    // White flags with the white fill: a flagged area would be found again by the scan.
    // The area keeps its colour; its join seed is recorded but the join paints nothing.
    for (bool joins : {false, true}) {
        SCOPED_TRACE(joins);
        Canvas canvas = FromText({"......", "######", "...#..", "...#.."});
        FillSettings settings;
        settings.flagAreas = true;
        settings.joinAreas = joins;
        // Size 3 for both rules; the two areas under the line are the small ones, as the
        // conversion count below reflects.
        settings.flagSize = 3;
        settings.joinSize = 3;
        settings.flagColor = kWhite;
        EngineRun run(canvas, settings);
        const Rows result = ToText(canvas);
        EXPECT_EQ(result, (Rows{"aaaaaa", "######", "bbb#cc", "bbb#cc"})) << Show(result);
        EXPECT_EQ(run.engine.joinSeeds.size(), joins ? 2u : 0u);
        // One conversion for the window, one per area that was small.
        EXPECT_EQ(run.host.rgbConversions, 1 + 2 + (joins ? 1 : 0));
    }
}

TEST(SmallAreasTest, AOnePixelWideJoinSearchEndsAtEightOffsetsOutsideTheImage)
{
    // The upper small area finds the big area two rows up; the lower one would need three
    // and keeps the flag colour.
    FillSettings settings;
    settings.joinAreas = true;
    settings.measureArea = true;
    settings.joinSize = 2;
    // Reading down: rows 0..3 form a large area, row 5 a single pixel two rows below it, row 8 a
    // single pixel three rows from both row 5 and row 11, and rows 11..14 a large area. Join size
    // 2 by pixel count makes only the single pixels small.
    const Rows column = {".", ".", ".", ".", "#", ".", "#", "#", ".", "#", "#", ".", ".", ".", "."};
    const Rows result = Fill(column, settings);
    std::string joined;
    for (const std::string& row : result)
        joined += row;
    EXPECT_EQ(joined, "aaaa#a##*##bbbb");
}

TEST(SmallAreasTest, SeedsAreRecordedInScanOrderAsRowAndColumn)
{
    FillSettings settings;
    settings.joinAreas = true;
    // Two single-pixel areas, at row 1 column 4 and row 2 column 1, both small at the default join
    // size; each seed is recorded when the scan meets its area.
    Canvas canvas = FromText({"#####", "####.", "#.###"});
    EngineRun run(canvas, settings);
    // Each seed packs its row in the high 16 bits and its column in the low 16: 1 << 16 | 4 is
    // 65540. A side of at most 0x10000 keeps every row and column within 0xFFFF, the limit the
    // Attach test checks.
    EXPECT_EQ(run.engine.joinSeeds, (std::vector<uint32_t>{1u << 16 | 4u, 2u << 16 | 1u}));
}

// --- Progress and cancellation --------------------------------------------------------

TEST(FillEngineTest, CancelAfterTheFirstRowKeepsItsAreasAndStillJoins)
{
    FillSettings settings;
    settings.joinAreas = true;
    settings.measureArea = true;
    settings.joinSize = 2;
    // Row 0 holds the left block, which the fill carries down into row 1, and a single pixel at
    // column 5; the bottom row lies beyond the black row.
    Canvas canvas = FromText({"....#.#", "....###", "#######", "......."});
    // Cancel once one row has been reported.
    EngineRun run(canvas, settings, 3, plugInModeRGBColor, nullptr, 1);
    EXPECT_FALSE(run.completed);
    EXPECT_EQ(run.host.rowsDone, 1);
    // The total reported is the image height, 4 rows.
    EXPECT_EQ(run.host.lastTotal, 4);
    // The white bottom row stays unfilled because the scan stopped, yet the single pixel at column
    // 5, small at join size 2, still joined the left area across the line at column 4.
    const Rows expected = {"aaaa#a#", "aaaa###", "#######", "......."};
    EXPECT_EQ(ToText(canvas), expected) << Show(ToText(canvas));
}

TEST(FillEngineTest, ProgressReachesTheImageHeight)
{
    Canvas canvas = FromText({"..", "..", ".."});
    EngineRun run(canvas, FillSettings{});
    EXPECT_TRUE(run.completed);
    // The last report gives done equal to the total, the height 3.
    EXPECT_EQ(run.host.rowsDone, 3);
    EXPECT_EQ(run.host.lastTotal, 3);
}

// An image the engine cannot address is refused before anything is painted or bound;
// empty images and one-pixel sides whose unused steps are zero are fine.
TEST(FillEngineTest, AttachRefusesImagesItCannotAddress)
{
    Canvas canvas = FromText({"..", ".."});
    const PixelView good = canvas.View();
    struct Case {
        const char* name;
        PixelView view;
        int channels;
        bool isAccepted;
    };
    // Copies the sound view and applies one change, so each case differs from it in a single
    // field.
    auto with = [&good](auto change) {
        PixelView view = good;
        change(view);
        return view;
    };
    // Accepted: one to four channels up to the planes present, an empty view, zero steps along
    // sides of one pixel, and sides up to 0x10000. Refused: no channel or too many, four channels
    // on a three-plane view, a null buffer, a zero step along a longer side, a negative side, and
    // a side beyond 0x10000.
    const Case cases[] = {
        {"a sound image", good, 3, true},
        {"one channel", good, 1, true},
        {"no image yet", PixelView{}, 3, true},
        {"one pixel with no steps", with([](PixelView& v) {
             v.width = v.height = 1;
             v.rowBytes = v.columnStep = v.planeStep = 0;
         }), 1, true},
        {"the largest side a join seed holds", with([](PixelView& v) { v.width = 0x10000, v.height = 0; }), 3, true},
        {"no channel", good, 0, false},
        {"five channels", good, 5, false},
        {"more channels than planes", good, 4, false},
        {"no buffer", with([](PixelView& v) { v.base = nullptr; }), 3, false},
        {"columns on one byte", with([](PixelView& v) { v.columnStep = 0; }), 3, false},
        {"rows on one byte", with([](PixelView& v) { v.rowBytes = 0; }), 3, false},
        {"planes on one byte", with([](PixelView& v) { v.planeStep = 0; }), 3, false},
        {"a negative width", with([](PixelView& v) { v.width = -2; }), 3, false},
        {"a side beyond a join seed", with([](PixelView& v) { v.height = 0x10001; }), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        FillEngine engine;
        EXPECT_EQ(engine.Attach(c.view, c.channels, plugInModeRGBColor, &host, nullptr),
                  c.isAccepted);
    }
    FillEngine engine;
    // A null host is refused even with a sound view.
    EXPECT_FALSE(engine.Attach(good, 3, plugInModeRGBColor, nullptr, nullptr)) << "no host";
}

} // namespace
