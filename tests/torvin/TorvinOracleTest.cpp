// The whole start step through the stand-in host against the plain model in
// TorvinOracle.h, byte for byte: generated line-art pages, small noisy pages and CMYK
// pages under a table of settings. Random colours make any difference in scan order,
// colour choice, area sizes, join seeds or join searches show up as different bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include <unistd.h>

#include "LineArtPage.h"
#include "TorvinOracle.h"
#include "framework/PluginEntry.h"
#include "host/FilterRun.h"
#include "torvin/Torvin.h"

// Returns a new filter object; the nothrow form yields null instead of throwing when allocation
// fails.
CPSFilter* NewFilterObject() { return new (std::nothrow) CTorvin; }

namespace {

using Progress = std::vector<std::pair<int32_t, int32_t>>;

// What each side produces: result code, final bytes, and the progress reports in order.
struct Outcome {
    int16_t result = 0;
    std::vector<uint8_t> pixels;
    Progress progress;
};

// The random sequence belongs to the thread and never restarts, so each run gets a thread
// that has not drawn before.
template <class Work>
void OnFreshThread(Work work)
{
    // Joining blocks until the work has finished, so results written through reference captures
    // are complete once this returns.
    std::thread thread(work);
    thread.join();
}

// The user cancels once `rows` rows are reported: never when negative, at the last row
// when 0.
bool IsCancelledAfter(int32_t rows, int32_t done, int32_t total)
{
    // Examples: rows 5 cancels on the report of row 5; rows 0 cancels only when done equals total;
    // rows -1 never cancels.
    return rows == 0 ? done == total : rows > 0 && done >= rows;
}

// Host-side shape of a run: plane counts and buffer layouts.
struct RunShape {
    int16_t filterCase = 1;
    int16_t planesField = -1;
    int16_t outLayerPlanes = 0;
    pihost::BufferLayout layout;
};

// The document is taken by value, so each run starts from an untouched copy of the page.
Outcome RunFilterOn(pihost::Document document, const TorvinSettings& params, int32_t cancelAfterRows,
                    const RunShape& shape)
{
    Outcome outcome;
    // The settings are passed as a raw parameter block of kTorvinParamsSize bytes, copied from the
    // struct.
    std::vector<char> block(kTorvinParamsSize);
    std::memcpy(block.data(), static_cast<const TorvinSettings*>(&params), kTorvinParamsSize);
    pihost::RunOptions options;
    options.parameterBlock = &block;
    options.filterCase = shape.filterCase;
    options.planesField = shape.planesField;
    options.outLayerPlanes = shape.outLayerPlanes;
    options.layout = shape.layout;
    options.progress = [&outcome](int32_t done, int32_t total) { outcome.progress.emplace_back(done, total); };
    // The host's abort takes no arguments, so it judges by the last recorded report. It never
    // cancels before the first report, just as the model asks only after a report.
    options.abort = [&outcome, cancelAfterRows] {
        return !outcome.progress.empty() &&
               IsCancelledAfter(cancelAfterRows, outcome.progress.back().first, outcome.progress.back().second);
    };
    // A fresh thread gives the filter an unused random sequence, so it starts from the same state
    // as the model's randomState_.
    OnFreshThread([&] { outcome.result = pihost::RunFilter(PluginMain, document, options).result; });
    // Read only after the worker thread has joined.
    outcome.pixels = document.pixels;
    return outcome;
}

// Same as RunFilterOn, but through the model; the cancel rule is passed as the model's abort
// callback.
Outcome RunOracleOn(pihost::Document document, const TorvinSettings& params, int32_t cancelAfterRows,
                    const RunShape& shape)
{
    Outcome outcome;
    torvinoracle::OracleRun run;
    run.abort = [cancelAfterRows](int32_t done, int32_t total) {
        return IsCancelledAfter(cancelAfterRows, done, total);
    };
    run.filterCase = shape.filterCase;
    run.planesField = shape.planesField;
    run.outLayerPlanes = shape.outLayerPlanes;
    OnFreshThread([&] {
        const torvinoracle::OracleResult result = torvinoracle::RunTorvinOracle(document, params, run);
        outcome.result = result.result;
        outcome.progress = result.progress;
    });
    outcome.pixels = document.pixels;
    return outcome;
}

// Small xorshift generator for the noisy pages.
struct Noise {
    // The state must not be zero, because a zero state stays zero forever.
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Returns a value in low..high inclusive; the slight bias from the modulo does not matter
    // here.
    int Int(int low, int high) { return low + int(Next() % uint32_t(high - low + 1)); }
};

// Paper with black strokes, near-white and grey specks and a few coloured blobs, so that
// tolerance, the clean-up threshold, dark pixels and coloured neighbours all matter.
pihost::Document NoisyPage(int32_t width, int32_t height, uint32_t seed)
{
    pihost::Document page;
    page.width = width;
    page.height = height;
    page.planes = 3;
    page.pixels.assign(size_t(width) * height * 3, 255);
    Noise noise{seed * 2654435761u + 12345u};
    auto set = [&](int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = page.Pixel(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    // Stroke count is (width + height) / 6; for 64x48 that gives 18. Strokes may run past the
    // edge, where set clips them.
    for (int line = 0; line < (width + height) / 6; ++line) {
        const bool isRow = noise.Int(0, 1) == 1;
        const int32_t at = noise.Int(0, (isRow ? height : width) - 1);
        const int32_t from = noise.Int(0, (isRow ? width : height) - 1);
        const int32_t length = noise.Int(2, 40);
        for (int32_t i = from; i < from + length; ++i)
            isRow ? set(i, at, 0, 0, 0) : set(at, i, 0, 0, 0);
    }
    for (int blob = 0; blob < 12; ++blob) {
        const int32_t x0 = noise.Int(0, width - 1), y0 = noise.Int(0, height - 1);
        const uint8_t r = uint8_t(noise.Int(0, 255)), g = uint8_t(noise.Int(0, 255)), b = uint8_t(noise.Int(0, 255));
        // The extent is redrawn each time the loop condition is tested, so blob rows and columns
        // vary in length.
        for (int32_t y = y0; y < y0 + noise.Int(1, 6); ++y)
            for (int32_t x = x0; x < x0 + noise.Int(1, 6); ++x)
                set(x, y, r, g, b);
    }
    // One speck per 8 pixels, 384 on a 64x48 page. Grey specks get a blue value within one of red
    // and green, so some are exactly grey and some are not; CmykOf treats the two differently.
    for (int32_t i = 0; i < width * height / 8; ++i) {
        const int32_t x = noise.Int(0, width - 1), y = noise.Int(0, height - 1);
        switch (noise.Int(0, 3)) {
        case 0: set(x, y, uint8_t(noise.Int(240, 255)), uint8_t(noise.Int(240, 255)), uint8_t(noise.Int(240, 255))); break;
        case 1: {
            const uint8_t v = uint8_t(noise.Int(60, 200));
            set(x, y, v, v, uint8_t(v + noise.Int(0, 2) - 1));
            break;
        }
        case 2: set(x, y, uint8_t(noise.Int(150, 255)), uint8_t(noise.Int(100, 255)), uint8_t(noise.Int(0, 255))); break;
        default: set(x, y, uint8_t(noise.Int(0, 40)), uint8_t(noise.Int(0, 40)), uint8_t(noise.Int(0, 40))); break;
        }
    }
    return page;
}

// White specks on a black page around one white block: some lie just within the join
// search's reach of the block, some just beyond it, and some near the edges, where
// searches end on entries outside the image.
pihost::Document SpecksOnBlack()
{
    pihost::Document page;
    // Big enough that some specks lie beyond the join search's reach from the block.
    page.width = page.height = 1100;
    page.pixels.assign(size_t(page.width) * page.height * 3, 0);
    auto white = [&page](int32_t x, int32_t y) { std::fill(page.Pixel(x, y), page.Pixel(x, y) + 3, uint8_t(255)); };
    for (int32_t y = 800; y < 835; ++y)
        for (int32_t x = 800; x < 835; ++x)
            white(x, y);
    // The last entry sits in the bottom-left corner and the one before it at the right edge.
    const int32_t specks[][2] = {{10, 10}, {550, 550}, {600, 600}, {620, 620}, {621, 621}, {1090, 15}, {0, 1099}};
    for (const auto& speck : specks)
        white(speck[0], speck[1]);
    return page;
}

// The same page in CMYK: grey becomes black ink, with coloured ink and optionally a fifth
// plane of noise that nothing may touch.
pihost::Document CmykOf(const pihost::Document& rgb, int32_t planes, uint32_t seed)
{
    // Grey pixels become 255, 255, 255 with the grey value in the fourth plane. Coloured pixels
    // keep their RGB bytes in the first three planes and get a fourth-plane value of 120..255, so
    // a pixel counts as dark exactly when that value is below 200.
    pihost::Document page;
    page.width = rgb.width;
    page.height = rgb.height;
    page.planes = planes;
    page.imageMode = plugInModeCMYKColor;
    page.pixels.resize(size_t(rgb.width) * rgb.height * planes);
    Noise noise{seed * 747796405u + 1u};
    for (int32_t y = 0; y < rgb.height; ++y)
        for (int32_t x = 0; x < rgb.width; ++x) {
            const uint8_t* s = rgb.Pixel(x, y);
            uint8_t* d = page.Pixel(x, y);
            const bool isGrey = s[0] == s[1] && s[1] == s[2];
            d[0] = isGrey ? 255 : s[0];
            d[1] = isGrey ? 255 : s[1];
            d[2] = isGrey ? 255 : s[2];
            d[3] = isGrey ? s[0] : uint8_t(noise.Int(120, 255));
            // Planes beyond the fourth get pure noise, which must survive unchanged because at
            // most four channels are ever painted.
            for (int32_t p = 4; p < planes; ++p)
                d[p] = uint8_t(noise.Next());
        }
    return page;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // The assertion returns from this function, so nothing is written through a null handle.
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A version 1 swatch file of the given entries (space id and four components each).
std::vector<uint8_t> SwatchFile(const std::vector<std::array<uint16_t, 5>>& entries)
{
    // Header: version 1, then the entry count as a big-endian word, followed by 5 big-endian words
    // per entry. This matches the 10-byte entries ReadPalette reads.
    std::vector<uint8_t> bytes = {0, 1, uint8_t(entries.size() >> 8), uint8_t(entries.size() & 0xFF)};
    for (const auto& entry : entries)
        for (uint16_t word : entry) {
            bytes.push_back(uint8_t(word >> 8));
            bytes.push_back(uint8_t(word & 0xFF));
        }
    return bytes;
}

std::string g_palettePath;
std::string g_sparsePalettePath;

// Rejected entries among the accepted ones (dark, white inside the default window, an
// unknown space id), then colours of every space; and a palette with a single usable
// entry among nineteen unusable ones, where the count of palette tries decides which
// areas fall back to random colours.
// The files are the process's own: CTest runs the suite's tests as processes side by side,
// and one rewriting a file another is reading would hand that one a cut palette.
void WritePalettes()
{
    // The process id keeps each test process's palette files separate.
    const std::string process = std::to_string(getpid());
    g_palettePath = testing::TempDir() + "torvin_oracle_palette_" + process + ".aco";
    WriteFile(g_palettePath, SwatchFile({
                                 {0, 0x1000, 0x1000, 0x1000, 0},      // dark
                                 {0, 0xFFFF, 0xFFFF, 0xFFFF, 0},      // white: inside the window
                                 {3, 0x8000, 0x2000, 0x9000, 0},      // unknown space
                                 {0, 0xE000, 0x4000, 0x2000, 0},      // orange
                                 {1, 21840, 0xC000, 0xE000, 0},       // HSB: hue 120
                                 {0, 0xFE00, 0xFF00, 0xFF00, 0},      // near white: inside at tolerance 12
                                 {7, 7000, uint16_t(-3000), 4000, 0}, // Lab
                                 {8, 6000, 0, 0, 0},                  // grey
                                 {2, 0x2000, 0x8000, 0x1000, 0x0000}, // CMYK
                                 {0, 0x4000, 0x8000, 0xF000, 0},      // blue
                             }));
    // Trace, assuming the first entry is accepted: area 1 takes entry 0 on the first try. Area 2
    // tries entries 1..10, all unknown or dark, and falls back to random. Area 3 tries entries
    // 11..19 and then entry 0 on the tenth try. So palette and random colours alternate.
    std::vector<std::array<uint16_t, 5>> sparse = {{0, 0x3000, 0xC000, 0x6000, 0}};
    for (int i = 0; i < 19; ++i)
        sparse.push_back(i % 2 == 0 ? std::array<uint16_t, 5>{5, 0x8000, 0x8000, 0x8000, 0}
                                    : std::array<uint16_t, 5>{0, 0x2000, 0x1000, 0x3000, 0});
    g_sparsePalettePath = testing::TempDir() + "torvin_oracle_sparse_" + process + ".aco";
    WriteFile(g_sparsePalettePath, SwatchFile(sparse));
}

struct Setting {
    const char* name;
    void (*apply)(TorvinSettings&);
    int32_t cancelAfterRows;
};

// Each entry changes a default-constructed TorvinSettings. The third field is the cancel row for
// IsCancelledAfter.
const Setting kSettings[] = {
    {"defaults", [](TorvinSettings&) {}, -1},
    {"clean-up off", [](TorvinSettings& p) { p.paintGreyPixels = 0; }, -1},
    {"tolerance 12, clean-up off", [](TorvinSettings& p) { p.paintGreyPixels = 0; p.tolerance = 12; }, -1},
    {"tolerance 100, clean-up off", [](TorvinSettings& p) { p.paintGreyPixels = 0; p.tolerance = 100; }, -1},
    {"tolerance 100", [](TorvinSettings& p) { p.tolerance = 100; }, -1},
    {"flag by size 20", [](TorvinSettings& p) { p.flagAreas = 1; }, -1},
    {"flag by size 0", [](TorvinSettings& p) { p.flagAreas = 1; p.flagSize = 0; }, -1},
    {"flag by count 400", [](TorvinSettings& p) { p.flagAreas = 1; p.measureArea = 1; p.flagSize = 400; }, -1},
    {"flag by count 20, clean-up off",
     [](TorvinSettings& p) { p.flagAreas = 1; p.measureArea = 1; p.paintGreyPixels = 0; }, -1},
    {"join by size 10", [](TorvinSettings& p) { p.joinAreas = 1; }, -1},
    {"join by count 40", [](TorvinSettings& p) { p.joinAreas = 1; p.measureArea = 1; p.joinSize = 40; }, -1},
    {"join by size 40, tolerance 12, clean-up off",
     [](TorvinSettings& p) { p.joinAreas = 1; p.joinSize = 40; p.tolerance = 12; p.paintGreyPixels = 0; }, -1},
    {"flag 20 and join 10 by count",
     [](TorvinSettings& p) { p.flagAreas = 1; p.joinAreas = 1; p.measureArea = 1; }, -1},
    {"flag 400 and join 40 by size",
     [](TorvinSettings& p) { p.flagAreas = 1; p.joinAreas = 1; p.flagSize = 400; p.joinSize = 40; }, -1},
    {"dark flag colour, flag and join",
     [](TorvinSettings& p) { p.flagAreas = 1; p.joinAreas = 1; p.flagColor = {0x3000, 0x2000, 0x5000}; }, -1},
    {"white flag colour on the white fill",
     [](TorvinSettings& p) { p.flagAreas = 1; p.joinAreas = 1; p.measureArea = 1; p.flagColor = {0xFFFF, 0xFFFF, 0xFFFF}; },
     -1},
    {"palette, flag and join",
     [](TorvinSettings& p) {
         // snprintf cuts the path to the field's size and always ends it with a terminator.
         std::snprintf(p.paletteFile, sizeof p.paletteFile, "%s", g_palettePath.c_str());
         p.flagAreas = 1;
         p.joinAreas = 1;
     },
     -1},
    {"palette, tolerance 12",
     [](TorvinSettings& p) {
         std::snprintf(p.paletteFile, sizeof p.paletteFile, "%s", g_palettePath.c_str());
         p.tolerance = 12;
         p.paintGreyPixels = 0;
     },
     -1},
    {"palette ignored with random colours",
     [](TorvinSettings& p) {
         std::snprintf(p.paletteFile, sizeof p.paletteFile, "%s", g_palettePath.c_str());
         p.randomColors = 1;
     },
     -1},
    {"one usable swatch among twenty, join",
     [](TorvinSettings& p) {
         std::snprintf(p.paletteFile, sizeof p.paletteFile, "%s", g_sparsePalettePath.c_str());
         p.joinAreas = 1;
     },
     -1},
    {"grey fill colour, tolerance 100, clean-up off",
     [](TorvinSettings& p) { p.fillColor = {0x8000, 0x8000, 0x8000}; p.tolerance = 100; p.paintGreyPixels = 0; }, -1},
    {"cancel after 5 rows with join", [](TorvinSettings& p) { p.joinAreas = 1; p.joinSize = 40; }, 5},
    {"cancel at the last row, flag and join",
     [](TorvinSettings& p) { p.flagAreas = 1; p.joinAreas = 1; p.measureArea = 1; }, 0},
};

struct Page {
    std::string name;
    pihost::Document document;
};

// Line-art pages come first, so the index-based CMYK pages below refer to fixed entries.
// Reordering the pushes changes which page each CMYK copy is built from.
std::vector<Page> MakePages()
{
    std::vector<Page> pages;
    const struct {
        int32_t width, height;
        uint32_t seed;
    } lineArt[] = {{300, 400, 1}, {300, 400, 2}, {450, 600, 5}, {1200, 1600, 3}};
    for (const auto& l : lineArt) {
        linepage::PageOptions options;
        options.width = l.width;
        options.height = l.height;
        options.seed = l.seed;
        pages.push_back({"line art " + std::to_string(l.width) + "x" + std::to_string(l.height) + " seed " +
                             std::to_string(l.seed),
                         linepage::MakeLineArtPage(options)});
    }
    pages.push_back({"noise 64x48", NoisyPage(64, 48, 1)});
    pages.push_back({"noise 97x31", NoisyPage(97, 31, 2)});
    // Pages one pixel wide or high make every span end at the image border.
    pages.push_back({"noise 1x40", NoisyPage(1, 40, 3)});
    pages.push_back({"noise 40x1", NoisyPage(40, 1, 4)});
    pages.push_back({"specks on black 1100x1100", SpecksOnBlack()});
    // Index 0 is line art seed 1, index 4 is noise 64x48, and index 1 is line art seed 2.
    pages.push_back({"cmyk line art 300x400", CmykOf(pages[0].document, 4, 1)});
    pages.push_back({"cmyk 5 planes noise 64x48", CmykOf(pages[4].document, 5, 2)});
    pages.push_back({"cmyk 5 planes line art 300x400", CmykOf(pages[1].document, 5, 3)});
    return pages;
}

// Compares result code, every progress report and every byte. On any mismatch it reports the count
// of differing bytes and where the first one lies.
void ExpectSameOutcome(const pihost::Document& page, const TorvinSettings& params, int32_t cancelAfterRows,
                       const RunShape& shape = {})
{
    const Outcome filter = RunFilterOn(page, params, cancelAfterRows, shape);
    const Outcome oracle = RunOracleOn(page, params, cancelAfterRows, shape);
    EXPECT_EQ(filter.result, oracle.result);
    EXPECT_EQ(filter.progress, oracle.progress);
    // Stops the test before the loop could read past the shorter buffer.
    ASSERT_EQ(filter.pixels.size(), oracle.pixels.size());
    size_t differing = 0, first = filter.pixels.size();
    for (size_t i = 0; i < filter.pixels.size(); ++i)
        if (filter.pixels[i] != oracle.pixels[i]) {
            ++differing;
            first = std::min(first, i);
        }
    if (differing != 0) {
        // Assumes interleaved pixels with `planes` bytes each. Example: on a 64-wide, 3-plane
        // page, byte 200 is pixel 66, which is column 2 of row 1, plane 2.
        const size_t pixel = first / size_t(page.planes);
        ADD_FAILURE() << differing << " bytes differ; first at column " << pixel % size_t(page.width) << ", row "
                      << pixel / size_t(page.width) << ", plane " << first % size_t(page.planes) << ": filter "
                      << int(filter.pixels[first]) << ", model " << int(oracle.pixels[first]);
    }
}

class TorvinOracleTest : public testing::Test {
protected:
    // Both palette files are written once for the whole suite and removed after its last test.
    static void SetUpTestSuite() { WritePalettes(); }
    static void TearDownTestSuite()
    {
        std::remove(g_palettePath.c_str());
        std::remove(g_sparsePalettePath.c_str());
    }
};

TEST_F(TorvinOracleTest, EveryPageAndSettingMatchesTheModelByteForByte)
{
    // Pages are built once, and each comparison copies the page, so every setting starts from the
    // same bytes.
    const std::vector<Page> pages = MakePages();
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        TorvinSettings params;
        setting.apply(params);
        for (const Page& page : pages) {
            SCOPED_TRACE(page.name);
            ExpectSameOutcome(page.document, params, setting.cancelAfterRows);
        }
    }
}

// Plane counts the host reports (fewer planes than the document holds, a fourth plane
// counted, layered filter cases) and the buffer layouts it may deliver.
TEST_F(TorvinOracleTest, PlaneCountsAndLayoutsMatchTheModel)
{
    // This 64x48 noise page is the base for a 4-plane copy and a 5-plane CMYK copy.
    pihost::Document rgb = NoisyPage(64, 48, 7);
    pihost::Document rgba;
    rgba.width = rgb.width;
    rgba.height = rgb.height;
    rgba.planes = 4;
    rgba.pixels.resize(size_t(rgb.width) * rgb.height * 4);
    Noise noise{99};
    for (int32_t y = 0; y < rgb.height; ++y)
        for (int32_t x = 0; x < rgb.width; ++x) {
            std::copy(rgb.Pixel(x, y), rgb.Pixel(x, y) + 3, rgba.Pixel(x, y));
            // About one pixel in eight gets a random fourth plane; the rest get 255.
            rgba.Pixel(x, y)[3] = noise.Int(0, 7) == 0 ? uint8_t(noise.Int(0, 255)) : 255;
        }
    const pihost::Document cmyk = CmykOf(rgb, 5, 8);

    pihost::BufferLayout planar, padded, zeroSteps;
    planar.kind = pihost::BufferKind::Planar;
    padded.kind = pihost::BufferKind::PaddedRows;
    padded.rowPadding = 3;
    zeroSteps.reportZeroSteps = true;
    struct Case {
        const char* name;
        const pihost::Document* page;
        RunShape shape;
    };
    // Shape fields are filterCase, planesField, outLayerPlanes, then layout. Example: {3, 4, 3}
    // makes the model use 3 channels despite 4 reported planes. The layout cases must give the
    // same bytes as the plain interleaved run.
    const Case cases[] = {
        {"one plane of three", &rgb, {1, 1, 0, {}}},
        {"two planes of three", &rgb, {1, 2, 0, {}}},
        {"four planes counted", &rgba, {}},
        {"three planes of four", &rgba, {1, 3, 0, {}}},
        {"layered, three planes of four", &rgba, {3, 4, 3, {}}},
        {"layered, four planes", &rgba, {3, 3, 4, {}}},
        {"cmyk, three planes of five", &cmyk, {1, 3, 0, {}}},
        {"cmyk, layered, five planes", &cmyk, {3, 4, 5, {}}},
        {"planar", &rgb, {1, -1, 0, planar}},
        {"padded rows", &rgba, {1, -1, 0, padded}},
        {"zero steps", &cmyk, {1, -1, 0, zeroSteps}},
    };
    // Names must match the kSettings names exactly; otherwise the lookup below fails the test.
    const std::string settingNames[] = {"defaults", "clean-up off", "flag 20 and join 10 by count",
                                        "join by size 40, tolerance 12, clean-up off"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : settingNames) {
            SCOPED_TRACE(name);
            const Setting* setting = std::find_if(std::begin(kSettings), std::end(kSettings),
                                                  [&name](const Setting& s) { return name == s.name; });
            ASSERT_NE(setting, std::end(kSettings));
            TorvinSettings params;
            setting->apply(params);
            ExpectSameOutcome(*c.page, params, setting->cancelAfterRows, c.shape);
        }
    }
}

} // namespace
