#include "SpreadEngine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <vector>

#include "OffsetWalk.h"

namespace {

// Bands of rows from firstRow to endRow, each followed by the listener. A band answers
// false when the listener stopped it before its end.
template <class RunBand>
bool RunBands(int32_t firstRow, int32_t endRow, BandListener* listener, RunBand&& runBand)
{
    for (int32_t bandTop = firstRow; bandTop < endRow; bandTop += kBandRows) {
        const int32_t bandRows = std::min(kBandRows, endRow - bandTop);
        if (!runBand(bandTop, bandRows))
            return false;
        if (listener != nullptr && !listener->BandFinished(bandTop + bandRows - firstRow))
            return false;
    }
    return true;
}

// Asks the listener whether to stop inside a band, once the band has run kSlowBandMs and
// then every kStopCheckMs, so quick bands never ask and slow ones answer a cancel soon.
class InBandStop : public WalkStop {
public:
    explicit InBandStop(BandListener* listener) : listener_(listener) {}

    void StartBand()
    {
        nextCheck_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowBandMs);
        countdown_ = kPixelsBetweenClocks;
    }
    // Called per searched pixel, and within long searches; answers true when the pass
    // must stop now.
    bool IsStopRequested() override
    {
        if (listener_ == nullptr || --countdown_ > 0)
            return false;
        countdown_ = kPixelsBetweenClocks;
        const auto now = std::chrono::steady_clock::now();
        if (now < nextCheck_)
            return false;
        nextCheck_ = now + std::chrono::milliseconds(kStopCheckMs);
        return listener_->IsStopRequested();
    }

private:
    static constexpr int kSlowBandMs = 100;
    static constexpr int kStopCheckMs = 50;
    static constexpr int kPixelsBetweenClocks = 16;

    BandListener* listener_;
    std::chrono::steady_clock::time_point nextCheck_;
    int countdown_ = kPixelsBetweenClocks;
};

// The reference pass: down column 0, up column 1, down column 2... inside each band, so
// consecutive pixels are always neighbours, which keeps the carried radius valid.
template <class Black>
class Walker {
public:
    Walker(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
           CPixelDistance& search, Black black)
        : in_(input), out_(output), black_(black),
          walker_(input, output, settings.paintsRemainderWhite, search, black)
    {
    }

    bool RunBand(int32_t bandTop, int32_t bandRows)
    {
        uint16_t carried = 1;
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
                    carried = walker_.PaintFromCarried(x, y, carried, inPixel, outPixel);
                else
                    carried = 1;
                y += yStep;
                inPixel += inStep;
                outPixel += outStep;
            }
            isDownwards = !isDownwards;
        }
        return true;
    }

private:
    const PixelView& in_;
    const PixelView& out_;
    const Black black_;
    OffsetWalker<Black> walker_;
};

// The fast pass. Where a search cannot end on eight offsets outside before it reaches the
// nearest source (always, unless the image is thin next to the depth), its result is the
// first source in table order among the offsets of the pixel's squared distance, which the
// distance field and the key index give in a few steps; the radius carried from pixel to
// pixel only moves where such a search starts, never what it finds. The other pixels are
// searched offset by offset after their band, in the reference pass's order.
template <class Black>
class FieldSpreader {
public:
    FieldSpreader(const PixelView& input, const PixelView& output, const SpreadSettings& settings,
                  uint32_t reach, const DistanceField& field, Black black, BandListener* listener)
        : in_(input), out_(output), field_(field),
          walker_(input, output, settings.paintsRemainderWhite, reach, black), stop_(listener),
          painter_{input.planes, input.planeStep, output.planeStep},
          paintsWhite_(settings.paintsRemainderWhite),
          rowSites_(std::size_t(input.width))
    {
        walker_.SetStop(&stop_);
    }

    // Answers false when the listener stopped the band.
    bool RunBand(int32_t bandTop, int32_t bandRows)
    {
        stop_.StartBand();
        // Row by row, every pixel whose search cannot end on eight offsets outside; the
        // others, if any, after the band in scan order.
        const int32_t width = in_.width;
        bool hasOthers = false;
        for (int32_t r = 0; r < bandRows; ++r) {
            const int32_t y = bandTop + r;
            int32_t* sites = rowSites_.data();
            field_.RowSites(y, sites, scratch_);
            // Below this key every pixel of the row is safe; the reach usually is.
            const uint64_t safeBelow =
                field_.KnownReach() < field_.Reach() ? 0 : SafeBelow(SmallestRoom(y));
            const bool isRowSafe = field_.ReachKey() < safeBelow;
            const uint16_t* heights = field_.HeightRow(y);
            const uint8_t* inRow = in_.Row(y);
            uint8_t* outPixel = out_.Row(y);
            for (int32_t x = 0; x < width; ++x, outPixel += out_.columnStep) {
                const int32_t site = sites[x];
                if (site == kSourcePixel)
                    continue;
                if (!isRowSafe && SearchedKey(x, y, site) >= safeBelow &&
                    MayEndOutside(x, y, site, Room(x, y))) {
                    hasOthers = true;
                    continue;
                }
                PaintNearest(x, y, site, heights, inRow, outPixel);
            }
        }
        return !hasOthers || WalkBandInScanOrder(bandTop, bandRows);
    }

private:
    // The smaller of the pixel's larger distance to the left or right edge and its larger
    // distance to the top or bottom edge: below key (room + 1)^2 no search meets eight
    // offsets in a row outside.
    uint32_t Room(int32_t x, int32_t y) const
    {
        const int32_t across = std::max(x, in_.width - 1 - x);
        const int32_t down = std::max(y, in_.height - 1 - y);
        return uint32_t(std::min(across, down));
    }
    uint32_t SmallestRoom(int32_t y) const
    {
        return std::min(uint32_t(in_.width - 1 - (in_.width - 1) / 2),
                        uint32_t(std::max(y, in_.height - 1 - y)));
    }
    static uint64_t SafeBelow(uint32_t room) { return uint64_t(room + 1) * (room + 1); }

    // Whether the field tells the black pixel's distance: not for one found beyond the
    // known reach when that falls short of the reach.
    bool IsKnown(int32_t site) const
    {
        return site != kBeyondReach || field_.KnownReach() == field_.Reach();
    }

    // How far the black pixel's search goes: its squared distance, or the reach's.
    uint64_t SearchedKey(int32_t x, int32_t y, int32_t site) const
    {
        return site == kBeyondReach ? field_.ReachKey() : field_.KeyOf(x, y, site);
    }

    // Whether the black pixel's search could end on eight offsets outside before its
    // result: the key it searches to is not below (room + 1)^2. Unknown distances count
    // as such.
    bool MayEndOutside(int32_t x, int32_t y, int32_t site, uint32_t room) const
    {
        return !IsKnown(site) || SearchedKey(x, y, site) >= SafeBelow(room);
    }

    // No source lies nearer than this: the pixel's squared distance, past the reach when
    // none lies within it, past the known reach when the field cannot tell.
    BlackBelowKey BlackBelow(int32_t x, int32_t y, int32_t site) const
    {
        if (site != kBeyondReach)
            return field_.KeyOf(x, y, site);
        const uint64_t known = field_.KnownReach();
        return IsKnown(site) ? std::numeric_limits<BlackBelowKey>::max() : known * known + 1;
    }

    // The pixels of a band whose searches may end outside, in the reference pass's order,
    // carrying the radius through each run of them; any other pixel restarts it, since a
    // search that starts within the room reaches (room + 1)^2 in one state. Answers false
    // when the listener stopped the band.
    bool WalkBandInScanOrder(int32_t bandTop, int32_t bandRows)
    {
        const int32_t width = in_.width;
        bandSites_.resize(std::size_t(kBandRows) * std::size_t(width));
        for (int32_t r = 0; r < bandRows; ++r)
            field_.RowSites(bandTop + r, bandSites_.data() + std::size_t(r) * width, scratch_);
        uint16_t carried = 1;
        bool isDownwards = true;
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t i = 0; i < bandRows; ++i) {
                const int32_t r = isDownwards ? i : bandRows - 1 - i;
                const int32_t y = bandTop + r;
                const int32_t site = bandSites_[std::size_t(r) * width + x];
                const uint32_t room = Room(x, y);
                if (site == kSourcePixel || !MayEndOutside(x, y, site, room)) {
                    carried = 1;
                    continue;
                }
                if (stop_.IsStopRequested())
                    return false;
                // A pixel of unknown distance may even have a source within its room.
                const uint32_t startRadius = carried > 1 ? carried - 1u : carried;
                const uint8_t* inPixel = in_.Pixel(x, y);
                uint8_t* outPixel = out_.Pixel(x, y);
                const BlackBelowKey blackBelow = BlackBelow(x, y, site);
                carried = startRadius <= std::max(room, 1u) && IsKnown(site)
                              ? walker_.PaintFromRoom(x, y, room, inPixel, outPixel, blackBelow)
                              : walker_.PaintFromCarried(x, y, carried, inPixel, outPixel,
                                                         blackBelow);
                if (walker_.IsStopped())
                    return false;
            }
            isDownwards = !isDownwards;
        }
        return true;
    }

    // The first source in table order among the offsets of the pixel's squared distance,
    // given a site: a column that holds a nearest source. `heights` and `inRow` are the
    // pixel's row in the field and in the input.
    void PaintNearest(int32_t x, int32_t y, int32_t site, const uint16_t* heights,
                      const uint8_t* inRow, uint8_t* outPixel) const
    {
        if (site == kBeyondReach) {
            if (paintsWhite_)
                painter_.Fill(255, outPixel);
            return;
        }
        if (IsTied(site)) {
            PaintTied(x, y, site, heights, outPixel);
            return;
        }
        // Every nearest source lies in this column, up or down, and both offsets belong to
        // one group, where the one below comes first in a column right of the centre or
        // through it, the one above first in a column left of it.
        const uint16_t entry = heights[site];
        const int64_t up = entry & kHeightBits;
        const bool isBelow = site >= x ? (entry & kSourceBelow) != 0 : (entry & kSourceAbove) == 0;
        painter_.Copy(inRow + (isBelow ? up : -up) * in_.rowBytes + int64_t(site) * in_.columnStep,
                      outPixel);
    }

    // The same where other columns may hold sources as near: the groups of the squared
    // distance in table order, each offset in turn.
    void PaintTied(int32_t x, int32_t y, int32_t site, const uint16_t* heights,
                   uint8_t* outPixel) const
    {
        const int32_t column = SiteColumn(site);
        const int32_t up = heights[column] & kHeightBits;
        const int32_t across = x > column ? x - column : column - x;
        const uint32_t width = uint32_t(in_.width);
        const bool isFound = field_.Keys().ForEachGroup(
            field_.KeyOf(x, y, site), std::max(across, up), std::min(across, up),
            [&](int32_t a, int32_t i) {
                OffsetEntry group[8];
                const int count = WriteGroup(a, i, group);
                for (int k = 0; k < count; ++k) {
                    // A source at this offset would be a nearest one, so the nearest source
                    // in its column lies exactly this far on this side: this row's entry
                    // tells, without touching the row of the source.
                    const int32_t dy = group[k].dy, sx = x + group[k].dx;
                    const uint16_t side = dy > 0 ? kSourceBelow : dy < 0 ? kSourceAbove : 0;
                    if (uint32_t(sx) < width &&
                        (heights[sx] & (kHeightBits | side)) == (uint16_t(std::abs(dy)) | side)) {
                        painter_.Copy(in_.Pixel(sx, y + dy), outPixel);
                        return true;
                    }
                }
                return false;
            });
        assert(isFound);
        (void)isFound;
    }

    const PixelView& in_;
    const PixelView& out_;
    const DistanceField& field_;
    OffsetWalker<Black, OrderedTable> walker_;
    InBandStop stop_;
    const typename PainterFor<Black>::Type painter_;
    const bool paintsWhite_;
    std::vector<int32_t> rowSites_;  // a row's nearest source columns
    std::vector<int32_t> bandSites_; // a band's, row after row, when some pixels need the walk
    RowScratch scratch_;
};

// A view the passes can address: a buffer when it holds pixels, and steps that move
// where they are used.
bool IsValidView(const PixelView& view)
{
    if (view.width < 0 || view.height < 0 || view.planes < 1 || view.planes > 255)
        return false;
    if (view.width == 0 || view.height == 0)
        return true;
    return view.base != nullptr && (view.width == 1 || view.columnStep != 0) &&
           (view.height == 1 || view.rowBytes != 0) && (view.planes == 1 || view.planeStep != 0);
}

void CheckRows(const SpreadJob& job, int32_t firstRow, int32_t endRow)
{
    assert(IsValidJob(job));
    assert(0 <= firstRow && endRow <= job.in.height);
    (void)job, (void)firstRow, (void)endRow;
}

} // namespace

bool IsValidJob(const SpreadJob& job)
{
    const PixelView& in = job.in;
    const PixelView& out = job.out;
    return IsValidView(in) && IsValidView(out) && in.width == out.width &&
           in.height == out.height && in.planes == out.planes &&
           (!job.settings.isCmyk || in.planes >= 4);
}

bool SpreadRows(const SpreadJob& job, const DistanceField& field, int32_t firstRow,
                int32_t endRow, BandListener* listener)
{
    CheckRows(job, firstRow, endRow);
    const PixelView& input = job.in;
    const SpreadSettings& settings = job.settings;
    assert(field.Width() == input.width && field.Height() == input.height);
    assert(field.Reach() == SearchReach(settings));
    return WithBlackTest(input, settings.isCmyk, [&](auto black) {
        FieldSpreader<decltype(black)> spreader(input, job.out, settings, SearchReach(settings),
                                                field, black, listener);
        return RunBands(firstRow, endRow, listener, [&](int32_t top, int32_t rows) {
            return spreader.RunBand(top, rows);
        });
    });
}

bool SpreadRows(const SpreadJob& job, int32_t firstRow, int32_t endRow, BandListener* listener)
{
    CheckRows(job, firstRow, endRow);
    const PixelView& input = job.in;
    if (input.width == 0 || firstRow >= endRow)
        return RunBands(firstRow, endRow, listener, [](int32_t, int32_t) { return true; });
    DistanceField field(input.width, input.height, SearchReach(job.settings));
    field.MeasureColumns(input, job.settings.isCmyk, 0, input.width, nullptr);
    return SpreadRows(job, field, firstRow, endRow, listener);
}

bool WalkRows(const SpreadJob& job, CPixelDistance& search, int32_t firstRow, int32_t endRow,
              BandListener* listener)
{
    CheckRows(job, firstRow, endRow);
    search.maxRings = job.settings.maxDepth;
    return WithBlackTest(job.in, job.settings.isCmyk, [&](auto black) {
        Walker<decltype(black)> walker(job.in, job.out, job.settings, search, black);
        return RunBands(firstRow, endRow, listener, [&](int32_t top, int32_t rows) {
            return walker.RunBand(top, rows);
        });
    });
}
