#include "KeyGroups.h"

#include <algorithm>

KeyGroups::KeyGroups(uint32_t maxIndexedKey) : maxIndexedKey_(maxIndexedKey)
{
    // Count the groups of every key, then place them ring by ring from the largest, which
    // leaves each key's groups in descending ring order.
    firstGroup_.assign(std::size_t(maxIndexedKey) + 2, 0);
    const uint32_t topRing = SquareRootFloor(maxIndexedKey);
    for (uint32_t a = 1; a <= topRing; ++a) {
        const uint32_t innerTop = std::min(a, SquareRootFloor(maxIndexedKey - a * a));
        for (uint32_t i = 0; i <= innerTop; ++i)
            ++firstGroup_[a * a + i * i + 1];
    }
    for (std::size_t key = 1; key < firstGroup_.size(); ++key)
        firstGroup_[key] += firstGroup_[key - 1];
    groups_.resize(firstGroup_.back());
    // firstGroup_[key] serves as the key's write cursor and ends on the next key's start.
    for (uint32_t a = topRing; a >= 1; --a) {
        const uint32_t innerTop = std::min(a, SquareRootFloor(maxIndexedKey - a * a));
        for (uint32_t i = 0; i <= innerTop; ++i)
            groups_[firstGroup_[a * a + i * i]++] = a << 16 | i;
    }
    for (std::size_t key = firstGroup_.size() - 1; key > 0; --key)
        firstGroup_[key] = firstGroup_[key - 1];
    firstGroup_[0] = 0;
    // Axis groups of the built rings go after their equals (they came first above).
    for (uint32_t a = 1; a <= CPixelDistance::kBuiltRings && a <= topRing; ++a) {
        const uint32_t key = a * a;
        std::rotate(groups_.begin() + firstGroup_[key], groups_.begin() + firstGroup_[key] + 1,
                    groups_.begin() + firstGroup_[key + 1]);
    }
}
