// Pixel offsets around a centre in order of increasing Euclidean distance, clipped to
// caller-set bounds. Both engines walk this table in their pixel loops, so the table is
// flat and NextOffset is inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OffsetEntry {
    uint32_t key; // dx*dx + dy*dy
    int16_t dx;   // columns grow to the right
    int16_t dy;   // rows grow downwards
};

// Writes group G(a, i) of ring a, the offsets of key a*a + i*i (0 <= i <= a), in search
// order: below the centre first, then turning through right, up and left. Returns the
// number of entries written (4 for i = 0 or i = a, else 8). Inline: the spreading engine
// resolves equal distances with it per pixel.
inline int WriteGroup(int32_t a, int32_t i, OffsetEntry* out)
{
    const uint32_t key = uint32_t(a * a + i * i);
    auto entry = [key](int32_t dx, int32_t dy) {
        return OffsetEntry{key, int16_t(dx), int16_t(dy)};
    };
    if (i == 0) {
        out[0] = entry(0, a);
        out[1] = entry(a, 0);
        out[2] = entry(0, -a);
        out[3] = entry(-a, 0);
        return 4;
    }
    if (i == a) {
        out[0] = entry(a, a);
        out[1] = entry(a, -a);
        out[2] = entry(-a, -a);
        out[3] = entry(-a, a);
        return 4;
    }
    out[0] = entry(i, a);
    out[1] = entry(a, i);
    out[2] = entry(a, -i);
    out[3] = entry(i, -a);
    out[4] = entry(-i, -a);
    out[5] = entry(-a, -i);
    out[6] = entry(-a, i);
    out[7] = entry(-i, a);
    return 8;
}

class CPixelDistance {
public:
    // Rings built by construction, whatever maxRings says.
    static constexpr uint16_t kBuiltRings = 10;

    // Acceptable offsets, inclusive. Not set by construction: callers write all four
    // before every search (for a centre at column x, row y of a W x H image:
    // -y, -x, H-1-y, W-1-x).
    int32_t minDy;
    int32_t minDx;
    int32_t maxDy;
    int32_t maxDx;
    uint16_t ringCount = 0;  // rings 1..ringCount are in the table
    uint16_t maxRings = 256; // a search never grows the table past this ring
    uint32_t completeKey = 0; // ringCount squared: every offset up to this key is present
    bool exhausted = false;   // the last false result came from the ring limit

    // Builds rings 1 to kBuiltRings, so near searches never grow the table.
    CPixelDistance();
    virtual ~CPixelDistance() = default;

    // Adds ring ringCount + 1 (8 * ring entries). Throws std::bad_alloc, or
    // std::length_error past ring 32767 where offsets no longer fit int16.
    void AddRing();

    // Starts a search at the first offset of key startRadius squared (or at the nearest
    // offset when there is none) and returns the first acceptable candidate. A start
    // radius beyond completeKey returns false and leaves the search where it was.
    bool StartSearch(uint32_t startRadius, int32_t& dx, int32_t& dy);

    // Next acceptable candidate. False after eight rejected offsets in a row (dx, dy
    // hold the last one) or at the ring limit (exhausted set, dx, dy untouched).
    bool NextOffset(int32_t& dx, int32_t& dy);

    // Read-only view of the table in search order, for tests and tools.
    std::size_t EntryCount() const { return offsets.size() - 1; }
    const OffsetEntry& EntryAt(std::size_t index) const { return offsets[index]; }

private:
    // Rejected offsets in a row after which a search gives up. A centre in a corner of
    // a large image sees at most six in a row, so this only ends searches in thin images.
    static constexpr int kRejectLimit = 8;

    // Called when the cursor has walked past completeKey: grows the table by a ring
    // and places the cursor on the first new-distance entry, or sets exhausted.
    bool GrowForSearch();
    void IndexSquareKeys();

    // The table in search order, ended by a sentinel whose key exceeds any completeKey,
    // so the walk needs no end test: the sentinel always takes the growth path.
    std::vector<OffsetEntry> offsets;
    std::size_t cursor = 0; // index of the next candidate; the sentinel's index means "end"
    // squareStart[r]: index of the first entry of key r*r, or 0 when no entry has it.
    std::vector<std::size_t> squareStart;
};

inline bool CPixelDistance::StartSearch(uint32_t startRadius, int32_t& dx, int32_t& dy)
{
    if (startRadius > completeKey)
        return false;
    cursor = startRadius < squareStart.size() ? squareStart[startRadius] : 0;
    return NextOffset(dx, dy);
}

inline bool CPixelDistance::NextOffset(int32_t& dx, int32_t& dy)
{
    exhausted = false;
    // Work on locals: the out references may alias the bounds, and stores through
    // them would force the compiler to reload everything each step.
    const OffsetEntry* entry = offsets.data() + cursor;
    uint32_t limitKey = completeKey;
    int rejected = 0;
    for (;;) {
        if (entry->key > limitKey) {
            cursor = std::size_t(entry - offsets.data());
            if (!GrowForSearch())
                return false;
            entry = offsets.data() + cursor;
            limitKey = completeKey;
        }
        const int32_t entryDx = entry->dx;
        const int32_t entryDy = entry->dy;
        ++entry;
        const bool isInside =
            minDy <= entryDy && entryDy <= maxDy && minDx <= entryDx && entryDx <= maxDx;
        if (isInside || ++rejected == kRejectLimit) {
            cursor = std::size_t(entry - offsets.data());
            dx = entryDx;
            dy = entryDy;
            return isInside;
        }
    }
}
