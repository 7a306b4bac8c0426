#include "KeyGroups.h"

#include <algorithm>

KeyGroups::KeyGroups(uint32_t maxIndexedKey) : maxIndexedKey_(maxIndexedKey)
{
    const uint32_t topRing = SquareRootFloor(maxIndexedKey);
    auto forEachPair = [&](auto&& pair) {
        for (uint32_t a = topRing; a >= 1; --a) {
            const uint32_t innerTop = std::min(a, SquareRootFloor(maxIndexedKey - a * a));
            for (uint32_t i = 0; i <= innerTop; ++i)
                pair(a * a + i * i, a, i);
        }
    };

    // Which keys have more than one group, and how many groups those have.
    const std::size_t words = std::size_t(maxIndexedKey) / 64 + 1;
    {
        std::vector<uint8_t> groupsOfKey(std::size_t(maxIndexedKey) + 1, 0);
        forEachPair([&](uint32_t key, uint32_t, uint32_t) {
            if (groupsOfKey[key] < 255)
                ++groupsOfKey[key];
        });
        manyGroups_.assign(words, 0);
        rankBefore_.assign(words, 0);
        firstGroup_.assign(1, 0);
        for (uint32_t key = 0; key <= maxIndexedKey; ++key)
            if (groupsOfKey[key] > 1) {
                manyGroups_[key >> 6] |= uint64_t(1) << (key & 63);
                firstGroup_.push_back(firstGroup_.back() + groupsOfKey[key]);
            }
    }
    for (std::size_t w = 1; w < words; ++w)
        rankBefore_[w] = rankBefore_[w - 1] + uint32_t(__builtin_popcountll(manyGroups_[w - 1]));

    // Ring by ring from the largest, which leaves each key's groups in descending ring
    // order; firstGroup_ serves as the write cursor and ends on the next key's start.
    groups_.resize(firstGroup_.back());
    forEachPair([&](uint32_t key, uint32_t a, uint32_t i) {
        if (HasManyGroups(key))
            groups_[firstGroup_[RankOf(key)]++] = a << 16 | i;
    });
    for (std::size_t k = firstGroup_.size() - 1; k > 0; --k)
        firstGroup_[k] = firstGroup_[k - 1];
    firstGroup_[0] = 0;

    // Axis groups of the built rings go after their equals (they came first above).
    for (uint32_t a = 1; a <= CPixelDistance::kBuiltRings && a * a <= maxIndexedKey; ++a) {
        if (!HasManyGroups(a * a))
            continue;
        const uint32_t rank = RankOf(a * a);
        std::rotate(groups_.begin() + firstGroup_[rank], groups_.begin() + firstGroup_[rank] + 1,
                    groups_.begin() + firstGroup_[rank + 1]);
    }
}

std::size_t KeyGroups::Bytes() const
{
    return manyGroups_.capacity() * sizeof(uint64_t) + rankBefore_.capacity() * sizeof(uint32_t) +
           firstGroup_.capacity() * sizeof(uint32_t) + groups_.capacity() * sizeof(uint32_t);
}
