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
    // Indexes every key up to maxIndexedKey (4 bytes a key, 4 a group); larger keys are
    // found by trying each ring, which costs about sqrt(key) / 3 steps.
    explicit KeyGroups(uint32_t maxIndexedKey);

    uint32_t MaxIndexedKey() const { return maxIndexedKey_; }
    std::size_t Bytes() const
    {
        return firstGroup_.capacity() * sizeof(uint32_t) + groups_.capacity() * sizeof(uint32_t);
    }

    // Calls visit(a, i) for the groups of `key` (> 0) in table order until it answers
    // true; answers whether one did.
    template <class Visit>
    bool ForEachGroup(uint32_t key, Visit&& visit) const;

private:
    template <class Visit>
    static bool EnumerateGroups(uint32_t key, Visit&& visit);

    uint32_t maxIndexedKey_;
    std::vector<uint32_t> firstGroup_; // key -> first of its groups; one extra at the end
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

template <class Visit>
bool KeyGroups::ForEachGroup(uint32_t key, Visit&& visit) const
{
    if (key > maxIndexedKey_)
        return EnumerateGroups(key, visit);
    const uint32_t end = firstGroup_[key + 1];
    for (uint32_t g = firstGroup_[key]; g < end; ++g)
        if (visit(int32_t(groups_[g] >> 16), int32_t(groups_[g] & 0xFFFF)))
            return true;
    return false;
}

template <class Visit>
bool KeyGroups::EnumerateGroups(uint32_t key, Visit&& visit)
{
    // Rings from the largest down; ring a holds the key when key - a*a is a square.
    if (key == 0)
        return false;
    const uint32_t top = SquareRootFloor(key);
    const bool isBuiltAxisKey = top * top == key && top <= CPixelDistance::kBuiltRings;
    for (uint32_t a = top; uint64_t(2) * a * a >= key; --a) {
        if (a == top && isBuiltAxisKey)
            continue; // visited last, below
        const uint32_t rest = key - a * a;
        const uint32_t i = SquareRootFloor(rest);
        if (i * i == rest && visit(int32_t(a), int32_t(i)))
            return true;
    }
    return isBuiltAxisKey && visit(int32_t(top), 0);
}
