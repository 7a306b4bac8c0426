#include "SpreadEngine.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

// Black tests, one per pixel form, so the hot loop has no per-pixel branch on the mode.
struct CmykBlack {
    int32_t blackPlane; // byte distance of plane 3 from the pixel
    bool IsBlack(const uint8_t* p) const { return p[blackPlane] < kCmykBlackBelow; }
};

struct RgbBlack3 {
    int32_t planeStep;
    bool IsBlack(const uint8_t* p) const
    {
        return (int(p[0] > kRgbBlackAtMost) | int(p[planeStep] > kRgbBlackAtMost) |
                int(p[2 * planeStep] > kRgbBlackAtMost)) == 0;
    }
};

struct RgbBlackN {
    int32_t planeStep;
    int32_t planes;
    bool IsBlack(const uint8_t* p) const
    {
        for (int32_t k = 0; k < planes; ++k)
            if (p[k * planeStep] > kRgbBlackAtMost)
                return false;
        return true;
    }
};

struct Painter {
    int32_t planes;
    int32_t inPlaneStep;
    int32_t outPlaneStep;

    void Copy(const uint8_t* from, uint8_t* to) const
    {
        for (int32_t k = 0; k < planes; ++k)
            to[k * outPlaneStep] = from[k * inPlaneStep];
    }
    void Fill(uint8_t value, uint8_t* to) const
    {
        for (int32_t k = 0; k < planes; ++k)
            to[k * outPlaneStep] = value;
    }
};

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
class Spreader {
public:
    Spreader(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
             CPixelDistance& search, Black black)
        : in_(input), out_(output), table_(search, input), black_(black),
          painter_{input.planes, input.planeStep, output.planeStep},
          paintsWhite_(settings.paintsRemainderWhite)
    {
    }

    bool Run(int32_t firstRow, int32_t endRow, BandListener* listener)
    {
        for (int32_t bandTop = firstRow; bandTop < endRow; bandTop += kBandRows) {
            const int32_t bandRows = std::min(kBandRows, endRow - bandTop);
            RunBand(bandTop, bandRows);
            if (listener != nullptr && !listener->BandFinished(bandTop + bandRows - firstRow))
                return false;
        }
        return true;
    }

private:
    // Down column 0, up column 1, down column 2...: consecutive pixels are always
    // neighbours, which keeps the carried radius valid.
    void RunBand(int32_t bandTop, int32_t bandRows)
    {
        carried_ = 1;
        bool isDownwards = true;
        for (int32_t x = 0; x < in_.width; ++x) {
            int32_t y = isDownwards ? bandTop : bandTop + bandRows - 1;
            const int32_t yStep = isDownwards ? 1 : -1;
            const int64_t inStep = yStep * in_.rowBytes;
            const int64_t outStep = yStep * out_.rowBytes;
            const uint8_t* inPixel = in_.Pixel(x, y);
            uint8_t* outPixel = out_.Pixel(x, y);
            for (int32_t i = 0; i < bandRows; ++i) {
                if (black_.IsBlack(inPixel))
                    PaintBlack(x, y, inPixel, outPixel);
                else
                    carried_ = 1;
                y += yStep;
                inPixel += inStep;
                outPixel += outStep;
            }
            isDownwards = !isDownwards;
        }
    }

    // Walks the offsets in order of distance from the pixel until one lands on a source.
    void PaintBlack(int32_t x, int32_t y, const uint8_t* inPixel, uint8_t* outPixel)
    {
        // The previous pixel, one step away, found nothing nearer than the axis offset it
        // reached, so nothing here lies nearer than one less.
        const uint32_t startRadius = carried_ > 1 ? carried_ - 1u : carried_;
        uint32_t carried = startRadius;
        const uint32_t width = uint32_t(in_.width);
        const uint32_t height = uint32_t(in_.height);
        const WalkTable::Entry* entries = table_.Entries();
        std::size_t limit = table_.Limit();
        std::size_t i = table_.StartIndex(startRadius);
        const uint8_t* lastInside = nullptr;
        int rejected = 0;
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
            if (uint32_t(x + entry.dx) < width && uint32_t(y + entry.dy) < height) {
                rejected = 0;
                if (entry.dy == 0)
                    carried = uint32_t(entry.dx < 0 ? -entry.dx : entry.dx);
                const uint8_t* candidate = inPixel + entry.inBytes;
                if (!black_.IsBlack(candidate)) {
                    carried_ = uint16_t(carried);
                    painter_.Copy(candidate, outPixel);
                    return;
                }
                lastInside = candidate;
            } else if (++rejected == kRejectLimit) {
                // Thin images only. The offset that ended the search lies outside, so take
                // the last black candidate inside, or the pixel itself.
                carried_ = uint16_t(carried);
                painter_.Copy(lastInside != nullptr ? lastInside : inPixel, outPixel);
                return;
            }
        }
        carried_ = uint16_t(carried);
        if (paintsWhite_)
            painter_.Fill(255, outPixel);
    }

    const PixelView& in_;
    const PixelView& out_;
    WalkTable table_;
    const Black black_;
    const Painter painter_;
    const bool paintsWhite_;
    uint16_t carried_ = 1;
};

template <class Black>
bool Spread(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
            CPixelDistance& search, Black black, int32_t firstRow, int32_t endRow,
            BandListener* listener)
{
    Spreader<Black> spreader(input, output, settings, search, black);
    return spreader.Run(firstRow, endRow, listener);
}

} // namespace

bool SpreadRows(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
                CPixelDistance& search, int32_t firstRow, int32_t endRow, BandListener* listener)
{
    assert(input.width == output.width && input.height == output.height);
    assert(input.planes == output.planes && input.planes > 0);
    assert(!settings.isCmyk || input.planes >= 4);
    assert(0 <= firstRow && endRow <= input.height);
    if (settings.isCmyk)
        return Spread(input, output, settings, search, CmykBlack{3 * input.planeStep}, firstRow,
                      endRow, listener);
    if (input.planes == 3)
        return Spread(input, output, settings, search, RgbBlack3{input.planeStep}, firstRow,
                      endRow, listener);
    return Spread(input, output, settings, search, RgbBlackN{input.planeStep, input.planes},
                  firstRow, endRow, listener);
}
