// Growth of the offset table of CPixelDistance.
//
// The table order is that of an ordered multimap filled by hinted insertion: each
// group G(a, i) of ring a (the offsets (±i, ±a) and (±a, ±i), of key a*a + i*i) is inserted
// in reverse order, every entry hinted by the one inserted before it, the first entry
// of a ring hinted by the search cursor. That puts each group, as a block, before the
// groups of equal key already present, except the ring's axis group, which lands next
// to the cursor when it can and otherwise on the cursor's side of its equals. During
// construction the cursor is at the end, so the axis groups of rings 5 and 10 follow
// G(4, 3) and G(8, 6). The flat table reproduces exactly that placement.
#include "PixelDistance.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <stdexcept>

namespace {

// Offsets are int16, so ring 32767 is the last that can be represented.
constexpr uint32_t kLastRing = uint32_t(std::numeric_limits<int16_t>::max());

std::size_t LowerBound(const OffsetEntry* first, std::size_t count, uint32_t key)
{
    return std::size_t(std::lower_bound(first, first + count, key,
                                        [](const OffsetEntry& e, uint32_t k) { return e.key < k; }) -
                       first);
}

std::size_t UpperBound(const OffsetEntry* first, std::size_t count, uint32_t key)
{
    return std::size_t(std::upper_bound(first, first + count, key,
                                        [](uint32_t k, const OffsetEntry& e) { return k < e.key; }) -
                       first);
}

// Largest r with r*r <= 2 * ring * ring: the largest radius whose square can be a key.
std::size_t LargestSquareRadius(uint32_t ring)
{
    const uint64_t maxKey = 2ull * ring * ring;
    uint64_t r = 0;
    while ((r + 1) * (r + 1) <= maxKey)
        ++r;
    return std::size_t(r);
}

} // namespace

CPixelDistance::CPixelDistance()
{
    // The sentinel stands for the end of the table; the cursor starts on it.
    offsets.push_back(OffsetEntry{std::numeric_limits<uint32_t>::max(), 0, 0});
    cursor = 0;
    for (int ring = 0; ring < kBuiltRings; ++ring)
        AddRing();
}

void CPixelDistance::AddRing()
{
    if (ringCount >= kLastRing)
        throw std::length_error("CPixelDistance: ring beyond the int16 offset range");

    const uint32_t a = ringCount + 1u;
    const std::size_t oldCount = EntryCount(); // real entries, sentinel excluded
    const uint32_t axisKey = a * a;

    // Where the axis group goes, from the cursor as hint: right before the cursor when
    // its key fits there; otherwise past its equals when the cursor lies after them (or
    // is the end), before them when the cursor lies before.
    std::size_t axisAt;
    {
        const OffsetEntry* table = offsets.data();
        if (cursor >= oldCount)
            axisAt = UpperBound(table, oldCount, axisKey);
        else if (axisKey <= table[cursor].key)
            axisAt = (cursor == 0 || table[cursor - 1].key <= axisKey)
                         ? cursor
                         : UpperBound(table, oldCount, axisKey);
        else
            axisAt = LowerBound(table, oldCount, axisKey);
    }

    // Allocate everything before changing anything, so a failure leaves the object as
    // it was and the exception reaches the caller.
    squareStart.reserve(LargestSquareRadius(a) + 1);
    const std::size_t newCount = oldCount + 8u * a;
    offsets.resize(newCount + 1);

    // Merge from the back: groups in descending key order, each slid in below the old
    // entries of greater key (and, for i >= 1, below the old entries of equal key).
    OffsetEntry* table = offsets.data();
    table[newCount] = table[oldCount]; // the sentinel moves to the end
    std::size_t oldEnd = oldCount;      // old entries [0, oldEnd) have not moved yet
    std::size_t writeEnd = newCount;
    std::size_t cursorShift = 0;
    for (uint32_t i = a + 1; i-- > 0;) {
        const uint32_t key = axisKey + i * i;
        const std::size_t at = i == 0 ? axisAt : LowerBound(table, oldEnd, key);
        const std::size_t moved = oldEnd - at;
        std::copy_backward(table + at, table + oldEnd, table + writeEnd);
        writeEnd -= moved;
        oldEnd = at;

        OffsetEntry group[8];
        const int groupSize = WriteGroup(int32_t(a), int32_t(i), group);
        writeEnd -= std::size_t(groupSize);
        std::copy(group, group + groupSize, table + writeEnd);
        // An entry inserted before the cursor's entry pushes it along.
        if (at <= cursor)
            cursorShift += std::size_t(groupSize);
    }
    assert(writeEnd == oldEnd);
    cursor += cursorShift;

    ringCount = uint16_t(a);
    completeKey = axisKey;
    IndexSquareKeys();
}

void CPixelDistance::IndexSquareKeys()
{
    const std::size_t count = EntryCount();
    const OffsetEntry* table = offsets.data();
    squareStart.resize(LargestSquareRadius(ringCount) + 1); // capacity reserved by AddRing
    for (std::size_t r = 0; r < squareStart.size(); ++r) {
        const uint32_t key = uint32_t(r * r);
        const std::size_t at = LowerBound(table, count, key);
        squareStart[r] = (at < count && table[at].key == key) ? at : 0;
    }
}

bool CPixelDistance::GrowForSearch()
{
    if (ringCount >= maxRings) {
        exhausted = true;
        return false;
    }
    const uint32_t previousKey = completeKey;
    AddRing();
    // Resume at the nearest distance the new ring may have completed.
    cursor = UpperBound(offsets.data(), EntryCount(), previousKey);
    return true;
}
