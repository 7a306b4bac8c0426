// The literal search of the spreading engine for one black pixel: CPixelDistance's offsets
// in table order from a start, until the first source, eight offsets in a row outside the
// image, or the ring limit. The reference pass runs it for every black pixel; the fast pass
// only where eight offsets outside could end a search before its nearest source, and there
// it steps over the offsets that provably neither end the search nor hold a source.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "BlackPixels.h"
#include "KeyGroups.h"
#include "colour/PixelDistance.h"
#include "framework/PixelView.h"

// CPixelDistance's table in the form the pixel loop wants: per entry the offset for the
// bounds test and its distance in input bytes, so each candidate costs a bounds test, one
// address and the black test. Index-aligned with the search's table; rebuilt when it grows.
class WalkTable {
public:
    struct Entry {
        int64_t inBytes; // dy * rowBytes + dx * columnStep of the input
        int32_t dx;
        int32_t dy;
    };

    WalkTable(CPixelDistance& search, const PixelView& input)
        : search_(search), rowBytes_(input.rowBytes), columnStep_(input.columnStep)
    {
        Rebuild();
    }

    // First entry a search of this start radius looks at: the first of key radius
    // squared, or the first of all when no entry has that key.
    std::size_t StartIndex(uint32_t radius) const
    {
        assert(radius <= search_.completeKey);
        return radius < squareIndex_.size() ? squareIndex_[radius] : 0;
    }

    // Entries [0, Limit()) are every offset up to the search's complete key.
    std::size_t Limit() const { return limit_; }
    const Entry* Entries() const { return entries_.data(); }
    static int64_t InBytes(const Entry& entry) { return entry.inBytes; }
    uint16_t RingCount() const { return search_.ringCount; }
    bool MayGrow() const { return search_.ringCount < search_.maxRings; }

    // Adds the next ring by letting the search itself walk into it, so the new entries
    // land exactly where a search's own growth puts them. Entries up to the old limit
    // keep their places. Throws as the search does when the ring cannot be allocated.
    void Grow()
    {
        CPixelDistance& search = search_;
        const uint16_t before = search.ringCount;
        search.minDy = search.minDx = std::numeric_limits<int32_t>::min();
        search.maxDy = search.maxDx = std::numeric_limits<int32_t>::max();
        int32_t dx = 0, dy = 0;
        bool isFound = search.StartSearch(before, dx, dy);
        while (isFound && search.ringCount == before)
            isFound = search.NextOffset(dx, dy);
        Rebuild();
    }

private:
    void Rebuild()
    {
        const CPixelDistance& search = search_;
        const std::size_t count = search.EntryCount();
        entries_.resize(count);
        limit_ = count;
        for (std::size_t i = 0; i < count; ++i) {
            const OffsetEntry& e = search.EntryAt(i);
            entries_[i] = Entry{e.dy * rowBytes_ + e.dx * columnStep_, e.dx, e.dy};
            if (e.key > search.completeKey && limit_ == count)
                limit_ = i;
        }
        // Keys reach 2 * ringCount^2, so larger radii have no entry of their own.
        std::size_t radii = 0;
        while (uint64_t(radii) * radii <= 2ull * search.ringCount * search.ringCount)
            ++radii;
        squareIndex_.assign(radii, 0);
        for (std::size_t r = 1; r < radii; ++r) {
            const std::size_t at = LowerBoundOfKey(uint32_t(r * r));
            if (at < count && search.EntryAt(at).key == uint32_t(r * r))
                squareIndex_[r] = at;
        }
    }

    std::size_t LowerBoundOfKey(uint32_t key) const
    {
        std::size_t lo = 0, hi = search_.EntryCount();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (search_.EntryAt(mid).key < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    CPixelDistance& search_;
    const int64_t rowBytes_;
    const int64_t columnStep_;
    std::vector<Entry> entries_;
    std::size_t limit_ = 0;
    std::vector<std::size_t> squareIndex_; // radius r -> first entry of key r * r
};


// The same order built from the rule that orders equal distances (KeyGroups.h), for the
// fast pass: groups by key, the larger ring first, the axis groups built by construction
// after the others of their key. Growing adds the rings' new keys behind the old ones,
// sorting only those, so deep searches cost about one sort of what they reach instead of
// a merge per ring; it holds 4 bytes an offset.
class OrderedTable {
public:
    struct Entry {
        int16_t dx;
        int16_t dy;
    };

    OrderedTable(uint32_t reach, const PixelView& input)
        : reach_(std::max<uint32_t>(reach, 1)), rowBytes_(input.rowBytes),
          columnStep_(input.columnStep)
    {
        squareIndex_.assign(1, 0);
        GrowTo(CPixelDistance::kBuiltRings);
    }

    // Grows when a radius carried from a search that ran out lies beyond the table.
    std::size_t StartIndex(uint32_t radius)
    {
        GrowTo(radius);
        return radius < squareIndex_.size() ? squareIndex_[radius] : 0;
    }
    std::size_t Limit() const { return entries_.size(); }
    const Entry* Entries() const { return entries_.data(); }
    uint32_t RingCount() const { return rings_; }
    bool MayGrow() const { return rings_ < reach_; }
    // A quarter more rings, or the reach.
    void Grow() { GrowTo(rings_ + std::max<uint32_t>(8, rings_ / 4)); }
    // Rings up to `rings`, or the reach. Entries already there keep their places.
    void GrowTo(uint32_t rings)
    {
        rings = std::min(rings, reach_);
        if (rings > rings_)
            Extend(rings);
    }
    uint64_t ReachKey() const { return uint64_t(reach_) * reach_; }
    int64_t InBytes(const Entry& entry) const
    {
        return entry.dy * rowBytes_ + entry.dx * columnStep_;
    }
    static uint32_t KeyOf(const Entry& entry)
    {
        return uint32_t(entry.dx * entry.dx + entry.dy * entry.dy);
    }
    // First entry of key above `key`; Limit() when the table holds none.
    std::size_t FirstAbove(uint64_t key) const
    {
        return std::size_t(std::upper_bound(entries_.begin(), entries_.end(), key,
                                            [](uint64_t k, const Entry& e) { return k < KeyOf(e); }) -
                           entries_.begin());
    }
    // The axis and diagonal groups, by their first entries in table order.
    const std::vector<std::size_t>& FourGroups() const { return fourGroups_; }

private:
    // Adds the groups of keys above rings_^2 up to rings^2, in order.
    void Extend(uint32_t rings)
    {
        // A group as one sortable number: key, then its place among the key's groups.
        struct Group {
            uint64_t order;
            int32_t a, i;
        };
        const uint64_t lowKey = uint64_t(rings_) * rings_, topKey = uint64_t(rings) * rings;
        std::vector<Group> groups;
        for (uint32_t a = 1; a <= rings; ++a) {
            const uint64_t aa = uint64_t(a) * a;
            // i from the first with a key above lowKey to the last up to topKey, at most a.
            uint32_t i = aa > lowKey ? 0 : SquareRootFloor(lowKey - aa) + 1;
            for (; i <= a && aa + uint64_t(i) * i <= topKey; ++i) {
                const uint64_t key = aa + uint64_t(i) * i;
                const bool isBuiltAxis = i == 0 && a <= CPixelDistance::kBuiltRings;
                const uint64_t place = isBuiltAxis ? 0xFFFF : 0xFFFF - a;
                groups.push_back(Group{key << 17 | place, int32_t(a), int32_t(i)});
            }
        }
        std::sort(groups.begin(), groups.end(),
                  [](const Group& l, const Group& r) { return l.order < r.order; });
        // Room at least doubles, so adding a few rings at a time copies little.
        const std::size_t needed = 4 * std::size_t(rings) * (rings + 1);
        if (entries_.capacity() < needed)
            entries_.reserve(std::max(needed, 2 * entries_.capacity()));
        for (const Group& g : groups) {
            OffsetEntry group[8];
            const int count = WriteGroup(g.a, g.i, group);
            if (count == 4)
                fourGroups_.push_back(entries_.size());
            for (int k = 0; k < count; ++k)
                entries_.push_back(Entry{group[k].dx, group[k].dy});
        }
        for (uint32_t r = rings_ + 1; r <= rings; ++r)
            squareIndex_.push_back(FirstAbove(uint64_t(r) * r - 1));
        rings_ = rings;
    }

    const uint32_t reach_;
    const int64_t rowBytes_;
    const int64_t columnStep_;
    uint32_t rings_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::size_t> squareIndex_; // radius r -> first entry of key r * r
    std::vector<std::size_t> fourGroups_;  // first entry of each axis and diagonal group
};

// A search gives up after this many offsets in a row outside the image, as
// CPixelDistance's own walk does; only thin images get there.
constexpr int kRejectLimit = 8;

// The largest key up to which no eight offsets in a row of the table all lie outside the
// image, for a centre with this much room to the left, right, top and bottom edges. Two
// reasons, whichever reaches further:
//
// Places. Every group has a place k that is inside for all groups up to the key: the k-th
// offset of the eight-offset groups, place q of the axis groups, r of the diagonal ones. A
// run outside then never covers a whole group, and one that spans the end of a group and
// the start of the next is at most 7 - k + q, 3 - q + k, 7 - k + r or 3 - r + k long, all
// below eight when q <= k <= q + 4 and r <= k <= r + 4. A place stays inside up to the
// first group whose offset there leaves the image.
//
// A quarter turn. Eight offsets in a row leave no gap of more than a quarter turn between
// their directions, except where the last three of an axis group (right, up, left) are
// followed by the first five or six of an eight-offset group (below, right of the centre,
// through up and left): those need an axis group past the left and top edges and a first
// offset outside. Up to radius min(R, sqrt(U^2 + D^2)) the quarter turn centred on the
// right lies inside, and the same about the other three directions.
inline uint64_t RunFreeKey(uint32_t left, uint32_t right, uint32_t up, uint32_t down)
{
    auto square = [](uint64_t v) { return v * v; };
    // Offset k of G(a, i), 0 < i < a, is inside while i <= across[k] and a <= along[k].
    const uint32_t across[8] = {right, down, up, right, left, up, down, left};
    const uint32_t along[8] = {down, right, right, up, up, left, left, down};
    const uint32_t axis[4] = {down, right, up, left};
    const uint32_t diagonal[4] = {std::min(right, down), std::min(right, up),
                                  std::min(left, up), std::min(left, down)};
    uint64_t best = 0;
    for (int k = 0; k < 8; ++k) {
        const uint64_t firstOut =
            std::min(square(std::max<uint64_t>(uint64_t(along[k]) + 1, 2)) + 1,
                     square(uint64_t(across[k]) + 1) + square(uint64_t(across[k]) + 2));
        for (int q = std::max(0, k - 4); q <= std::min(3, k); ++q)
            for (int r = std::max(0, k - 4); r <= std::min(3, k); ++r) {
                const uint64_t key =
                    std::min({firstOut, square(uint64_t(axis[q]) + 1),
                              2 * square(uint64_t(diagonal[r]) + 1)}) - 1;
                best = std::max(best, key);
            }
    }
    const uint64_t l2 = square(left), r2 = square(right), u2 = square(up), d2 = square(down);
    const uint64_t quarter = std::max({std::min(d2, l2 + r2), std::min(r2, u2 + d2),
                                       std::min(u2, l2 + r2), std::min(l2, u2 + d2)});
    const uint64_t firstBelowOut =
        std::min(square(std::max<uint64_t>(uint64_t(down) + 1, 2)) + 1,
                 square(uint64_t(right) + 1) + square(uint64_t(right) + 2));
    const uint64_t oddRun = std::max(square(uint64_t(std::max(left, up)) + 1), firstBelowOut);
    return std::max(best, std::min(quarter, oddRun - 1));
}

// The largest key up to which one place of the eight-offset groups stays inside for every
// such group: up to it, eight offsets in a row outside must take in an axis or diagonal
// group (see RunFreeKey), so only the few offsets around those need a look.
inline uint64_t EightGroupRunFreeKey(uint32_t left, uint32_t right, uint32_t up, uint32_t down)
{
    auto square = [](uint64_t v) { return v * v; };
    const uint32_t across[8] = {right, down, up, right, left, up, down, left};
    const uint32_t along[8] = {down, right, right, up, up, left, left, down};
    uint64_t best = 0;
    for (int k = 0; k < 8; ++k)
        best = std::max(best, std::min(square(std::max<uint64_t>(uint64_t(along[k]) + 1, 2)) + 1,
                                       square(uint64_t(across[k]) + 1) +
                                           square(uint64_t(across[k]) + 2)) - 1);
    return best;
}

// Asked now and then during a long search whether to give it up.
class WalkStop {
public:
    virtual bool IsStopRequested() = 0;

protected:
    ~WalkStop() = default;
};

// No source lies nearer than this squared distance: the walk may step over all offsets
// below it. Zero: nothing known.
using BlackBelowKey = uint64_t;

template <class Black, class Table = WalkTable>
class OffsetWalker {
public:
    template <class Search>
    OffsetWalker(const PixelView& input, const PixelView& output, bool paintsWhite,
                 Search& search, Black black)
        : in_(input), table_(search, input), black_(black),
          painter_{input.planes, input.planeStep, output.planeStep}, paintsWhite_(paintsWhite)
    {
    }

    // A search asks `stop` (may be null) now and then; once it answered true the search
    // and every later one give up at once, painting nothing.
    void SetStop(WalkStop* stop) { stop_ = stop; }
    bool IsStopped() const { return isStopped_; }

    // The search as the pass describes it: from the radius one less than the one carried
    // from the previous pixel. Paints the output pixel; answers the radius to carry on.
    uint16_t PaintFromCarried(int32_t x, int32_t y, uint16_t carried, const uint8_t* inPixel,
                              uint8_t* outPixel, BlackBelowKey blackBelow = 0)
    {
        // The previous pixel, one step away, found nothing nearer than the axis offset it
        // reached, so nothing here lies nearer than one less.
        const uint32_t startRadius = carried > 1 ? carried - 1u : carried;
        return Walk(x, y, table_.StartIndex(startRadius), 0, nullptr, startRadius, inPixel,
                    outPixel, blackBelow);
    }

    // The same search for a pixel with no source nearer than room + 1, where room is the
    // smaller of its larger distances to the left or right and to the top or bottom edge,
    // started from any radius up to max(room, 1). Every offset of key below (room + 1)^2
    // then lies in the image's quarter that faces that room, or among at most six others
    // between two that do, so the search reaches that key in one state whatever radius it
    // started from: the trailing offsets outside, the last black candidate before them, and
    // the axis offset of the room carried. That state is taken from the few offsets before
    // the key, and the walk goes on from there.
    uint16_t PaintFromRoom(int32_t x, int32_t y, uint32_t room, const uint8_t* inPixel,
                           uint8_t* outPixel, BlackBelowKey blackBelow = 0)
    {
        const uint32_t ring = room + 1;
        while (table_.RingCount() < ring) {
            assert(table_.MayGrow());
            table_.Grow();
        }
        const std::size_t start = table_.StartIndex(ring);
        const auto* entries = table_.Entries();
        int rejected = 0;
        const uint8_t* lastInside = nullptr;
        for (std::size_t i = start; i-- > 0;) {
            if (IsInside(x, y, entries[i])) {
                lastInside = inPixel + table_.InBytes(entries[i]);
                break;
            }
            ++rejected;
        }
        assert(rejected < kRejectLimit);
        return Walk(x, y, start, rejected, lastInside, std::max(room, 1u), inPixel, outPixel,
                    blackBelow);
    }

private:
    using Entry = typename Table::Entry;

    // Rings up to `rings` a few at a time, asking to stop between; false when stopped.
    bool GrowTableTo(uint32_t rings)
    {
        while (table_.RingCount() < rings && table_.MayGrow()) {
            if (IsStopRequested())
                return false;
            table_.GrowTo(std::min(rings, uint32_t(table_.RingCount()) + kGrowthRings));
        }
        return true;
    }
    static constexpr uint32_t kGrowthRings = 64;

    bool IsStopRequested()
    {
        if (!isStopped_ && stop_ != nullptr && stop_->IsStopRequested())
            isStopped_ = true;
        return isStopped_;
    }

    bool IsInside(int32_t x, int32_t y, const Entry& entry) const
    {
        return uint32_t(x + entry.dx) < uint32_t(in_.width) &&
               uint32_t(y + entry.dy) < uint32_t(in_.height);
    }

    // Where no eight offsets in a row outside can lie wholly in keys up to `lastKey`, how
    // much further that holds below `blackBelow`: up to the eight-offset groups' own limit,
    // looking only at the offsets around each axis and diagonal group beyond `lastKey`,
    // and stopping short of the first such group with eight outside around it. The walk
    // starts at entry `i` with `rejected` offsets outside in a row before it.
    uint64_t Beyond(int32_t x, int32_t y, std::size_t i, int rejected, uint64_t lastKey,
                    BlackBelowKey blackBelow)
    {
        const uint32_t left = uint32_t(x), right = uint32_t(in_.width - 1 - x);
        const uint32_t up = uint32_t(y), down = uint32_t(in_.height - 1 - y);
        // Past every edge each group lies wholly outside: no need to look further.
        const uint64_t farthest = uint64_t(std::max({left, right, up, down})) + 2;
        const uint64_t highest = std::min({EightGroupRunFreeKey(left, right, up, down),
                                           blackBelow - 1, table_.ReachKey(),
                                           farthest * farthest});
        if (highest <= lastKey)
            return lastKey;
        const uint32_t highestRing = SquareRootFloor(highest) + 1;
        // Groups whose surroundings lie wholly up to lastKey hold no such run.
        const std::size_t known = table_.FirstAbove(lastKey);
        const std::size_t from = known > 12 ? known - 12 : 0;
        // Growing keeps the entries already there in their places, and so the groups.
        std::size_t at = std::size_t(std::lower_bound(table_.FourGroups().begin(),
                                                      table_.FourGroups().end(), from) -
                                     table_.FourGroups().begin());
        for (;;) {
            // The table grows only as far as the look goes.
            const std::vector<std::size_t>& fours = table_.FourGroups();
            if (at + 1 >= fours.size() && table_.RingCount() < highestRing && table_.MayGrow()) {
                if (!GrowTableTo(std::min(highestRing, table_.RingCount() + kGrowthRings)))
                    return lastKey;
                continue;
            }
            if (at == fours.size())
                break;
            if ((at & 0xFF) == 0 && IsStopRequested())
                return lastKey;
            const auto g = fours.begin() + std::ptrdiff_t(at++);
            const auto* entries = table_.Entries();
            const std::size_t limit = table_.Limit();
            const uint64_t key = Table::KeyOf(entries[*g]);
            if (key > highest)
                break;
            // A run here may take in the offsets outside just before the start.
            const std::size_t first = *g >= i + 7 ? *g - 7 : i;
            const std::size_t end = std::min(limit, *g + 4 + 7);
            int outside = first == i ? rejected : 0;
            for (std::size_t k = first; k < end; ++k) {
                outside = IsInside(x, y, entries[k]) ? 0 : outside + 1;
                if (outside == kRejectLimit)
                    return std::max(lastKey, uint64_t(Table::KeyOf(entries[first])) - 1);
            }
        }
        return highest;
    }

    // Steps from entry `i`, the first of its key, over the offsets that can neither hold a
    // source (below `blackBelow`) nor end the search on eight outside (RunFreeKey), giving
    // the walk the state it would have reached there: the radius carried, the trailing
    // offsets outside and the last black candidate. Answers false, changing nothing, when
    // there is nothing to step over; true with `isExhausted` when the step reached the end
    // of the reach.
    bool StepOver(int32_t x, int32_t y, std::size_t& i, int& rejected, const uint8_t*& lastInside,
                  uint32_t& carried, const uint8_t* inPixel, BlackBelowKey blackBelow,
                  bool& isExhausted)
    {
        if (blackBelow == 0 || i >= table_.Limit())
            return false;
        const uint32_t left = uint32_t(x), right = uint32_t(in_.width - 1 - x);
        const uint32_t up = uint32_t(y), down = uint32_t(in_.height - 1 - y);
        const uint64_t startKey = Table::KeyOf(table_.Entries()[i]);
        uint64_t lastKey = std::min(RunFreeKey(left, right, up, down), blackBelow - 1);
        lastKey = Beyond(x, y, i, rejected, std::max(lastKey, startKey - 1), blackBelow);
        if (lastKey <= startKey)
            return false;
        // The last axis offset inside on the way sets the radius carried.
        const uint64_t axisRadius =
            std::min<uint64_t>(SquareRootFloor(std::min(lastKey, table_.ReachKey())),
                               std::max(left, right));
        const uint32_t newCarried =
            axisRadius * axisRadius >= startKey ? uint32_t(axisRadius) : carried;
        if (lastKey >= table_.ReachKey()) {
            // Nothing within reach and no end outside: the search runs out.
            if (rejected >= kRejectLimit)
                return false;
            carried = newCarried;
            isExhausted = true;
            return true;
        }
        if (!GrowTableTo(SquareRootFloor(lastKey) + 1))
            return false;
        const auto* entries = table_.Entries();
        const std::size_t end = table_.FirstAbove(lastKey);
        int trailing = 0;
        const uint8_t* inside = nullptr;
        for (std::size_t k = end; k > i && trailing < kRejectLimit;) {
            --k;
            if (IsInside(x, y, entries[k])) {
                inside = inPixel + table_.InBytes(entries[k]);
                break;
            }
            ++trailing;
        }
        const int newRejected = inside != nullptr ? trailing : rejected + trailing;
        if (newRejected >= kRejectLimit)
            return false; // cannot happen below the run-free key; walk instead
        rejected = newRejected;
        if (inside != nullptr)
            lastInside = inside;
        carried = newCarried;
        i = end;
        return true;
    }

    // Takes blocks of kBlockEntries offsets at once while all are known black and no eight
    // outside in a row end among them, up to entry `cap`, so only the end of a search goes
    // one by one: the same state as the single steps, without a branch an offset. False,
    // changing nothing, when not even one block could go.
    bool StepBlocks(int32_t x, int32_t y, const Entry* entries, std::size_t limit,
                    std::size_t cap, std::size_t& i, int& rejected, const uint8_t*& lastInside,
                    uint32_t& carried, const uint8_t* inPixel, BlackBelowKey blackBelow) const
    {
        const std::size_t from = i;
        std::size_t lastIn = 0, lastOnRow = 0;
        bool isOnRowSeen = false;
        int run = rejected;
        while (i < cap && i + kBlockEntries <= limit &&
               uint64_t(Table::KeyOf(entries[i + kBlockEntries - 1])) < blackBelow) {
            uint32_t insideMask = 0, axisMask = 0;
            BlockMasks(x, y, entries + i, insideMask, axisMask);
            // The outside offsets that open the block continue the run before it.
            if (insideMask == 0 || run + __builtin_ctz(insideMask) >= kRejectLimit)
                break;
            const int last = 31 - __builtin_clz(insideMask);
            run = int(kBlockEntries) - 1 - last;
            lastIn = i + std::size_t(last);
            if (axisMask != 0) {
                lastOnRow = i + std::size_t(31 - __builtin_clz(axisMask));
                isOnRowSeen = true;
            }
            i += kBlockEntries;
        }
        if (i == from)
            return false;
        rejected = run;
        lastInside = inPixel + table_.InBytes(entries[lastIn]);
        if (isOnRowSeen) {
            const int32_t dx = entries[lastOnRow].dx;
            carried = uint32_t(dx < 0 ? -dx : dx);
        }
        return true;
    }
    static constexpr uint32_t kBlockEntries = 8;

    // Bit j: offset j of the block lies inside; and inside on the row of the centre.
    void BlockMasks(int32_t x, int32_t y, const Entry* block, uint32_t& insideMask,
                    uint32_t& axisMask) const
    {
#if defined(__SSE2__)
        if constexpr (sizeof(Entry) == 4) {
            // Both coordinates of an offset in one 32-bit lane, compared as 16-bit numbers:
            // -x - 1 < dx < width - x, which fits them while the sides do.
            if (in_.width <= kMaxPackedSide && in_.height <= kMaxPackedSide) {
                const auto pack = [](int32_t low, int32_t high) {
                    return int32_t(uint32_t(uint16_t(high)) << 16 | uint16_t(low));
                };
                const __m128i below = _mm_set1_epi32(pack(-x - 1, -y - 1));
                const __m128i above = _mm_set1_epi32(pack(in_.width - x, in_.height - y));
                const __m128i allSet = _mm_set1_epi32(-1);
                const __m128i zero = _mm_setzero_si128();
                for (int half = 0; half < 2; ++half) {
                    const __m128i v =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 4 * half));
                    const __m128i isWithin =
                        _mm_and_si128(_mm_cmpgt_epi16(v, below), _mm_cmplt_epi16(v, above));
                    const __m128i isInside = _mm_cmpeq_epi32(isWithin, allSet);
                    const __m128i isOnRow = _mm_srai_epi32(_mm_cmpeq_epi16(v, zero), 16);
                    insideMask |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(isInside))) << (4 * half);
                    axisMask |= uint32_t(_mm_movemask_ps(
                                    _mm_castsi128_ps(_mm_and_si128(isInside, isOnRow))))
                                << (4 * half);
                }
                return;
            }
        }
#endif
        for (uint32_t j = 0; j < kBlockEntries; ++j) {
            const uint32_t isInside = uint32_t(uint32_t(x + block[j].dx) < uint32_t(in_.width)) &
                                      uint32_t(uint32_t(y + block[j].dy) < uint32_t(in_.height));
            insideMask |= isInside << j;
            axisMask |= (isInside & uint32_t(block[j].dy == 0)) << j;
        }
    }
    static constexpr int32_t kMaxPackedSide = 32767;
    static constexpr std::size_t kEntriesBetweenStopChecks = 4096;

    // Walks the offsets in table order from entry `i` until one lands on a source.
    uint16_t Walk(int32_t x, int32_t y, std::size_t i, int rejected, const uint8_t* lastInside,
                  uint32_t carried, const uint8_t* inPixel, uint8_t* outPixel,
                  BlackBelowKey blackBelow)
    {
        bool isExhausted = false;
        if constexpr (!std::is_same_v<Table, WalkTable>)
            StepOver(x, y, i, rejected, lastInside, carried, inPixel, blackBelow, isExhausted);
        const auto* entries = table_.Entries();
        std::size_t limit = table_.Limit();
        std::size_t nextStopCheck = i + kEntriesBetweenStopChecks;
        while (!isExhausted) {
            if (i >= nextStopCheck) {
                if (IsStopRequested())
                    return uint16_t(carried);
                nextStopCheck = i + kEntriesBetweenStopChecks;
            }
            if (i >= limit) {
                if (!table_.MayGrow())
                    break; // nothing within reach
                table_.Grow();
                entries = table_.Entries();
                limit = table_.Limit();
                continue;
            }
            if constexpr (!std::is_same_v<Table, WalkTable>) {
                if (StepBlocks(x, y, entries, limit, nextStopCheck, i, rejected, lastInside,
                               carried, inPixel, blackBelow))
                    continue;
            }
            const Entry& entry = entries[i++];
            if (IsInside(x, y, entry)) {
                rejected = 0;
                if (entry.dy == 0)
                    carried = uint32_t(entry.dx < 0 ? -entry.dx : entry.dx);
                const uint8_t* candidate = inPixel + table_.InBytes(entry);
                // Nearer than the nearest source every candidate is black: no need to look.
                const bool isKnownBlack =
                    uint64_t(entry.dx * entry.dx + entry.dy * entry.dy) < blackBelow;
                if (!isKnownBlack && !black_.IsBlack(candidate)) {
                    painter_.Copy(candidate, outPixel);
                    return uint16_t(carried);
                }
                lastInside = candidate;
            } else if (++rejected == kRejectLimit) {
                // Thin images only. The offset that ended the search lies outside, so take
                // the last black candidate inside, or the pixel itself.
                painter_.Copy(lastInside != nullptr ? lastInside : inPixel, outPixel);
                return uint16_t(carried);
            }
        }
        if (paintsWhite_)
            painter_.Fill(255, outPixel);
        return uint16_t(carried);
    }

    const PixelView& in_;
    Table table_;
    const Black black_;
    const typename PainterFor<Black>::Type painter_;
    const bool paintsWhite_;
    WalkStop* stop_ = nullptr;
    bool isStopped_ = false;
};
