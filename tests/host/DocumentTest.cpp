// Documents with transparency: what the host does with the transparency plane (mats and
// zaps, compositing over white), how it hands a layer to a filter, and the whole way
// through pihost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PihostCommand.h"
#include "host/Document.h"
#include "host/FilterRun.h"
#include "host/ImageFile.h"

namespace {

using namespace pihosttest;
using pihost::Document;

// One row of RGBA pixels: clear, half, opaque.
Document Layer()
{
    Document d;
    d.width = 3;
    d.height = 1;
    d.planes = 4;
    d.hasTransparency = true;
    d.pixels = {10, 20, 30, 0, 100, 0, 200, 128, 40, 50, 60, 255};
    return d;
}

TEST(Document, InputHandlingsMatOrZapTheColoursOfTransparentPixels)
{
    struct Case {
        uint8_t handling;
        std::vector<uint8_t> colours; // of the three pixels, transparency left out
    };
    const Case cases[] = {
        {1, {10, 20, 30, 100, 0, 200, 40, 50, 60}},
        {2, {0, 0, 0, 50, 0, 100, 40, 50, 60}},        // black mat: v × a / 255
        {3, {128, 128, 128, 114, 64, 164, 40, 50, 60}}, // grey mat
        {4, {255, 255, 255, 177, 127, 227, 40, 50, 60}}, // white mat, as the default compositing
        {6, {0, 0, 0, 100, 0, 200, 40, 50, 60}},        // zaps change clear pixels only
        {7, {128, 128, 128, 100, 0, 200, 40, 50, 60}},
        {8, {255, 255, 255, 100, 0, 200, 40, 50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.handling));
        Document d = Layer();
        ASSERT_TRUE(pihost::IsInputHandlingOffered(c.handling));
        ASSERT_TRUE(pihost::ApplyInputHandling(d, c.handling));
        EXPECT_TRUE(pihost::HasTransparentPixels(d));
        pihost::DropTransparency(d);
        EXPECT_EQ(d.planes, 3);
        EXPECT_FALSE(d.hasTransparency);
        EXPECT_EQ(d.pixels, c.colours);
    }
    for (uint8_t refused : {0, 5, 9, 10, 11}) {
        Document d = Layer();
        EXPECT_FALSE(pihost::IsInputHandlingOffered(refused)) << int(refused);
        EXPECT_FALSE(pihost::ApplyInputHandling(d, refused));
        EXPECT_EQ(d.pixels, Layer().pixels);
    }
}

// A filter that asks for all four planes of the layer, remembers what it was handed and
// clears every byte of its output, transparency included.
struct LayerSeen {
    int16_t filterCase = 0, planes = 0, outLayerPlanes = 0, inTransparencyMask = 0, outTransparencyMask = 0;
    std::vector<uint8_t> input;
} gSeen;

void LayerFilter(int16_t selector, void* data, intptr_t*, int16_t* result)
{
    auto* r = static_cast<FilterRecord*>(data);
    *result = noErr;
    if (selector != filterSelectorStart)
        return;
    gSeen = {r->filterCase, r->planes, r->outLayerPlanes, r->inTransparencyMask, r->outTransparencyMask, {}};
    r->inRect = r->outRect = Rect{0, 0, r->imageSize.v, r->imageSize.h};
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = 3;
    const AdvanceStateProc advance = r->advanceState;
    *result = advance();
    const auto* in = static_cast<const uint8_t*>(r->inData);
    auto* out = static_cast<uint8_t*>(r->outData);
    const int32_t inRowBytes = r->inRowBytes, outRowBytes = r->outRowBytes;
    for (int32_t y = 0; y < r->imageSize.v; ++y) {
        gSeen.input.insert(gSeen.input.end(), in + y * inRowBytes, in + y * inRowBytes + r->imageSize.h * 4);
        std::fill(out + y * outRowBytes, out + y * outRowBytes + r->imageSize.h * 4, 0);
    }
    r->inRect = r->outRect = Rect{0, 0, 0, 0};
}

TEST(Document, TheHostHandsALayerOverAsTheModulesFilterCaseInfoAsks)
{
    struct Case {
        const char* name;
        uint8_t input, output;
        std::vector<uint8_t> seen, after;
    };
    const Case cases[] = {
        {"straight in and out", 1, 1, Layer().pixels, std::vector<uint8_t>(12, 0)},
        {"white zap in, masked out", 8, 9, {255, 255, 255, 0, 100, 0, 200, 128, 40, 50, 60, 255},
         {0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = Layer();
        pihost::RunOptions options;
        options.filterCase = 4;
        options.outLayerPlanes = 3;
        options.inputHandling = c.input;
        options.outputHandling = c.output;
        ASSERT_EQ(pihost::RunFilter(LayerFilter, d, options).result, noErr);
        EXPECT_EQ(gSeen.filterCase, 4);
        EXPECT_EQ(gSeen.planes, 4);
        EXPECT_EQ(gSeen.outLayerPlanes, 3);
        EXPECT_EQ(gSeen.inTransparencyMask, 1);
        EXPECT_EQ(gSeen.outTransparencyMask, 1);
        EXPECT_EQ(gSeen.input, c.seen);
        EXPECT_EQ(d.pixels, c.after);
    }
}

// Line art inked on a clear layer: black lines, clear paper (black underneath, as such
// files usually are), one half-clear pixel.
std::string InkedLayer()
{
    const std::string path = Work() + "inked.png";
    Document d;
    d.width = 9;
    d.height = 5;
    d.planes = 4;
    d.hasTransparency = true;
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x) {
            const bool isLine = x == 4 || y == 2;
            d.pixels.insert(d.pixels.end(), {0, 0, 0, uint8_t(isLine ? 255 : x + y == 0 ? 128 : 0)});
        }
    std::string error;
    EXPECT_TRUE(pihost::WriteDocument(path, d, error)) << error;
    return path;
}

Document Read(const std::string& path)
{
    Document d;
    std::string error;
    EXPECT_EQ(pihost::ReadDocument(path, pihost::DocumentMode::RGB, {}, d, error), pihost::IoStatus::Done) << error;
    return d;
}

TEST(Document, PihostCompositesTransparencyOverWhiteUnlessAskedForALayer)
{
    const std::string input = InkedLayer(), output = Work() + "out.png";
    const std::string torvin = "run " + kDist + "/Torvin.so " + input + " " + output;

    // Over white the paper shows as four areas, each filled with a colour of its own.
    Outcome o = Pihost(torvin);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("pihost: " + input + " has transparent pixels; they are composited over white"),
              std::string::npos)
        << o.err;
    Document flats = Read(output);
    EXPECT_FALSE(flats.hasTransparency);
    const uint8_t* corner = flats.Pixel(8, 4);
    EXPECT_FALSE(corner[0] == 0 && corner[1] == 0 && corner[2] == 0) << "the paper was filled";
    EXPECT_EQ(std::vector<uint8_t>(flats.Pixel(4, 0), flats.Pixel(4, 0) + 3), (std::vector<uint8_t>{0, 0, 0}));

    // As a layer Torvin sees the black under the clear paper, as in a host, and the
    // transparency comes back unchanged.
    o = Pihost(torvin + " --transparency layer");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err.find("composited"), std::string::npos) << o.err;
    EXPECT_EQ(Read(output).pixels, Read(input).pixels);

    // Sarvel asks for clear pixels zapped to white on input and its output masked by the
    // transparency: its lines take the white, the paper stays clear.
    o = Pihost("run " + kDist + "/Sarvel.so " + input + " " + output + " --transparency layer");
    ASSERT_EQ(o.status, 0) << o.err;
    const Document painted = Read(output);
    ASSERT_TRUE(painted.hasTransparency);
    EXPECT_EQ(std::vector<uint8_t>(painted.Pixel(4, 0), painted.Pixel(4, 0) + 4),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(painted.Pixel(8, 4)[3], 0);
    EXPECT_EQ(painted.Pixel(0, 0)[3], 128);
}

} // namespace
