// The literal search of the spreading engine for one black pixel: CPixelDistance's offsets
// in table order from a start, until the first source, eight offsets in a row outside the
// image, or the ring limit. The reference pass runs it for every black pixel; the fast pass
// only where eight offsets outside could end a search before its nearest source.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <vector>

#include "BlackPixels.h"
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

// A search gives up after this many offsets in a row outside the image, as
// CPixelDistance's own walk does; only thin images get there.
constexpr int kRejectLimit = 8;

template <class Black>
class OffsetWalker {
public:
    OffsetWalker(const PixelView& input, const PixelView& output, bool paintsWhite,
                 CPixelDistance& search, Black black)
        : in_(input), table_(search, input), black_(black),
          painter_{input.planes, input.planeStep, output.planeStep}, paintsWhite_(paintsWhite)
    {
    }

    // The search as the pass describes it: from the radius one less than the one carried
    // from the previous pixel. Paints the output pixel; answers the radius to carry on.
    uint16_t PaintFromCarried(int32_t x, int32_t y, uint16_t carried, const uint8_t* inPixel,
                              uint8_t* outPixel)
    {
        // The previous pixel, one step away, found nothing nearer than the axis offset it
        // reached, so nothing here lies nearer than one less.
        const uint32_t startRadius = carried > 1 ? carried - 1u : carried;
        return Walk(x, y, table_.StartIndex(startRadius), 0, nullptr, startRadius, inPixel,
                    outPixel);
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
                           uint8_t* outPixel)
    {
        const uint32_t ring = room + 1;
        while (table_.RingCount() < ring) {
            assert(table_.MayGrow());
            table_.Grow();
        }
        const std::size_t start = table_.StartIndex(ring);
        const WalkTable::Entry* entries = table_.Entries();
        int rejected = 0;
        const uint8_t* lastInside = nullptr;
        for (std::size_t i = start; i-- > 0;) {
            if (IsInside(x, y, entries[i])) {
                lastInside = inPixel + entries[i].inBytes;
                break;
            }
            ++rejected;
        }
        assert(rejected < kRejectLimit);
        return Walk(x, y, start, rejected, lastInside, std::max(room, 1u), inPixel, outPixel);
    }

private:
    bool IsInside(int32_t x, int32_t y, const WalkTable::Entry& entry) const
    {
        return uint32_t(x + entry.dx) < uint32_t(in_.width) &&
               uint32_t(y + entry.dy) < uint32_t(in_.height);
    }

    // Walks the offsets in table order from entry `i` until one lands on a source.
    uint16_t Walk(int32_t x, int32_t y, std::size_t i, int rejected, const uint8_t* lastInside,
                  uint32_t carried, const uint8_t* inPixel, uint8_t* outPixel)
    {
        const WalkTable::Entry* entries = table_.Entries();
        std::size_t limit = table_.Limit();
        for (;;) {
            if (i >= limit) {
                if (!table_.MayGrow())
                    break; // nothing within reach
                table_.Grow();
                entries = table_.Entries();
                limit = table_.Limit();
                continue;
            }
            const WalkTable::Entry& entry = entries[i++];
            if (IsInside(x, y, entry)) {
                rejected = 0;
                if (entry.dy == 0)
                    carried = uint32_t(entry.dx < 0 ? -entry.dx : entry.dx);
                const uint8_t* candidate = inPixel + entry.inBytes;
                if (!black_.IsBlack(candidate)) {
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
    WalkTable table_;
    const Black black_;
    const typename PainterFor<Black>::Type painter_;
    const bool paintsWhite_;
};
