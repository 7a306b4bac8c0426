// The spreading engine on plain views: nearest colours, the black tests, the depth
// limit, thin images, row ranges, and the carried radius against the plain rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SarvelTestImage.h"

using namespace sarveltest;

namespace {

struct TextCase {
    const char* name;
    std::vector<std::string> input;
    uint16_t maxDepth;
    bool paintsWhite;
    std::vector<std::string> expected;
};

TEST(SpreadEngine, PaintsLinesWithTheNearestColour)
{
    const TextCase cases[] = {
        // Equal distances go below, right, above, left.
        {"vertical one-pixel line takes the right side",
         {"RR#BB", "RR#BB", "RR#BB"}, 256, false, {"RRBBB", "RRBBB", "RRBBB"}},
        {"horizontal one-pixel line takes the side below",
         {"RRRR", "####", "BBBB"}, 256, false, {"RRRR", "BBBB", "BBBB"}},
        {"two-pixel line splits",
         {"RR##BB", "RR##BB"}, 256, false, {"RRRBBB", "RRRBBB"}},
        {"two-pixel horizontal line splits",
         {"RRR", "###", "###", "BBB"}, 256, false, {"RRR", "RRR", "BBB", "BBB"}},
        {"nothing black: unchanged",
         {"RGB", "YCM"}, 256, true, {"RGB", "YCM"}},
        {"a crossing takes the nearest arm's side",
         {"RR#GG", "RR#GG", "#####", "BB#YY", "BB#YY"}, 256, false,
         {"RRGGG", "RRGGG", "BBYYY", "BBYYY", "BBYYY"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = Spread(FromText(c.input), c.maxDepth, c.paintsWhite);
        EXPECT_EQ(ToText(result), ToText(c.expected));
    }
}

// A band of black 13 pixels deep beside a red column: the ten always-built rings reach
// distance 10 whatever the depth, a larger depth reaches further.
TEST(SpreadEngine, DepthLimit)
{
    struct Case {
        uint16_t maxDepth;
        bool paintsWhite;
        const char* expectedRow;
    };
    const Case cases[] = {
        {1, false, "RRRRRRRRRRR###"},
        {1, true, "RRRRRRRRRRR..."},
        {10, true, "RRRRRRRRRRR..."},
        {11, true, "RRRRRRRRRRRR.."},
        {12, true, "RRRRRRRRRRRRR."},
        {13, true, "RRRRRRRRRRRRRR"},
    };
    const Image page = FromText(std::vector<std::string>(40, "R" + std::string(13, '#')));
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.maxDepth));
        const Image result = Spread(page, c.maxDepth, c.paintsWhite);
        const std::string text = ToText(result);
        EXPECT_EQ(text.substr(20 * 15, 14), c.expectedRow) << text;
    }
}

// A pixel counts as black by its values alone: a black centre on white paper turns white,
// a source stays as it is.
TEST(SpreadEngine, BlackThresholds)
{
    struct Case {
        const char* name;
        bool isCmyk;
        std::vector<uint8_t> centre;
        bool isBlack;
    };
    const Case cases[] = {
        {"RGB 8,8,8 is black", false, {8, 8, 8}, true},
        {"RGB 0,0,0 is black", false, {0, 0, 0}, true},
        {"RGB 9,0,0 is a source", false, {9, 0, 0}, false},
        {"RGB 0,0,9 is a source", false, {0, 0, 9}, false},
        {"CMYK black plane 59 is black", true, {255, 255, 255, 59}, true},
        {"CMYK black plane 60 is a source", true, {0, 0, 0, 60}, false},
        {"CMYK ignores the colour planes", true, {0, 0, 0, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t planes = c.isCmyk ? 4 : 3;
        Image page = Blank(5, 5, planes, 255);
        for (int32_t k = 0; k < planes; ++k)
            page.At(2, 2)[k] = c.centre[k];
        const Image result = Spread(page, 256, false, c.isCmyk);
        const std::vector<uint8_t> centre(result.At(2, 2), result.At(2, 2) + planes);
        EXPECT_EQ(centre, c.isBlack ? std::vector<uint8_t>(planes, 255) : c.centre);
    }
}

TEST(SpreadEngine, AllBlackPageFollowsTheRemainderRule)
{
    const Image black = Blank(100, 100, 3, 0);
    EXPECT_EQ(Spread(black, 10, true), Blank(100, 100, 3, 255));
    EXPECT_EQ(Spread(black, 10, false), black);
}

// A black disc of radius 20 with depth 5: the always-built ten rings reach distance 10, so
// pixels up to 10 from the edge take their nearest colour and deeper ones stay or turn white.
TEST(SpreadEngine, BlobDeeperThanTheReach)
{
    Image page = RandomPage(80, 80, 3, 7, 0); // quadrant colours, no blobs
    const int32_t cx = 40, cy = 40, radius = 20;
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                for (int k = 0; k < 3; ++k)
                    page.At(x, y)[k] = 0;

    for (const bool paintsWhite : {false, true}) {
        SCOPED_TRACE(paintsWhite ? "W" : "B");
        const Image result = Spread(page, 5, paintsWhite);
        EXPECT_EQ(result, SpreadOracle(page, 5, paintsWhite, false));
        int painted = 0, remainder = 0;
        for (int32_t y = 0; y < page.height; ++y)
            for (int32_t x = 0; x < page.width; ++x) {
                if (!IsBlack(page, x, y, false))
                    continue;
                // Nearest source by brute force.
                int32_t nearest = INT32_MAX;
                for (int32_t v = 0; v < page.height; ++v)
                    for (int32_t u = 0; u < page.width; ++u)
                        if (!IsBlack(page, u, v, false))
                            nearest = std::min(nearest, (u - x) * (u - x) + (v - y) * (v - y));
                const uint8_t* got = result.At(x, y);
                if (nearest <= 100) {
                    ++painted;
                    // Some source at exactly that distance supplied the colour.
                    bool isNearestColour = false;
                    for (int32_t v = 0; v < page.height && !isNearestColour; ++v)
                        for (int32_t u = 0; u < page.width; ++u)
                            if ((u - x) * (u - x) + (v - y) * (v - y) == nearest &&
                                std::equal(got, got + 3, page.At(u, v)))
                                isNearestColour = true;
                    EXPECT_TRUE(isNearestColour) << x << "," << y;
                } else {
                    ++remainder;
                    EXPECT_EQ(got[0], paintsWhite ? 255 : 0) << x << "," << y;
                }
            }
        EXPECT_GT(painted, 0);
        EXPECT_GT(remainder, 0);
    }
}

// In a one-pixel-wide image a search sees at most two rows up and down before eight
// offsets in a row fall outside. The pixel then keeps black: the values of the last
// black candidate inside the image, never of an offset outside it.
TEST(SpreadEngine, OnePixelWideImageStopsInsideTheImage)
{
    Image column = Blank(1, 7, 3, 0);
    const uint8_t red[3] = {220, 30, 30}, blue[3] = {20, 40, 230};
    std::copy(red, red + 3, column.At(0, 0));
    std::copy(blue, blue + 3, column.At(0, 6));
    const uint8_t marker[3] = {1, 2, 3}; // a black that differs from the others
    std::copy(marker, marker + 3, column.At(0, 1));

    for (const bool paintsWhite : {false, true}) {
        SCOPED_TRACE(paintsWhite ? "W" : "B");
        const Image result = Spread(column, 256, paintsWhite);
        EXPECT_TRUE(std::equal(red, red + 3, result.At(0, 1)));
        EXPECT_TRUE(std::equal(red, red + 3, result.At(0, 2)));
        // Row 3: (0,1), (0,-1), (0,2), (0,-2) are black; the last of them is row 1.
        EXPECT_TRUE(std::equal(marker, marker + 3, result.At(0, 3)));
        EXPECT_TRUE(std::equal(blue, blue + 3, result.At(0, 4)));
        EXPECT_TRUE(std::equal(blue, blue + 3, result.At(0, 5)));
    }

    // A single black pixel sees nothing inside the image and keeps its own values.
    Image single = Blank(1, 1, 3, 5);
    EXPECT_EQ(Spread(single, 256, true), single);
}

// Rows outside the range are neither read into the result nor written, so stripes can run
// at once; rows above and below still serve as sources.
TEST(SpreadEngine, WritesOnlyItsRows)
{
    const Image page = RandomPage(40, 100, 3, 11, 4);
    Image in = page;
    Image out = Blank(40, 100, 3, 0xA5);
    SpreadRows(SpreadJob{ViewOf(in), ViewOf(out), SpreadSettings{}}, 30, 77, nullptr);

    const Image whole = SpreadOracle(page, 256, false, false);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const uint8_t* got = out.At(x, y);
            if (y < 30 || y >= 77 || !IsBlack(page, x, y, false)) {
                EXPECT_EQ(got[0], 0xA5) << x << "," << y;
                EXPECT_EQ(got[2], 0xA5) << x << "," << y;
            } else {
                EXPECT_TRUE(std::equal(got, got + 3, whole.At(x, y))) << x << "," << y;
            }
        }
}

// The carried radius only skips offsets that cannot hold a source: across seeds, sizes,
// modes and depths the engine agrees with the plain per-pixel rule.
TEST(SpreadEngine, CarriedRadiusAgreesWithThePlainRule)
{
    struct Case {
        int32_t width, height, planes;
        bool isCmyk;
        uint16_t maxDepth;
        bool paintsWhite;
        int32_t blobRadius;
    };
    const Case cases[] = {
        {60, 50, 3, false, 256, false, 6},  {61, 97, 3, false, 3, true, 14},
        {90, 43, 4, true, 256, true, 8},    {45, 130, 4, true, 12, false, 16},
        {120, 85, 4, false, 256, true, 10}, {50, 50, 3, false, 0, true, 20},
    };
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " seed " +
                         std::to_string(seed));
            const Image page = RandomPage(c.width, c.height, c.planes, seed, c.blobRadius);
            EXPECT_TRUE(Spread(page, c.maxDepth, c.paintsWhite, c.isCmyk) ==
                        SpreadOracle(page, c.maxDepth, c.paintsWhite, c.isCmyk));
        }
}

// Both passes against the plain walk through the search's calls (the offset walk goes
// through its own flat copy of the table): the same bytes everywhere, also where searches
// end on eight offsets outside (thin images), on the ring limit, or grow the table past
// ten rings.
TEST(SpreadEngine, MatchesThePlainWalkOfTheSearch)
{
    struct Case {
        int32_t width, height, planes;
        bool isCmyk;
        uint16_t maxDepth;
        bool paintsWhite;
        int32_t blobRadius;
    };
    const Case cases[] = {
        {1, 90, 3, false, 256, true, 6},  {2, 130, 3, false, 256, false, 9},
        {3, 60, 4, true, 30, true, 12},   {90, 1, 3, false, 256, true, 6},
        {120, 4, 3, false, 5, false, 8},  {7, 7, 3, false, 256, true, 3},
        {70, 90, 3, false, 40, true, 30}, {64, 200, 4, true, 14, false, 25},
        {40, 40, 3, false, 0, true, 18},
    };
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " depth " +
                         std::to_string(c.maxDepth) + " seed " + std::to_string(seed));
            const Image page = RandomPage(c.width, c.height, c.planes, seed, c.blobRadius);
            const Image expected = SpreadReference(page, c.maxDepth, c.paintsWhite, c.isCmyk);
            EXPECT_TRUE(Spread(page, c.maxDepth, c.paintsWhite, c.isCmyk) == expected);
            EXPECT_TRUE(Spread(page, c.maxDepth, c.paintsWhite, c.isCmyk, 0, -1, &WalkRows) ==
                        expected);
        }

    // One walk table across several row ranges: a table grown by earlier rows serves the later ones unchanged. The walk grows it
    // through the search itself: same rings, same order. The fast pass paints the same.
    const Image page = RandomPage(50, 170, 3, 9, 28);
    Image in = page, walked = page, fast = page;
    CPixelDistance walkSearch, referenceSearch;
    Image expected = page;
    SpreadSettings settings;
    settings.paintsRemainderWhite = true;
    settings.maxDepth = 60;
    for (const auto& range : {std::make_pair(0, 50), std::make_pair(50, 51), std::make_pair(51, 170)}) {
        WalkRows(SpreadJob{ViewOf(in), ViewOf(walked), settings}, walkSearch, range.first,
                 range.second, nullptr);
        SpreadRows(SpreadJob{ViewOf(in), ViewOf(fast), settings}, range.first, range.second,
                   nullptr);
        const Image part = SpreadReference(page, 60, true, false, range.first, range.second,
                                           &referenceSearch);
        for (int32_t y = range.first; y < range.second; ++y)
            std::copy(part.At(0, y), part.At(0, y) + 50 * 3, expected.At(0, y));
    }
    EXPECT_TRUE(walked == expected);
    EXPECT_TRUE(fast == expected);
    ASSERT_EQ(walkSearch.EntryCount(), referenceSearch.EntryCount());
    EXPECT_GT(walkSearch.ringCount, 10);
    for (size_t i = 0; i < walkSearch.EntryCount(); ++i) {
        const OffsetEntry& a = walkSearch.EntryAt(i);
        const OffsetEntry& b = referenceSearch.EntryAt(i);
        ASSERT_TRUE(a.key == b.key && a.dx == b.dx && a.dy == b.dy) << "entry " << i;
    }
}

// Planar buffers and padded rows address pixels through their own steps.
TEST(SpreadEngine, FollowsTheViewSteps)
{
    const Image page = RandomPage(33, 47, 3, 5, 5);
    const Image expected = Spread(page, 256, true);

    // Planar: plane k of pixel (x, y) at k * W * H + y * W + x; output rows padded.
    const int32_t w = page.width, h = page.height;
    std::vector<uint8_t> planar(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                planar[size_t(k) * w * h + size_t(y) * w + x] = page.At(x, y)[k];
    const int32_t padding = 5;
    std::vector<uint8_t> padded(size_t(w * 3 + padding) * h, 0xEE);
    for (int32_t y = 0; y < h; ++y)
        std::copy(page.At(0, y), page.At(0, y) + w * 3, &padded[size_t(y) * (w * 3 + padding)]);

    PixelView in{planar.data(), w, 1, w * h, w, h, 3};
    PixelView out{padded.data(), w * 3 + padding, 3, 1, w, h, 3};
    SpreadSettings settings;
    settings.paintsRemainderWhite = true;
    SpreadRows(SpreadJob{in, out, settings}, 0, h, nullptr);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = &padded[size_t(y) * (w * 3 + padding)];
        EXPECT_TRUE(std::equal(row, row + w * 3, expected.At(0, y))) << "row " << y;
        EXPECT_EQ(row[w * 3], 0xEE) << "padding of row " << y;
    }
}

} // namespace
