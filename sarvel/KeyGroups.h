// The order in which CPixelDistance's table lists the offsets of one squared distance,
// without the table: the groups G(a, i) with a*a + i*i = key (a >= i >= 0), larger ring
// first, except that an axis group built by construction (rings up to kBuiltRings) follows
// the groups already present with its key, which happens at keys 25 (after G(4, 3)) and
// 100 (after G(8, 6)). Within a group the offsets come as WriteGroup writes them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "colour/PixelDistance.h"

class KeyGroups {
public:
    // Indexes the keys up to maxIndexedKey that have more than one group, in about 1.5
    // bits a key plus 4 bytes for each such key and each of its groups; larger keys are
    // searched ring by ring.
    explicit KeyGroups(uint32_t maxIndexedKey);

    uint32_t MaxIndexedKey() const { return maxIndexedKey_; }
    std::size_t Bytes() const;

    // Calls visit(a, i) for the groups of `key` in table order until it answers true;
    // answers whether one did. The caller names one group of the key, G(knownA, knownI),
    // and stops at the latest there.
    template <class Visit>
    bool ForEachGroup(uint32_t key, int32_t knownA, int32_t knownI, Visit&& visit) const;

private:
    bool HasManyGroups(uint32_t key) const { return (manyGroups_[key >> 6] >> (key & 63)) & 1u; }
    // Index among the keys with many groups.
    uint32_t RankOf(uint32_t key) const;

    template <class Visit>
    static bool EnumerateGroups(uint32_t key, uint32_t lowestRing, Visit&& visit);

    uint32_t maxIndexedKey_;
    std::vector<uint64_t> manyGroups_; // bit per key: more than one group
    std::vector<uint32_t> rankBefore_; // per word of manyGroups_: set bits in the words before
    std::vector<uint32_t> firstGroup_; // per key with many groups: first in groups_; one extra
    std::vector<uint32_t> groups_;     // a << 16 | i, by key, each key's in table order
};

// Largest r with r * r <= value.
inline uint32_t SquareRootFloor(uint64_t value)
{
    uint64_t r = uint64_t(std::sqrt(double(value)));
    while (r * r > value)
        --r;
    while ((r + 1) * (r + 1) <= value)
        ++r;
    return uint32_t(r);
}

inline uint32_t KeyGroups::RankOf(uint32_t key) const
{
    const uint64_t below = manyGroups_[key >> 6] & ((uint64_t(1) << (key & 63)) - 1);
    return rankBefore_[key >> 6] + uint32_t(__builtin_popcountll(below));
}

template <class Visit>
bool KeyGroups::ForEachGroup(uint32_t key, int32_t knownA, int32_t knownI, Visit&& visit) const
{
    if (key > maxIndexedKey_)
        return EnumerateGroups(key, uint32_t(knownA), visit);
    if (!HasManyGroups(key))
        return visit(knownA, knownI);
    const uint32_t rank = RankOf(key);
    for (uint32_t g = firstGroup_[rank]; g < firstGroup_[rank + 1]; ++g)
        if (visit(int32_t(groups_[g] >> 16), int32_t(groups_[g] & 0xFFFF)))
            return true;
    return false;
}

template <class Visit>
bool KeyGroups::EnumerateGroups(uint32_t key, uint32_t lowestRing, Visit&& visit)
{
    // Rings from the largest down; ring a holds the key when key - a*a is a square.
    if (key == 0)
        return false;
    const uint32_t top = SquareRootFloor(key);
    const bool isBuiltAxisKey = top * top == key && top <= CPixelDistance::kBuiltRings;
    // The built axis group comes last, so there any group may come before the known one.
    const uint32_t stopRing = isBuiltAxisKey ? 1 : lowestRing;
    for (uint32_t a = top; a >= stopRing && uint64_t(2) * a * a >= key; --a) {
        if (a == top && isBuiltAxisKey)
            continue; // visited last, below
        const uint32_t rest = key - a * a;
        const uint32_t i = SquareRootFloor(rest);
        if (i * i == rest && visit(int32_t(a), int32_t(i)))
            return true;
    }
    return isBuiltAxisKey && visit(int32_t(top), 0);
}
