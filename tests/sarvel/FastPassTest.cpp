// The fast spreading pass against the offset walk it replaces: the order of equal
// distances without the table, the distance field against brute force, and both passes
// byte for byte on pages where searches find their source, run beyond the depth, or end
// on eight offsets outside (thin pages, depths beyond half the page), on their stripes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SarvelPages.h"
#include "sarvel/DistanceTransform.h"
#include "sarvel/KeyGroups.h"
#include "sarvel/OffsetWalk.h"
#include "sarvel/SarvelThreads.h"
#include "sarvel/SpreadEngine.h"

using sarveloracle::Page;
using namespace sarvelpages;

namespace {

using Offsets = std::vector<std::pair<int32_t, int32_t>>;

// Every key up to ring 70, listed by the search's own table and by the key index: whole,
// partly (so larger keys are found ring by ring) and not at all, which must not matter.
// The caller names the last group, so every group must be listed. Keys 25 and 100 are
// where the table breaks its larger-ring-first rule.
TEST(KeyGroups, ListEqualDistancesInTableOrder)
{
    constexpr uint16_t kRings = 70;
    CPixelDistance search;
    search.maxRings = kRings;
    search.minDy = search.minDx = -1000;
    search.maxDy = search.maxDx = 1000;
    std::vector<Offsets> tableOrder(size_t(kRings) * kRings + 1);
    int32_t dx = 0, dy = 0;
    for (bool ok = search.StartSearch(0, dx, dy); ok; ok = search.NextOffset(dx, dy))
        tableOrder[size_t(dx * dx + dy * dy)].emplace_back(dx, dy);
    ASSERT_TRUE(search.exhausted);

    for (const uint32_t indexed : {0u, 30u, 99u, 100u, 2000u, uint32_t(kRings) * kRings}) {
        const KeyGroups groups(indexed);
        for (uint32_t key = 1; key < tableOrder.size(); ++key) {
            if (tableOrder[key].empty())
                continue;
            const std::pair<int32_t, int32_t> last = tableOrder[key].back();
            const int32_t a = std::max(std::abs(last.first), std::abs(last.second));
            const int32_t i = std::min(std::abs(last.first), std::abs(last.second));
            Offsets listed;
            groups.ForEachGroup(key, a, i, [&](int32_t ring, int32_t inner) {
                OffsetEntry entries[8];
                const int count = WriteGroup(ring, inner, entries);
                for (int k = 0; k < count; ++k)
                    listed.emplace_back(entries[k].dx, entries[k].dy);
                return false;
            });
            ASSERT_EQ(listed, tableOrder[key]) << "key " << key << ", " << indexed << " indexed";
        }
    }
}

// Where all nearest sources lie in one column, the pass needs only which of the two
// offsets in that column comes first: the one below in a column right of the centre or
// through it, the one above in a column left of it.
TEST(KeyGroups, BelowComesFirstRightOfTheCentre)
{
    for (int32_t a = 1; a <= 40; ++a)
        for (int32_t i = 0; i <= a; ++i) {
            OffsetEntry entries[8];
            const int count = WriteGroup(a, i, entries);
            for (int k = 0; k < count; ++k)
                for (int j = k + 1; j < count; ++j)
                    if (entries[j].dx == entries[k].dx) {
                        SCOPED_TRACE("G(" + std::to_string(a) + ", " + std::to_string(i) + ")");
                        EXPECT_EQ(entries[k].dy > 0, entries[k].dx >= 0);
                        EXPECT_EQ(entries[j].dy, -entries[k].dy);
                    }
        }
}

// Squared distance to the nearest source by looking at every pixel, and whether sources
// that near lie in more than one column.
struct Nearest {
    uint32_t key = UINT32_MAX;
    bool isInManyColumns = false;
};

Nearest NearestByLooking(const Page& page, int32_t x, int32_t y)
{
    Nearest nearest;
    int32_t column = -1;
    for (int32_t v = 0; v < page.height; ++v)
        for (int32_t u = 0; u < page.width; ++u) {
            if (sarveloracle::IsBlack(page, u, v))
                continue;
            const uint32_t key = uint32_t((u - x) * (u - x) + (v - y) * (v - y));
            if (key < nearest.key) {
                nearest.key = key;
                nearest.isInManyColumns = false;
                column = u;
            } else if (key == nearest.key && u != column) {
                nearest.isInManyColumns = true;
            }
        }
    return nearest;
}

std::string At(int32_t x, int32_t y)
{
    return "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The field of `input` measured in `shares` column shares against looking at every pixel.
void ExpectExactField(const Page& input, uint32_t reach, int32_t shares)
{
    Page page = input;
    DistanceField field(page.width, page.height, reach);
    for (int32_t i = 0; i < shares; ++i) {
        int32_t first = 0, end = 0;
        StripeRows(page.width, shares, i, first, end);
        ASSERT_TRUE(field.MeasureColumns(ViewOf(page), page.isCmyk, first, end, nullptr));
    }
    auto isSource = [&](int32_t x, int32_t y) {
        return y >= 0 && y < page.height && !sarveloracle::IsBlack(page, x, y);
    };
    RowScratch scratch;
    std::vector<int32_t> sites(size_t(page.width));
    for (int32_t y = 0; y < page.height; ++y) {
        field.RowSites(y, sites.data(), scratch);
        for (int32_t x = 0; x < page.width; ++x) {
            // Each height tells on which sides a source lies that far.
            const uint16_t entry = field.HeightRow(y)[x];
            const int32_t up = entry & kHeightBits;
            if (up != kNoSourceInReach) {
                ASSERT_EQ((entry & kSourceAbove) != 0, isSource(x, y - up)) << At(x, y);
                ASSERT_EQ((entry & kSourceBelow) != 0, isSource(x, y + up)) << At(x, y);
            }
            const int32_t site = sites[size_t(x)];
            ASSERT_EQ(field.IsSource(x, y), site == kSourcePixel) << At(x, y);
            if (isSource(x, y)) {
                ASSERT_EQ(site, kSourcePixel) << At(x, y);
                continue;
            }
            const Nearest nearest = NearestByLooking(page, x, y);
            if (nearest.key == UINT32_MAX || nearest.key > reach * reach) {
                ASSERT_EQ(site, kBeyondReach) << At(x, y);
                continue;
            }
            ASSERT_GE(site, 0) << At(x, y);
            ASSERT_EQ(field.KeyOf(x, y, site), nearest.key) << At(x, y);
            if (nearest.isInManyColumns) {
                ASSERT_TRUE(IsTied(site)) << At(x, y);
            }
        }
    }
}

// Short and long black runs, runs on the edges, columns without a source, reaches that
// cut columns short; measured in one piece or in column shares as workers do. A pixel
// whose nearest sources lie in several columns must be told so.
TEST(DistanceField, GivesExactSquaredDistancesWithinReach)
{
    struct Case {
        const char* name;
        Page page;
    };
    const Case cases[] = {
        {"noise", Noise(37, 29, 3, false, 3, 80)},
        {"blobs", Blobs(70, 45, 3, false, 4)},
        {"mostly black", MostlyBlack(61, 53, 3, false, 5, 4)},
        {"cmyk", MostlyBlack(33, 40, 4, true, 6, 3)},
        {"corner source", CornerSource(48, 7)},
        {"all black", MostlyBlack(20, 9, 3, false, 8, 0)},
        {"one column", MostlyBlack(1, 50, 3, false, 9, 2)},
        {"one row", MostlyBlack(70, 1, 3, false, 10, 2)},
    };
    for (const Case& c : cases)
        for (const uint32_t reach : {1u, 10u, 23u, 65535u})
            for (const int32_t shares : {1, 3}) {
                SCOPED_TRACE(std::string(c.name) + ", reach " + std::to_string(reach) + ", " +
                             std::to_string(shares) + " shares");
                ExpectExactField(c.page, reach, shares);
            }
}

struct Variant {
    uint16_t maxDepth;
    char remainder;
    int32_t workers;
};

// Both passes over the stripes of `workers` workers, each stripe with a fresh search, the
// fast one on one field measured in column shares. The output starts as scribble, which
// pixels neither pass paints must keep.
void ExpectSameAsTheWalk(const Page& page, const Variant& v, uint32_t seed,
                         uint16_t heightCap = kHeightCap)
{
    Page in = page;
    const Page before = Scribble(page, seed);
    Page walked = before, fast = before;
    SpreadSettings settings;
    settings.isCmyk = page.isCmyk;
    settings.paintsRemainderWhite = v.remainder == 'W';
    settings.maxDepth = v.maxDepth;
    DistanceField field(page.width, page.height, SearchReach(settings), heightCap);
    for (int32_t i = 0; i < v.workers; ++i) {
        int32_t first = 0, end = 0;
        StripeRows(page.width, v.workers, i, first, end);
        field.MeasureColumns(ViewOf(in), page.isCmyk, first, end, nullptr);
    }
    for (int32_t i = 0; i < v.workers; ++i) {
        int32_t startRow = 0, endRow = 0;
        StripeRows(page.height, v.workers, i, startRow, endRow);
        CPixelDistance walkSearch;
        WalkRows(SpreadJob{ViewOf(in), ViewOf(walked), settings}, walkSearch, startRow, endRow,
                 nullptr);
        SpreadRows(SpreadJob{ViewOf(in), ViewOf(fast), settings}, field, startRow, endRow,
                   nullptr);
    }
    EXPECT_TRUE(SamePixels(walked, fast));
}

std::string Describe(const std::string& name, const Page& page, const Variant& v)
{
    std::ostringstream s;
    s << name << " (" << page.width << "x" << page.height << "x" << page.planes
      << (page.isCmyk ? " cmyk" : "") << "), depth " << v.maxDepth << ", remainder "
      << v.remainder << ", " << v.workers << " worker(s)";
    return s.str();
}

constexpr uint16_t kDepths[] = {0, 1, 10, 11, 256, 300, 65535};

TEST(FastPass, PaintsWhatTheWalkPaints)
{
    struct Case {
        const char* name;
        Page page;
    };
    const Case cases[] = {
        {"mostly black", MostlyBlack(64, 97, 3, false, 11, 6)},
        {"all black", MostlyBlack(43, 50, 3, false, 13, 0)},
        // Reach 11 is one more than the room of the middle pixels: their searches run
        // to the first offsets where eight in a row outside can end them.
        {"all black, small", MostlyBlack(13, 11, 3, false, 11, 0)},
        {"one far source", CornerSource(90, 22)},
        {"flats", Flats(83, 131, 3, false, 1, 3, 20)},
        {"blobs", Blobs(120, 100, 3, false, 9)},
        {"noise", Noise(70, 95, 3, false, 6, 85)},
        {"mostly black cmyk", MostlyBlack(50, 61, 4, true, 15, 4)},
        {"flats cmyk", Flats(64, 90, 4, true, 3, 5, 12)},
        {"noise five planes", Noise(40, 50, 5, false, 8, 90)},
        {"one column", MostlyBlack(1, 140, 3, false, 14, 5)},
        {"one row", MostlyBlack(150, 1, 3, false, 16, 4)},
        {"two rows", MostlyBlack(120, 2, 4, true, 17, 3)},
        {"one pixel", MostlyBlack(1, 1, 3, false, 20, 0)},
    };
    uint32_t seed = 0;
    for (const Case& c : cases)
        for (const uint16_t depth : kDepths)
            for (const char remainder : {'W', 'B'})
                for (const int32_t workers : {1, 2, 3}) {
                    const Variant v{depth, remainder, workers};
                    SCOPED_TRACE(Describe(c.name, c.page, v));
                    ExpectSameAsTheWalk(c.page, v, ++seed);
                }
}

// Every width and every height from 1 to 30, next to depths that reach past the page:
// searches end on eight offsets outside in runs of such pixels. Only on short pages can
// the radius carried along a row exceed the room above and below, which makes a search
// start beyond where the page's edges take effect.
TEST(FastPass, PaintsWhatTheWalkPaintsOnThinPages)
{
    uint32_t seed = 100;
    for (int32_t side = 1; side <= 30; ++side)
        for (const bool isTall : {true, false}) {
            const bool isCmyk = side % 4 == 0;
            const int32_t length = 45 + side;
            const Page page = MostlyBlack(isTall ? side : length, isTall ? length : side,
                                          isCmyk ? 4 : 3, isCmyk, uint32_t(side), 1 + side / 6);
            for (const uint16_t depth : kDepths)
                for (const char remainder : {'W', 'B'})
                    for (const int32_t workers : {1, 2, 3}) {
                        const Variant v{depth, remainder, workers};
                        SCOPED_TRACE(Describe(isTall ? "narrow" : "short", page, v));
                        ExpectSameAsTheWalk(page, v, ++seed);
                    }
        }
}

// Heights stop at a cap (16382 rows); on pages taller than that, at depths beyond it, a
// pixel found farther than the cap may still have a source within reach. Such pixels are
// searched offset by offset. A low cap shows them on small pages.
TEST(FastPass, PaintsWhatTheWalkPaintsWhereHeightsStopShort)
{
    struct Case {
        const char* name;
        Page page;
    };
    const Case cases[] = {
        {"mostly black", MostlyBlack(40, 57, 3, false, 31, 5)},
        {"one far source", CornerSource(30, 32)},
        {"blobs", Blobs(60, 45, 4, true, 33)},
        {"short", MostlyBlack(70, 9, 3, false, 34, 2)},
    };
    uint32_t seed = 500;
    for (const Case& c : cases)
        for (const uint16_t cap : {uint16_t(0), uint16_t(3), uint16_t(12)})
            for (const uint16_t depth : {uint16_t(10), uint16_t(30), uint16_t(65535)})
                for (const int32_t workers : {1, 3}) {
                    const Variant v{depth, 'W', workers};
                    SCOPED_TRACE(Describe(c.name, c.page, v) + ", heights up to " +
                                 std::to_string(cap));
                    ExpectSameAsTheWalk(c.page, v, ++seed, cap);
                }
}

// The key below which the fast pass steps over offsets without looking: no eight offsets
// in a row of the search's own table lie outside the image up to it, for every room to the
// four edges up to 12 and for scattered larger rooms.
TEST(FastPass, NoRunOutsideBelowTheRunFreeKey)
{
    constexpr uint16_t kRings = 64;
    CPixelDistance search;
    search.maxRings = kRings;
    std::vector<OffsetEntry> table;
    while (search.ringCount < kRings)
        search.AddRing();
    for (std::size_t i = 0; i < search.EntryCount(); ++i)
        if (search.EntryAt(i).key <= uint32_t(kRings) * kRings)
            table.push_back(search.EntryAt(i));

    auto check = [&](uint32_t left, uint32_t right, uint32_t up, uint32_t down) {
        const uint64_t runFree = RunFreeKey(left, right, up, down);
        int outside = 0;
        for (const OffsetEntry& e : table) {
            if (e.key > runFree)
                return;
            const bool isInside = -int32_t(left) <= e.dx && e.dx <= int32_t(right) &&
                                  -int32_t(up) <= e.dy && e.dy <= int32_t(down);
            outside = isInside ? 0 : outside + 1;
            ASSERT_LT(outside, kRejectLimit)
                << "room " << left << ", " << right << ", " << up << ", " << down
                << ": eight outside at key " << e.key << ", run-free key " << runFree;
        }
    };
    for (uint32_t l = 0; l <= 12; ++l)
        for (uint32_t r = 0; r <= 12; ++r)
            for (uint32_t u = 0; u <= 12; ++u)
                for (uint32_t d = 0; d <= 12; ++d)
                    check(l, r, u, d);
    uint32_t state = 7;
    auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int k = 0; k < 3000; ++k)
        check(next() % 60, next() % 60, next() % 60, next() % 60);
}

// The worst pages for the walk: black but for a few colour pixels in a corner, on an edge
// or in the middle, so that most searches run far and many leave the page; at the depths
// around the page's size and the deepest, on every stripe split.
TEST(FastPass, PaintsWhatTheWalkPaintsOnBlackPages)
{
    struct Case {
        const char* name;
        int32_t width, height;
        std::vector<std::pair<int32_t, int32_t>> sources;
    };
    const Case cases[] = {
        {"corner", 41, 41, {{0, 0}, {1, 0}, {0, 1}, {2, 2}}},
        {"far corner", 36, 47, {{35, 46}, {33, 45}}},
        {"edge", 45, 38, {{0, 19}, {0, 20}}},
        {"bottom edge", 33, 50, {{16, 49}}},
        {"middle", 43, 43, {{21, 21}, {22, 21}}},
    };
    uint32_t seed = 900;
    for (const Case& c : cases) {
        Page page = MostlyBlack(c.width, c.height, 3, false, ++seed, 0);
        for (const auto& [x, y] : c.sources) {
            uint8_t* p = page.At(x, y);
            p[0] = uint8_t(60 + 40 * x % 190);
            p[1] = uint8_t(200 - 3 * y % 150);
            p[2] = 120;
        }
        for (const uint16_t depth : {uint16_t(10), uint16_t(256), uint16_t(300), uint16_t(65535)})
            for (const int32_t workers : {1, 2, 3, 4, 8})
                for (const char remainder : {'W', 'B'}) {
                    const Variant v{depth, remainder, workers};
                    SCOPED_TRACE(Describe(c.name, page, v));
                    ExpectSameAsTheWalk(page, v, ++seed);
                }
    }
}

} // namespace
