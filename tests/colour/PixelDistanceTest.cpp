// CPixelDistance: search order, bounds, ring limit, and the flat table against a
// literal multimap model of the same hinted insertions.
#include "colour/PixelDistance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Offset = std::pair<int32_t, int32_t>; // (dx, dy)
using Offsets = std::vector<Offset>;

uint32_t KeyOf(const Offset& o)
{
    return uint32_t(o.first * o.first + o.second * o.second);
}

void SetBounds(CPixelDistance& search, int32_t minDy, int32_t minDx, int32_t maxDy, int32_t maxDx)
{
    search.minDy = minDy;
    search.minDx = minDx;
    search.maxDy = maxDy;
    search.maxDx = maxDx;
}

void SetWideBounds(CPixelDistance& search)
{
    SetBounds(search, -10000, -10000, 10000, 10000);
}

// Every candidate of one search, until the first false result.
struct Walk {
    Offsets found;
    Offset lastOut;
    bool exhausted;
};

Walk WalkSearch(CPixelDistance& search, uint32_t startRadius, size_t limit = SIZE_MAX)
{
    Walk walk;
    int32_t dx = 99999, dy = 99999;
    bool ok = search.StartSearch(startRadius, dx, dy);
    while (ok && walk.found.size() < limit) {
        walk.found.emplace_back(dx, dy);
        ok = search.NextOffset(dx, dy);
    }
    walk.lastOut = Offset(dx, dy);
    walk.exhausted = search.exhausted;
    return walk;
}

// The candidates of key `key` within a walk, in walk order.
Offsets AtKey(const Offsets& walk, uint32_t key)
{
    Offsets out;
    for (const Offset& o : walk)
        if (KeyOf(o) == key)
            out.push_back(o);
    return out;
}

// ---------------------------------------------------------------------------------
// The reference: the table as an ordered multimap filled by hinted insertion, with
// the search written as plainly as possible. The flat table must match it entry for
// entry and call for call.
class MultimapModel {
public:
    int32_t minDy = 0, minDx = 0, maxDy = 0, maxDx = 0;
    uint16_t ringCount = 0;
    uint16_t maxRings = 256;
    uint32_t completeKey = 0;
    bool exhausted = false;

    // How the first insertion of each AddRing was placed, to prove every case ran.
    int hintAtEnd = 0, hintRightBefore = 0, hintTooFarRight = 0, hintTooFarLeft = 0;

    MultimapModel()
    {
        cursor = table.end();
        for (int i = 0; i < 10; ++i)
            AddRing();
    }

    void AddRing()
    {
        const int32_t a = ++ringCount;
        completeKey = uint32_t(a * a);
        CountHintCase(uint32_t(a * a));
        auto hint = cursor;
        for (int32_t i = 0; i <= a; ++i) {
            const Offsets group = Group(a, i);
            for (auto it = group.rbegin(); it != group.rend(); ++it)
                hint = table.emplace_hint(
                    hint, KeyOf(*it), OffsetEntry{KeyOf(*it), int16_t(it->first), int16_t(it->second)});
        }
    }

    bool StartSearch(uint32_t startRadius, int32_t& dx, int32_t& dy)
    {
        if (startRadius > completeKey)
            return false;
        const uint64_t key = uint64_t(startRadius) * startRadius;
        cursor = key <= UINT32_MAX ? table.find(uint32_t(key)) : table.end();
        if (cursor == table.end())
            cursor = table.begin();
        return NextOffset(dx, dy);
    }

    bool NextOffset(int32_t& dx, int32_t& dy)
    {
        exhausted = false;
        for (int rejected = 0;;) {
            if (cursor == table.end() || cursor->first > completeKey) {
                if (ringCount >= maxRings) {
                    exhausted = true;
                    return false;
                }
                const uint32_t c = completeKey;
                AddRing();
                cursor = table.upper_bound(c);
            }
            dx = cursor->second.dx;
            dy = cursor->second.dy;
            ++cursor;
            if (minDy <= dy && dy <= maxDy && minDx <= dx && dx <= maxDx)
                return true;
            if (++rejected == 8)
                return false;
        }
    }

    std::vector<OffsetEntry> Table() const
    {
        std::vector<OffsetEntry> out;
        for (const auto& kv : table)
            out.push_back(kv.second);
        return out;
    }

    // The entry the cursor is on (its key), or 0 at the end.
    uint32_t CursorKey() const { return cursor == table.end() ? 0 : cursor->first; }

private:
    // Group G(a, i) in search order, written out case by case.
    static Offsets Group(int32_t a, int32_t i)
    {
        if (i == 0)
            return {{0, a}, {a, 0}, {0, -a}, {-a, 0}};
        if (i == a)
            return {{a, a}, {a, -a}, {-a, -a}, {-a, a}};
        return {{i, a}, {a, i}, {a, -i}, {i, -a}, {-i, -a}, {-a, -i}, {-a, i}, {-i, a}};
    }

    void CountHintCase(uint32_t axisKey)
    {
        if (cursor == table.end()) {
            ++hintAtEnd;
            return;
        }
        if (axisKey > cursor->first) {
            ++hintTooFarLeft;
            return;
        }
        auto before = cursor;
        if (cursor == table.begin() || (--before)->first <= axisKey)
            ++hintRightBefore;
        else
            ++hintTooFarRight;
    }

    std::multimap<uint32_t, OffsetEntry> table;
    std::multimap<uint32_t, OffsetEntry>::iterator cursor;
};

::testing::AssertionResult SameTable(const CPixelDistance& flat, const MultimapModel& model)
{
    const std::vector<OffsetEntry> expected = model.Table();
    if (flat.EntryCount() != expected.size())
        return ::testing::AssertionFailure()
               << "table has " << flat.EntryCount() << " entries, model " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        const OffsetEntry& e = flat.EntryAt(i);
        if (e.key != expected[i].key || e.dx != expected[i].dx || e.dy != expected[i].dy)
            return ::testing::AssertionFailure()
                   << "entry " << i << " is (" << e.dx << ", " << e.dy << ") key " << e.key
                   << ", model has (" << expected[i].dx << ", " << expected[i].dy << ") key "
                   << expected[i].key;
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------

TEST(PixelDistance, ConstructionBuildsTenRings)
{
    CPixelDistance search;
    EXPECT_EQ(search.ringCount, 10);
    EXPECT_EQ(search.completeKey, 100u);
    EXPECT_EQ(search.maxRings, 256);
    EXPECT_FALSE(search.exhausted);
    EXPECT_EQ(search.EntryCount(), 440u);
}

TEST(PixelDistance, FirstCandidatesSpiralOutFromBelow)
{
    CPixelDistance search;
    SetWideBounds(search);
    const Offsets expected = {
        {0, 1},  {1, 0},   {0, -1},  {-1, 0},  {1, 1},  {1, -1},  {-1, -1}, {-1, 1}, {0, 2},
        {2, 0},  {0, -2},  {-2, 0},  {1, 2},   {2, 1},  {2, -1},  {1, -2},  {-1, -2}, {-2, -1},
        {-2, 1}, {-1, 2},  {2, 2},   {2, -2},  {-2, -2}, {-2, 2}, {0, 3}};
    EXPECT_EQ(WalkSearch(search, 0, expected.size()).found, expected);
}

// Equal distances: a larger ring's group comes first, except where construction put
// the axis groups of rings 5 and 10 after the group already present.
TEST(PixelDistance, EqualDistanceGroupsComeInTableOrder)
{
    CPixelDistance search;
    SetWideBounds(search);
    const Offsets walk = WalkSearch(search, 0, 700).found; // grows to ring 13
    ASSERT_GE(search.ringCount, 13);

    struct Case {
        uint32_t key;
        uint32_t radius; // a start radius landing on the first of them, or 0
        Offsets expected;
    };
    const Case cases[] = {
        {25, 5, {{3, 4}, {4, 3}, {4, -3}, {3, -4}, {-3, -4}, {-4, -3}, {-4, 3}, {-3, 4}, // G(4,3)
              {0, 5}, {5, 0}, {0, -5}, {-5, 0}}},                                   // G(5,0)
        {50, 0, {{1, 7}, {7, 1}, {7, -1}, {1, -7}, {-1, -7}, {-7, -1}, {-7, 1}, {-1, 7}, // G(7,1)
              {5, 5}, {5, -5}, {-5, -5}, {-5, 5}}},                                 // G(5,5)
        {65, 0, {{1, 8}, {8, 1}, {8, -1}, {1, -8}, {-1, -8}, {-8, -1}, {-8, 1}, {-1, 8}, // G(8,1)
              {4, 7}, {7, 4}, {7, -4}, {4, -7}, {-4, -7}, {-7, -4}, {-7, 4}, {-4, 7}}}, // G(7,4)
        {100, 10, {{6, 8}, {8, 6}, {8, -6}, {6, -8}, {-6, -8}, {-8, -6}, {-8, 6}, {-6, 8}, // G(8,6)
               {0, 10}, {10, 0}, {0, -10}, {-10, 0}}},                              // G(10,0)
        {169, 13, {{0, 13}, {13, 0}, {0, -13}, {-13, 0},                                  // G(13,0)
               {5, 12}, {12, 5}, {12, -5}, {5, -12}, {-5, -12}, {-12, -5}, {-12, 5}, {-5, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        EXPECT_EQ(AtKey(walk, c.key), c.expected);
        if (c.radius != 0) {
            int32_t dx = 0, dy = 0;
            ASSERT_TRUE(search.StartSearch(c.radius, dx, dy));
            EXPECT_EQ(Offset(dx, dy), c.expected.front());
        }
    }
}

TEST(PixelDistance, WalkYieldsEveryOffsetOnceInDistanceOrder)
{
    CPixelDistance search;
    SetWideBounds(search);
    search.maxRings = 20;
    const Walk walk = WalkSearch(search, 0);
    EXPECT_TRUE(walk.exhausted);
    EXPECT_EQ(search.ringCount, 20);

    // Exactly the offsets within distance 20, no centre, no repeats.
    std::map<Offset, int> seen;
    for (const Offset& o : walk.found)
        ++seen[o];
    size_t inDisc = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx)
            if ((dx || dy) && dx * dx + dy * dy <= 400) {
                ++inDisc;
                EXPECT_EQ(seen[Offset(dx, dy)], 1) << "(" << dx << ", " << dy << ")";
            }
    EXPECT_EQ(walk.found.size(), inDisc);
    for (size_t i = 1; i < walk.found.size(); ++i)
        ASSERT_LE(KeyOf(walk.found[i - 1]), KeyOf(walk.found[i])) << "at candidate " << i;
    // Ring 20 was added during the walk, so its axis group leads key 400.
    EXPECT_EQ(AtKey(walk.found, 400).front(), Offset(0, 20));
    EXPECT_EQ(walk.found.back(), Offset(-12, 16));
}

// Bounds and limits: every call of one search until its first false result.
TEST(PixelDistance, SearchEndsOnRejectsOrRingLimit)
{
    struct Case {
        const char* name;
        int32_t minDy, minDx, maxDy, maxDx;
        uint16_t maxRings;
        uint32_t startRadius;
        Offsets expected; // accepted candidates, in order; empty: the first call fails
        Offset lastOut;   // out values after the false result
        bool exhausted;
    };
    const Case cases[] = {
        {"one pixel wide, radius 0", -50, 0, 50, 0, 256, 0,
         {{0, 1}, {0, -1}, {0, 2}, {0, -2}}, {-2, 1}, false},
        {"one pixel wide, radius 1", -50, 0, 50, 0, 256, 1,
         {{0, 1}, {0, -1}, {0, 2}, {0, -2}}, {-2, 1}, false},
        {"one pixel wide, radius 2", -50, 0, 50, 0, 256, 2, {{0, 2}, {0, -2}}, {-2, 1}, false},
        {"one pixel high", 0, -50, 0, 50, 256, 0, {{1, 0}, {-1, 0}, {2, 0}, {-2, 0}}, {-1, 2}, false},
        {"single pixel", 0, 0, 0, 0, 256, 0, {}, {-1, 1}, false},
        {"upper left corner of 3x2", 0, 0, 1, 2, 256, 0,
         {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}, {2, -2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPixelDistance search;
        SetBounds(search, c.minDy, c.minDx, c.maxDy, c.maxDx);
        search.maxRings = c.maxRings;
        const Walk walk = WalkSearch(search, c.startRadius);
        EXPECT_EQ(walk.found, c.expected);
        EXPECT_EQ(walk.lastOut, c.lastOut);
        EXPECT_EQ(walk.exhausted, c.exhausted);
        EXPECT_EQ(search.ringCount, 10) << "a short search must not grow the table";
    }
}

TEST(PixelDistance, RingLimitBelowTenStillReachesDistanceTen)
{
    CPixelDistance search;
    SetWideBounds(search);
    search.maxRings = 5;
    const Walk walk = WalkSearch(search, 0);
    EXPECT_TRUE(walk.exhausted);
    EXPECT_EQ(search.ringCount, 10);
    ASSERT_FALSE(walk.found.empty());
    EXPECT_EQ(walk.found.back(), Offset(-10, 0));
    EXPECT_EQ(KeyOf(walk.found.back()), 100u);
    // The out values keep the last candidate, and asking again fails at once.
    EXPECT_EQ(walk.lastOut, Offset(-10, 0));
    int32_t dx = 7, dy = 7;
    EXPECT_FALSE(search.NextOffset(dx, dy));
    EXPECT_TRUE(search.exhausted);
    EXPECT_EQ(Offset(dx, dy), Offset(7, 7));
    // Raising the limit lets the same search go on past the old end.
    search.maxRings = 11;
    ASSERT_TRUE(search.NextOffset(dx, dy));
    EXPECT_EQ(KeyOf(Offset(dx, dy)), 101u);
    EXPECT_FALSE(search.exhausted);
}

TEST(PixelDistance, StartRadiusPlacesTheSearch)
{
    CPixelDistance search;
    SetWideBounds(search);
    int32_t dx = 0, dy = 0;
    ASSERT_TRUE(search.StartSearch(5, dx, dy));
    EXPECT_EQ(Offset(dx, dy), Offset(3, 4));
    // No offset lies at distance exactly 11 within ten rings: start at the beginning.
    ASSERT_TRUE(search.StartSearch(11, dx, dy));
    EXPECT_EQ(Offset(dx, dy), Offset(0, 1));

    // A radius beyond completeKey changes nothing: the running search goes on.
    ASSERT_TRUE(search.StartSearch(3, dx, dy));
    EXPECT_EQ(Offset(dx, dy), Offset(0, 3));
    dx = dy = 42;
    EXPECT_FALSE(search.StartSearch(101, dx, dy));
    EXPECT_EQ(Offset(dx, dy), Offset(42, 42));
    EXPECT_FALSE(search.exhausted);
    ASSERT_TRUE(search.NextOffset(dx, dy));
    EXPECT_EQ(Offset(dx, dy), Offset(3, 0));
    // The radius itself, not its square, is compared with completeKey.
    ASSERT_TRUE(search.StartSearch(100, dx, dy));
    EXPECT_EQ(Offset(dx, dy), Offset(0, 1));
}

// In an image larger than the ring limit a centre on a corner or an edge never sees
// eight rejects in a row, so only the ring limit ends a search that accepts nothing.
TEST(PixelDistance, CornerAndEdgeSearchesEndOnlyAtRingLimit)
{
    const int size = 60;
    const struct {
        const char* name;
        int x, y;
    } centres[] = {{"top left", 0, 0},         {"top right", size - 1, 0},
                   {"bottom left", 0, size - 1}, {"bottom right", size - 1, size - 1},
                   {"left edge", 0, 30},        {"bottom edge", 30, size - 1}};
    for (const auto& centre : centres) {
        SCOPED_TRACE(centre.name);
        CPixelDistance search;
        search.maxRings = 40;
        SetBounds(search, -centre.y, -centre.x, size - 1 - centre.y, size - 1 - centre.x);
        const Walk walk = WalkSearch(search, 0);
        EXPECT_TRUE(walk.exhausted);
        for (const Offset& o : walk.found) {
            ASSERT_GE(centre.x + o.first, 0);
            ASSERT_LT(centre.x + o.first, size);
            ASSERT_GE(centre.y + o.second, 0);
            ASSERT_LT(centre.y + o.second, size);
        }
    }
}

// Growth started from a cursor already past the new ring's axis key (a start radius
// of 15 on a 12-ring table lands on G(12, 9)): hinted insertion puts the axis group
// G(13, 0) after the equal-key group G(12, 5), like the construction-time cases.
TEST(PixelDistance, GrowthFromFarStartRadiusKeepsHintedOrder)
{
    CPixelDistance search;
    SetWideBounds(search);
    WalkSearch(search, 0, 400); // past distance 11, short of 12
    ASSERT_EQ(search.ringCount, 12);
    int32_t dx = 0, dy = 0;
    ASSERT_TRUE(search.StartSearch(15, dx, dy));
    EXPECT_EQ(search.ringCount, 13);
    EXPECT_EQ(Offset(dx, dy), Offset(1, 12)); // resumes at the first key past 144

    const Offsets expected = {{5, 12}, {12, 5}, {12, -5}, {5, -12}, {-5, -12}, {-12, -5},
                              {-12, 5}, {-5, 12}, {0, 13}, {13, 0}, {0, -13}, {-13, 0}};
    EXPECT_EQ(AtKey(WalkSearch(search, 13, 800).found, 169), expected);
}

// The flat table against the multimap model: the same calls, compared call by call,
// from searches of every shape that grow the table from different cursor positions.
TEST(PixelDistance, MatchesMultimapModel)
{
    CPixelDistance flat;
    MultimapModel model;
    flat.maxRings = model.maxRings = 300;
    std::mt19937 random(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Distances with offsets of equal key in several rings: start radii that land the
    // cursor beyond the next ring's axis key.
    const uint32_t hypotenuses[] = {5, 10, 13, 15, 17, 20, 25, 26, 29, 30, 34, 35, 37, 39, 40,
                                    41, 45, 50, 51, 52, 53, 55, 58, 60, 61, 65, 68, 73, 75, 85,
                                    89, 97, 100, 101, 125, 130, 145, 169, 185, 205, 221, 250,
                                    289, 325, 365, 377, 425};

    for (int search = 0; model.ringCount < 300 && search < 100000; ++search) {
        // Bounds: an image of random size with the centre anywhere, sometimes a thin one.
        const int width = pick(0, 3) == 0 ? 1 : pick(1, 900);
        const int height = pick(0, 3) == 0 ? pick(1, 3) : pick(1, 900);
        const int x = pick(0, width - 1), y = pick(0, height - 1);
        flat.minDy = model.minDy = -y;
        flat.minDx = model.minDx = -x;
        flat.maxDy = model.maxDy = height - 1 - y;
        flat.maxDx = model.maxDx = width - 1 - x;

        uint32_t radius;
        switch (pick(0, 3)) {
        case 0: radius = 0; break;
        case 1: radius = uint32_t(pick(0, model.ringCount + 3)); break;
        case 2: radius = hypotenuses[pick(0, int(std::size(hypotenuses)) - 1)]; break;
        default: radius = uint32_t(pick(0, int(model.completeKey) + 5)); break;
        }

        int32_t fdx = -1, fdy = -1, mdx = -1, mdy = -1;
        bool fok = flat.StartSearch(radius, fdx, fdy);
        bool mok = model.StartSearch(radius, mdx, mdy);
        const int steps = pick(0, 4) == 0 ? pick(500, 20000) : pick(0, 60);
        for (int step = 0;; ++step) {
            ASSERT_EQ(fok, mok) << "radius " << radius << " step " << step;
            ASSERT_EQ(Offset(fdx, fdy), Offset(mdx, mdy)) << "radius " << radius << " step " << step;
            ASSERT_EQ(flat.exhausted, model.exhausted);
            ASSERT_EQ(flat.ringCount, model.ringCount);
            if (!fok || step == steps)
                break;
            fok = flat.NextOffset(fdx, fdy);
            mok = model.NextOffset(mdx, mdy);
        }
    }
    ASSERT_EQ(model.ringCount, 300);
    EXPECT_TRUE(SameTable(flat, model));
    EXPECT_EQ(flat.EntryCount(), 361200u);
    // Every placement of the first insertion of a ring was exercised.
    EXPECT_EQ(model.hintAtEnd, 10);
    EXPECT_GT(model.hintRightBefore, 0);
    EXPECT_GT(model.hintTooFarRight, 0);
    EXPECT_GT(model.hintTooFarLeft, 0);
}

TEST(PixelDistance, AddRingOutsideSearchMatchesModel)
{
    // Rings added directly, with the cursor wherever the last search left it.
    CPixelDistance flat;
    MultimapModel model;
    EXPECT_TRUE(SameTable(flat, model));
    SetWideBounds(flat);
    model.minDy = model.minDx = -10000;
    model.maxDy = model.maxDx = 10000;
    for (uint32_t radius : {0u, 7u, 13u, 10u, 25u}) {
        int32_t a = 0, b = 0, c = 0, d = 0;
        flat.StartSearch(radius, a, b);
        model.StartSearch(radius, c, d);
        flat.AddRing();
        model.AddRing();
        ASSERT_TRUE(SameTable(flat, model)) << "after radius " << radius;
        // The cursor still points at the same entry.
        ASSERT_TRUE(flat.NextOffset(a, b));
        ASSERT_TRUE(model.NextOffset(c, d));
        EXPECT_EQ(Offset(a, b), Offset(c, d));
    }
}

} // namespace
