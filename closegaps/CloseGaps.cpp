#include "CloseGaps.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "hostapi/PluginInterface.h"

namespace {

// What the engine knows of each pixel, one byte a pixel on a page padded by one pixel of
// paper on every side, so that neighbours never need a bounds test.
constexpr uint8_t kLine = 1;
constexpr uint8_t kSkeleton = 2;
constexpr uint8_t kVisited = 4;
constexpr uint8_t kClosure = 8;
constexpr uint8_t kOutside = 16; // the padding
constexpr uint8_t kWall = kLine | kClosure;

// Thick blots need one thinning round per two pixels of width; beyond this they keep a
// ragged core, which yields few ends and no harm.
constexpr int32_t kMaxThinningRounds = 48;
// How far from a line pixel its width is looked for.
constexpr int32_t kMaxHalfWidth = 16;
// How far back from an end its line is measured for a taper, in skeleton steps: far enough
// that the far half of the walk lies past a long fold's taper, in its body.
constexpr int32_t kTaperSteps = 128;
// The furthest a line's ink is followed on ahead of its skeleton's end.
constexpr int32_t kMaxTip = 4 * kMaxHalfWidth;
// Ink below this (of 255) beside a line is paper when a line's width is read.
constexpr int64_t kFaintInk = 32;
// A slanted cut is looked for at the ends of lines at least this half width (Chebyshev,
// pixels), read from this many skeleton pixels back; it is found where the skeleton's last
// steps turn from the line's direction by more than 15 degrees (cos in 1/4096), or leave
// the line's middle.
constexpr int32_t kWedgeHalfWidth = 2;
constexpr int32_t kWedgeSamples = 24;
constexpr int32_t kWedgeCos = 3956;
// Ends whose stroke is shorter than this, in skeleton steps, are specks.
constexpr int32_t kShortestStroke = 3;
// The cone around an end's direction within which closures may leave it: cos 40 degrees,
// in 1/4096.
constexpr int32_t kConeCos = 3138;
// More ends than this near an end make it busy (see MarkBusyEnds).
constexpr int32_t kBusyEnds = 8;
// Directions within 20 degrees count as parallel: cos 20 degrees in 1/4096.
constexpr int32_t kParallelCos = 3849;
// A closure to a line costs this much more than one to another end of the same length, so
// that the two ends of a cut line meet each other.
constexpr int64_t kToLinePenalty = 64;
// The eight neighbours' offsets, north first, then clockwise.
constexpr std::array<std::array<int32_t, 2>, 8> kNeighbourSteps = {{
    {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
}};
// Rays cast from every end towards lines: every 5 degrees across the cone, as cos and sin
// in 1/4096.
constexpr std::array<std::array<int32_t, 2>, 17> kRays = {{
    {3138, -2633}, {3355, -2349}, {3547, -2048}, {3712, -1731}, {3849, -1401}, {3956, -1060},
    {4034, -711},  {4080, -357},  {4096, 0},     {4080, 357},   {4034, 711},   {3956, 1060},
    {3849, 1401},  {3712, 1731},  {3547, 2048},  {3355, 2349},  {3138, 2633},
}};

int64_t IntSqrt(int64_t value)
{
    if (value <= 0)
        return 0;
    // The double root is exact to within one; the integer steps make it exact.
    int64_t root = int64_t(std::sqrt(double(value)));
    while (root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

// x / 4096 rounded to the nearest, the same for negative values on every compiler.
int32_t ScaleDown(int64_t value)
{
    return int32_t(value >= 0 ? (value + 2048) / 4096 : -((-value + 2048) / 4096));
}

// Length in 1/16 pixel of a vector.
int64_t Length16(int64_t dx, int64_t dy) { return IntSqrt((dx * dx + dy * dy) * 256); }

// The Zhang-Suen thinning rules as tables of the eight-neighbour code (bit 0 north, then
// clockwise): which pixels each of the two sub-rounds removes.
struct ThinningTables {
    std::array<bool, 256> removes[2];

    ThinningTables()
    {
        for (int code = 0; code < 256; ++code) {
            auto p = [code](int k) { return (code >> k) & 1; };
            int count = 0;
            int rises = 0;
            for (int k = 0; k < 8; ++k) {
                count += p(k);
                rises += p(k) == 0 && p((k + 1) % 8) == 1;
            }
            const bool common = count >= 2 && count <= 6 && rises == 1;
            // p(0) north, p(2) east, p(4) south, p(6) west.
            removes[0][size_t(code)] = common && !(p(0) && p(2) && p(4)) && !(p(2) && p(4) && p(6));
            removes[1][size_t(code)] = common && !(p(0) && p(2) && p(6)) && !(p(0) && p(4) && p(6));
        }
    }
};

// Number of runs of set bits around the ring of a neighbour code.
int RingRuns(uint32_t code)
{
    int runs = 0;
    for (int k = 0; k < 8; ++k)
        runs += ((code >> k) & 1) == 0 && ((code >> ((k + 1) % 8)) & 1) == 1;
    if (runs == 0 && code == 0xFF)
        runs = 1;
    return runs;
}

struct End {
    int32_t x = 0;
    int32_t y = 0;
    int32_t ux = 0; // direction out of the line, in 1/4096
    int32_t uy = 0;
    int32_t halfWidth = 1;
    int32_t tip = 0; // line pixels on the way out from the end to paper, itself included
    int32_t tipX = 0; // the last line pixel of a walk through the ink ahead of the end
    int32_t tipY = 0;
    int32_t shape = 0;       // label of the line shape it ends
    bool isSmall = false;    // on a shape no larger than lettering
    bool isTapered = false;  // the pen lifted: a stroke drawn to end there
    bool isBusy = false;     // among many other ends
    bool isInRow = false;    // one of a row of strokes ending side by side (hatching)
    bool isStub = false;     // its stroke meets another within the maximum gap
    bool isInText = false;   // a stub among lettering
};

struct Candidate {
    int64_t cost = 0;
    int32_t first = 0;   // index of the end the closure leaves
    int32_t second = -1; // index of the end it meets, or -1 for a line
    ClosureStroke stroke;
};

// Where a closure's path crosses paper.
struct PathCheck {
    bool isValid = false;
    int32_t firstX = 0, firstY = 0; // first and last paper pixel
    int32_t lastX = 0, lastY = 0;
    int32_t leaveX = 0, leaveY = 0; // the line pixels before and after the paper
    int32_t enterX = 0, enterY = 0;
    int64_t gap16 = 0; // length of the paper run in 1/16 pixel
};

class Engine {
public:
    Engine(const CloseGapsJob& job, CloseGapsHost* host) : job(job), host(host) {}

    bool Run(std::vector<ClosureStroke>& strokes);

private:
    int32_t Index(int32_t x, int32_t y) const { return (y + 1) * stride + x + 1; }
    int32_t XOf(int32_t index) const { return index % stride - 1; }
    int32_t YOf(int32_t index) const { return index / stride - 1; }
    bool IsInside(int32_t x, int32_t y) const
    {
        return uint32_t(x) < uint32_t(width) && uint32_t(y) < uint32_t(height);
    }
    uint32_t Code(int32_t index, uint8_t bit) const
    {
        uint32_t code = 0;
        for (int k = 0; k < 8; ++k)
            code |= uint32_t((bits[size_t(index + ring[k])] & bit) != 0) << k;
        return code;
    }

    bool Report(int32_t done);
    bool Binarise();
    bool Thin();
    void PruneSpurs();
    void FindEnds();
    bool Follow(int32_t start, int32_t maxSteps, std::vector<int32_t>& path) const;
    int32_t HalfWidth(int32_t x, int32_t y) const;
    bool Direction(int32_t x, int32_t y, const std::vector<int32_t>& path, int32_t first, int32_t reach, int32_t& ux,
                   int32_t& uy) const;
    void SkipSlantedCut(int32_t& x, int32_t& y, std::vector<int32_t>& path, int32_t& ux, int32_t& uy) const;
    int32_t Ink(int32_t x, int32_t y) const;
    int32_t InkWidth16(const std::vector<int32_t>& path, size_t at) const;
    bool IsTapered(const std::vector<int32_t>& path) const;
    PathCheck CheckPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    void MarkBusyEnds();
    void MarkRowsOfEnds();
    void MarkStubsInText();
    void AddEndToEnd();
    void AddEndToLine();
    void MarkLineAround(const End& end, int32_t radius, std::vector<int32_t>& marked);
    void FindTip(End& end) const;
    bool MayCutOff(int32_t seed, int64_t gap16, std::vector<int32_t>& queue);
    int32_t PaperAlong(int32_t x, int32_t y, int64_t ux, int64_t uy, int32_t steps) const;
    int32_t SideSeed(const ClosureStroke& stroke, int32_t midX, int32_t midY, int32_t side, int32_t extra) const;
    bool LeavesNoPocket(const ClosureStroke& stroke, const PathCheck& path);
    bool Choose(std::vector<ClosureStroke>& strokes);
    template <class IsOpen, class OnRun>
    bool LabelRuns(int32_t start, int32_t label, bool withCorners, IsOpen isOpen, OnRun onRun);
    bool ClearLabels();
    bool LabelAreas();
    bool MeasureShapes();
    int32_t ShapeSide(int32_t index) const { return shapeSides[size_t(labels[size_t(index)])]; }
    bool IsSmallShape(int32_t index) const { return ShapeSide(index) < 2 * int32_t(job.settings.maxGap); }
    bool KeepSeparating(std::vector<ClosureStroke>& strokes);

    const CloseGapsJob& job;
    CloseGapsHost* host;
    int32_t reported = 0; // the progress last reported
    int32_t runsLabelled = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t ring[8] = {};
    std::vector<uint8_t> bits;
    std::vector<int32_t> skeleton; // skeleton pixels, in scan order
    std::vector<End> ends;
    std::vector<Candidate> candidates;
    // Labels of the line shapes (eight-connected) while closures are sought, then of the
    // areas; and the longer side of each shape's bounding box.
    std::vector<int32_t> labels;
    std::vector<int32_t> shapeSides;
    std::vector<int32_t> seeds; // the runs still to label, while LabelRuns works
    // The chosen closures as they were found, from line end to line end (their drawn part
    // spans the paper only), and the middle of the paper each crosses.
    struct Chosen {
        ClosureStroke stroke;
        int32_t midX = 0;
        int32_t midY = 0;
    };
    std::vector<Chosen> chosen;
    std::vector<End> letters; // the middles of shapes of lettering size, specks left out
};

constexpr int32_t kProgressTotal = 100;

bool Engine::Report(int32_t done)
{
    if (host == nullptr)
        return true;
    reported = done;
    host->ReportProgress(done, kProgressTotal);
    return !host->IsAbortRequested();
}

bool Engine::Run(std::vector<ClosureStroke>& strokes)
{
    width = job.image.width;
    height = job.image.height;
    stride = width + 2;
    for (size_t k = 0; k < 8; ++k)
        ring[k] = kNeighbourSteps[k][1] * stride + kNeighbourSteps[k][0];
    if (width <= 0 || height <= 0)
        return Report(kProgressTotal);
    if (!Report(0))
        return false;
    bits.assign(size_t(stride) * size_t(height + 2), 0);
    for (int32_t x = 0; x < stride; ++x)
        bits[size_t(x)] = bits[size_t(Index(x - 1, height))] = kOutside;
    for (int32_t y = 0; y < height; ++y)
        bits[size_t(Index(-1, y))] = bits[size_t(Index(width, y))] = kOutside;

    if (!Binarise() || !MeasureShapes() || !Thin())
        return false;
    PruneSpurs();
    FindEnds();
    if (!Report(70))
        return false;
    MarkBusyEnds();
    AddEndToEnd();
    AddEndToLine();
    if (!Report(80))
        return false;
    return Choose(strokes) && KeepSeparating(strokes) && Report(kProgressTotal);
}

bool Engine::Binarise()
{
    const PixelView& image = job.image;
    const bool isCmyk = job.imageMode == plugInModeCMYKColor;
    const int32_t planes = isCmyk ? 1 : std::min(job.channelCount, 3);
    const int32_t firstPlane = isCmyk ? 3 : 0;
    const int32_t below = int32_t(job.settings.lineLevel) * planes;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pixel = image.Row(y) + int64_t(firstPlane) * image.planeStep;
        uint8_t* out = &bits[size_t(Index(0, y))];
        for (int32_t x = 0; x < width; ++x, pixel += image.columnStep) {
            int32_t sum = 0;
            for (int32_t k = 0; k < planes; ++k)
                sum += pixel[k * image.planeStep];
            if (sum < below) {
                out[x] = kLine | kSkeleton;
                skeleton.push_back(Index(x, y));
            }
        }
        if ((y & 127) == 127 && !Report(int32_t(int64_t(y) * 15 / height)))
            return false;
    }
    return true;
}

// Zhang-Suen thinning over the list of pixels still in the skeleton; each sub-round
// decides on the skeleton as it was when the sub-round began.
bool Engine::Thin()
{
    static const ThinningTables tables;
    std::vector<int32_t> doomed;
    for (int32_t round = 0; round < kMaxThinningRounds; ++round) {
        bool isChanged = false;
        for (int sub = 0; sub < 2; ++sub) {
            doomed.clear();
            for (const int32_t index : skeleton) {
                if ((bits[size_t(index)] & kSkeleton) == 0)
                    continue;
                const uint32_t code = Code(index, kSkeleton);
                if (tables.removes[sub][code])
                    doomed.push_back(index);
            }
            for (const int32_t index : doomed)
                bits[size_t(index)] &= uint8_t(~kSkeleton);
            isChanged = isChanged || !doomed.empty();
        }
        skeleton.erase(std::remove_if(skeleton.begin(), skeleton.end(),
                                      [this](int32_t index) { return (bits[size_t(index)] & kSkeleton) == 0; }),
                       skeleton.end());
        if (!Report(20 + std::min(round, 20) * 2))
            return false;
        if (!isChanged)
            break;
    }
    return true;
}

// Walks the skeleton from `start` for at most maxSteps steps, appending the pixels after
// it to `path`. Answers true when the walk stopped at a junction.
bool Engine::Follow(int32_t start, int32_t maxSteps, std::vector<int32_t>& path) const
{
    int32_t recent[3] = {start, -1, -1};
    int32_t current = start;
    for (int32_t step = 0; step < maxSteps; ++step) {
        uint32_t code = 0;
        for (int k = 0; k < 8; ++k) {
            const int32_t n = current + ring[k];
            if ((bits[size_t(n)] & kSkeleton) != 0 && n != recent[0] && n != recent[1] && n != recent[2])
                code |= 1u << k;
        }
        if (code == 0)
            return false;
        if (RingRuns(code) > 1)
            return true;
        // One branch: step to its pixel across an edge when there is one.
        int32_t next = -1;
        for (int k = 0; k < 8 && next < 0; k += 2)
            if ((code >> k) & 1)
                next = current + ring[k];
        for (int k = 1; k < 8 && next < 0; k += 2)
            if ((code >> k) & 1)
                next = current + ring[k];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = next;
        current = next;
        path.push_back(next);
    }
    return false;
}

// Chebyshev distance from a pixel to the nearest paper, at most kMaxHalfWidth.
int32_t Engine::HalfWidth(int32_t x, int32_t y) const
{
    for (int32_t r = 1; r < kMaxHalfWidth; ++r) {
        for (int32_t t = -r; t <= r; ++t) {
            const int32_t xs[4] = {x + t, x + t, x - r, x + r};
            const int32_t ys[4] = {y - r, y + r, y + t, y + t};
            for (int k = 0; k < 4; ++k) {
                if (!IsInside(xs[k], ys[k]) || (bits[size_t(Index(xs[k], ys[k]))] & kLine) == 0)
                    return r;
            }
        }
    }
    return kMaxHalfWidth;
}

bool IsEndCode(uint32_t code)
{
    const int count = __builtin_popcount(code);
    return count == 1 || (count == 2 && RingRuns(code) == 1);
}

// Side branches that reach a junction within about a line's half width are spurs of the
// outline, and so are both prongs of the fork that thinning leaves at a square line end.
// All spurs are found on the skeleton as thinned, then removed together, so the fork's
// junction becomes the line's end.
void Engine::PruneSpurs()
{
    std::vector<int32_t> path;
    std::vector<int32_t> doomed;
    for (const int32_t index : skeleton) {
        if (!IsEndCode(Code(index, kSkeleton)))
            continue;
        path.clear();
        if (!Follow(index, 2 * kMaxHalfWidth, path))
            continue;
        const int32_t junction = path.empty() ? index : path.back();
        const int32_t halfWidth = HalfWidth(XOf(junction), YOf(junction));
        const int32_t length = int32_t(path.size());
        if (length > halfWidth * 3 / 2 + 2)
            continue;
        doomed.push_back(index);
        doomed.insert(doomed.end(), path.begin(), path.end() - (path.empty() ? 0 : 1));
    }
    for (const int32_t index : doomed)
        bits[size_t(index)] &= uint8_t(~kSkeleton);
}

void Engine::FindEnds()
{
    std::vector<int32_t> path;
    for (const int32_t index : skeleton) {
        if ((bits[size_t(index)] & kSkeleton) == 0 || !IsEndCode(Code(index, kSkeleton)))
            continue;
        if (ShapeSide(index) < int32_t(job.settings.maxGap))
            continue;
        int32_t x = XOf(index);
        int32_t y = YOf(index);
        const int32_t halfWidth = HalfWidth(x, y);
        path.clear();
        const bool isJunction = Follow(index, kTaperSteps, path);
        if (int32_t(path.size()) < kShortestStroke && !isJunction)
            continue;
        if (path.empty())
            continue;
        End end;
        if (!Direction(x, y, path, 0, std::clamp(3 * halfWidth + 4, 6, 24), end.ux, end.uy))
            continue;
        const int32_t strokeSteps = int32_t(path.size());
        SkipSlantedCut(x, y, path, end.ux, end.uy);
        end.x = x;
        end.y = y;
        // Thinning leaves the skeleton's end well inside a thick line's end, the more so where
        // the line was cut across at a slant: how far the ink goes on ahead of it counts
        // towards how far the end may reach.
        const int32_t aheadX = x + ScaleDown(int64_t(end.ux) * kMaxTip);
        const int32_t aheadY = y + ScaleDown(int64_t(end.uy) * kMaxTip);
        WalkPath(x, y, aheadX, aheadY, [&](int32_t px, int32_t py) {
            if (!IsInside(px, py) || (bits[size_t(Index(px, py))] & kLine) == 0)
                return false;
            ++end.tip;
            return true;
        });
        FindTip(end);
        end.halfWidth = halfWidth;
        end.shape = labels[size_t(index)];
        end.isSmall = IsSmallShape(index);
        end.isTapered = IsTapered(path);
        end.isStub = isJunction && strokeSteps < int32_t(job.settings.maxGap);
        ends.push_back(end);
    }
}

// Thinning eats a few pixels off the end of a thin line drawn at a slant, and a straight
// walk ahead soon steps off its staircase: the line's real end is found by walking through
// its ink, each step to the neighbour furthest along the end's direction, never turning
// more than about 60 degrees from it.
void Engine::FindTip(End& end) const
{
    end.tipX = end.x;
    end.tipY = end.y;
    constexpr int64_t kCos60 = 2048 * 4096; // in 1/4096 squared
    for (int32_t step = 0; step < kMaxTip; ++step) {
        int64_t best = kCos60;
        int32_t nextX = end.tipX, nextY = end.tipY;
        for (const auto& [dx, dy] : kNeighbourSteps) {
            const int32_t x = end.tipX + dx, y = end.tipY + dy;
            if (!IsInside(x, y) || (bits[size_t(Index(x, y))] & kLine) == 0)
                continue;
            // The cosine of the step's angle from the direction, in 1/4096 squared (2896 is
            // 4096 over the square root of 2, a diagonal step's length).
            const int64_t along = (int64_t(dx) * end.ux + int64_t(dy) * end.uy) * (dx != 0 && dy != 0 ? 2896 : 4096);
            if (along > best)
                best = along, nextX = x, nextY = y;
        }
        if (best == kCos60)
            return; // no ink ahead
        end.tipX = nextX;
        end.tipY = nextY;
    }
}

// The direction, in 1/4096, to (x, y) from the skeleton `reach` steps along `path` past
// path[first]; false when the two are one pixel.
bool Engine::Direction(int32_t x, int32_t y, const std::vector<int32_t>& path, int32_t first, int32_t reach,
                       int32_t& ux, int32_t& uy) const
{
    const int32_t back = path[size_t(std::min<int32_t>(first + reach, int32_t(path.size())) - 1)];
    const int64_t dx = x - XOf(back);
    const int64_t dy = y - YOf(back);
    const int64_t length = IntSqrt(dx * dx + dy * dy);
    if (length == 0)
        return false;
    ux = int32_t(dx * 4096 / length);
    uy = int32_t(dy * 4096 / length);
    const int64_t norm = IntSqrt(int64_t(ux) * ux + int64_t(uy) * uy);
    ux = int32_t(int64_t(ux) * 4096 / norm);
    uy = int32_t(int64_t(uy) * 4096 / norm);
    return true;
}

// Where a thick line was cut at a slant, thinning runs its skeleton on across the line into
// the sharp corner of the cut, and the end found there points along the cut rather than
// the line. When the skeleton two half widths back runs in another direction, or the end
// lies well off the middle of the line there, the end is moved there, into the line's
// middle, with the line's direction; the ink ahead of it (the end's tip) then reaches the
// cut. Its half width stays as read at the corner, so
// that the closure's brush stays as narrow as the cut's end.
void Engine::SkipSlantedCut(int32_t& x, int32_t& y, std::vector<int32_t>& path, int32_t& ux, int32_t& uy) const
{
    const int32_t n = int32_t(path.size());
    std::array<int32_t, kWedgeSamples> widths{};
    const int32_t samples = std::min(n, kWedgeSamples);
    for (int32_t k = 0; k < samples; ++k)
        widths[size_t(k)] = HalfWidth(XOf(path[size_t(k)]), YOf(path[size_t(k)]));
    std::nth_element(widths.begin(), widths.begin() + samples / 2, widths.begin() + samples);
    const int32_t lineHalf = widths[size_t(samples / 2)];
    const int32_t skip = 2 * lineHalf + 1;
    if (lineHalf < kWedgeHalfWidth || n < skip + 4)
        return;
    const int32_t bodyX = XOf(path[size_t(skip - 1)]);
    const int32_t bodyY = YOf(path[size_t(skip - 1)]);
    int32_t bx = 0, by = 0;
    if (!Direction(bodyX, bodyY, path, skip, std::clamp(3 * lineHalf + 4, 6, 24), bx, by))
        return;
    // The end lies off the line's middle (extended from the body) by at least half the half
    // width: the skeleton ran into the corner, even where it turned only a little.
    const int64_t across = int64_t(x - bodyX) * by - int64_t(y - bodyY) * bx;
    const bool isOffMiddle = 2 * (across < 0 ? -across : across) >= int64_t(lineHalf) * 4096;
    if (int64_t(ux) * bx + int64_t(uy) * by >= int64_t(kWedgeCos) * 4096 && !isOffMiddle)
        return;
    x = bodyX;
    y = bodyY;
    path.erase(path.begin(), path.begin() + skip);
    ux = bx;
    uy = by;
}

// How dark a pixel of the page is, 0 paper .. 255 black; 0 off the page.
int32_t Engine::Ink(int32_t x, int32_t y) const
{
    if (!IsInside(x, y))
        return 0;
    const PixelView& image = job.image;
    const bool isCmyk = job.imageMode == plugInModeCMYKColor;
    const int32_t planes = isCmyk ? 1 : std::min(job.channelCount, 3);
    const uint8_t* pixel = image.Pixel(x, y) + int64_t(isCmyk ? 3 : 0) * image.planeStep;
    int32_t sum = 0;
    for (int32_t k = 0; k < planes; ++k)
        sum += pixel[k * image.planeStep];
    return 255 - sum / planes;
}

// The line's width across the skeleton at path[at] in 1/16 pixel, from the grey of the
// anti-aliased page rather than the count of line pixels: a line one and a half pixels
// wide reads as such, whatever its slant. The ink is sampled every half pixel along the
// normal, between pixel centres by bilinear weights, out to where it ends on each side;
// ink fainter than an eighth is taken for the paper's own grain and ends it.
int32_t Engine::InkWidth16(const std::vector<int32_t>& path, size_t at) const
{
    const size_t before = at >= 2 ? at - 2 : 0;
    const size_t after = std::min(at + 2, path.size() - 1);
    const int64_t dx = XOf(path[after]) - XOf(path[before]);
    const int64_t dy = YOf(path[after]) - YOf(path[before]);
    const int64_t length = IntSqrt(dx * dx + dy * dy);
    if (length == 0)
        return 16;
    const int64_t nx = -dy * 4096 / length;
    const int64_t ny = dx * 4096 / length;
    // Positions in 1/256 pixel, pixel centres at whole pixels.
    const int64_t x0 = int64_t(XOf(path[at])) * 256;
    const int64_t y0 = int64_t(YOf(path[at])) * 256;
    const auto sample = [&](int32_t half) {
        const int64_t px = x0 + nx * half / 32;
        const int64_t py = y0 + ny * half / 32;
        const int32_t fx = int32_t(px >> 8), fy = int32_t(py >> 8);
        const int64_t ax = px & 255, ay = py & 255;
        const int64_t top = Ink(fx, fy) * (256 - ax) + Ink(fx + 1, fy) * ax;
        const int64_t bottom = Ink(fx, fy + 1) * (256 - ax) + Ink(fx + 1, fy + 1) * ax;
        return (top * (256 - ay) + bottom * ay) >> 16;
    };
    const int64_t middle = sample(0);
    int64_t sum = middle < kFaintInk ? 0 : middle;
    for (const int32_t side : {1, -1}) {
        int32_t blanks = 0;
        for (int32_t half = 1; half <= 4 * kMaxHalfWidth && blanks < 2; ++half) {
            const int64_t ink = sample(side * half);
            if (ink < kFaintInk) {
                ++blanks;
                continue;
            }
            sum += ink;
            blanks = 0;
        }
    }
    // Half-pixel samples: the width is half their sum, in 1/255 of full ink.
    return int32_t(sum * 8 / 255);
}

// A stroke that narrows towards its end was drawn to end there, as pens end folds, hair and
// free strokes; a line cut by a gap keeps its width up to the cut. Widths are read from the
// grey of the page, so that lines two or three pixels wide show their taper too: the end
// tapers when near it the line is at most two thirds as wide as further back. (Lines cut
// by gaps measured no narrower than three quarters of their width; tapered ends, under
// three fifths.)
bool Engine::IsTapered(const std::vector<int32_t>& path) const
{
    const size_t n = path.size();
    if (n < 12)
        return false;
    // The middle of three widths near the end, so that one ragged pixel decides nothing.
    int32_t near[3] = {InkWidth16(path, 1), InkWidth16(path, 2), InkWidth16(path, 3)};
    std::sort(near, near + 3);
    // Further back, the middle of five widths over the far half of the walk, so that a
    // junction or a crossing line at its far end does not widen the line.
    int32_t back[5];
    for (size_t k = 0; k < 5; ++k)
        back[k] = InkWidth16(path, n / 2 + (n - 1 - n / 2) * k / 4);
    std::sort(back, back + 5);
    return back[2] >= 16 && near[1] * 3 <= back[2] * 2;
}

// A closure's path must leave its own line, cross one run of paper no longer than the
// maximum gap, and stay in line or closures from there on.
PathCheck Engine::CheckPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    PathCheck check;
    int phase = 0; // 0 own line, 1 paper, 2 the line met
    bool isBroken = false;
    WalkPath(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
        if (!IsInside(x, y)) {
            isBroken = true;
            return false;
        }
        const bool isWall = (bits[size_t(Index(x, y))] & kWall) != 0;
        if (phase == 0 && isWall)
            check.leaveX = x, check.leaveY = y;
        if (phase == 0 && !isWall) {
            phase = 1;
            check.firstX = x, check.firstY = y;
        }
        if (phase == 1) {
            if (isWall)
                phase = 2, check.enterX = x, check.enterY = y;
            else
                check.lastX = x, check.lastY = y;
        } else if (phase == 2 && !isWall) {
            isBroken = true;
            return false;
        }
        return true;
    });
    if (isBroken || phase != 2)
        return check;
    check.gap16 = Length16(check.lastX - check.firstX, check.lastY - check.firstY) + 16;
    check.isValid = check.gap16 <= int64_t(job.settings.maxGap) * 16;
    return check;
}

int32_t BrushRadius(int32_t halfWidth) { return std::clamp(halfWidth - 1, 0, 3); }

// The ends sorted into square cells, so that the ends near a point are found by looking
// at the cells around it.
class EndGrid {
public:
    EndGrid(const std::vector<End>& ends, int32_t width, int32_t height, int32_t cell)
        : cell(cell), columns(width / cell + 1), rows(height / cell + 1)
    {
        cellStart.assign(size_t(columns) * rows + 1, 0);
        for (const End& end : ends)
            ++cellStart[CellOf(end) + 1];
        for (size_t k = 1; k < cellStart.size(); ++k)
            cellStart[k] += cellStart[k - 1];
        byCell.resize(ends.size());
        std::vector<int32_t> next(cellStart.begin(), cellStart.end() - 1);
        for (int32_t i = 0; i < int32_t(ends.size()); ++i)
            byCell[size_t(next[CellOf(ends[size_t(i)])]++)] = i;
    }

    // Calls visit(j) for every end in the cells within `reach` cells of the end's own, in
    // a fixed order.
    template <class Visit>
    void ForEachNear(const End& end, int32_t reach, Visit visit) const
    {
        const int32_t cx = end.x / cell;
        const int32_t cy = end.y / cell;
        for (int32_t gy = std::max(cy - reach, 0); gy <= std::min(cy + reach, rows - 1); ++gy)
            for (int32_t gx = std::max(cx - reach, 0); gx <= std::min(cx + reach, columns - 1); ++gx) {
                const size_t c = size_t(gy) * columns + gx;
                for (int32_t k = cellStart[c]; k < cellStart[c + 1]; ++k)
                    visit(byCell[size_t(k)]);
            }
    }

private:
    size_t CellOf(const End& end) const { return size_t(end.y / cell) * columns + end.x / cell; }

    int32_t cell;
    int32_t columns;
    int32_t rows;
    std::vector<int32_t> cellStart;
    std::vector<int32_t> byCell;
};

// Lettering, hatching and hair crowd many line ends together; an outline's gap has its two.
// Where more than kBusyEnds ends lie within three maximum gaps of an end, it makes no
// closures: there a closure would more likely join strokes than mend an outline. (A line
// broken by several gaps a little apart still has only a few ends that near.)
void Engine::MarkBusyEnds()
{
    const int64_t radius = 3 * int64_t(job.settings.maxGap);
    const EndGrid grid(ends, width, height, int32_t(radius));
    for (End& a : ends) {
        int32_t near = 0;
        grid.ForEachNear(a, 1, [&](int32_t j) {
            const int64_t dx = ends[size_t(j)].x - a.x;
            const int64_t dy = ends[size_t(j)].y - a.y;
            near += dx * dx + dy * dy <= radius * radius;
        });
        a.isBusy = near - 1 > kBusyEnds;
    }
    MarkRowsOfEnds();
}

// Hatching ends its strokes side by side, all pointing the same way; a cut outline leaves
// two ends facing each other. An end with two or more ends beside it within two maximum
// gaps, pointing within 20 degrees of its own direction, is one of such a row: a stroke
// pointing at a line from there was drawn to stop short of it, and a closure would cut the
// paper between the strokes into slivers. (Two ends side by side, as a sleeve's two
// outlines stopping short of a cuff, may still be closed.)
void Engine::MarkRowsOfEnds()
{
    const int64_t radius = 2 * int64_t(job.settings.maxGap);
    const EndGrid grid(ends, width, height, int32_t(radius));
    for (End& a : ends) {
        int32_t beside = 0;
        grid.ForEachNear(a, 1, [&](int32_t j) {
            const End& b = ends[size_t(j)];
            const int64_t dx = b.x - a.x;
            const int64_t dy = b.y - a.y;
            if ((dx == 0 && dy == 0) || dx * dx + dy * dy > radius * radius)
                return;
            if (int64_t(a.ux) * b.ux + int64_t(a.uy) * b.uy < int64_t(kParallelCos) * 4096)
                return;
            const int64_t ahead = a.ux * dx + a.uy * dy;
            const int64_t across = a.ux * dy - a.uy * dx;
            beside += (across < 0 ? -across : across) >= (ahead < 0 ? -ahead : ahead);
        });
        a.isInRow = beside >= 2;
    }
    MarkStubsInText();
}

// Lettering drawn over a figure's outline or touching a balloon joins the outline's shape,
// and its strokes end there as short stubs (the stem of a T, the leg of an n). A stub with
// three or more shapes of lettering size within two maximum gaps belongs to the text: a
// closure from it would knit the letters to the lines round them. A line cut by a gap
// leaves a stub only right beside a junction, and seldom in the middle of text.
void Engine::MarkStubsInText()
{
    const int64_t radius = 2 * int64_t(job.settings.maxGap);
    const EndGrid grid(letters, width, height, int32_t(radius));
    for (End& a : ends) {
        if (!a.isStub)
            continue;
        int32_t near = 0;
        grid.ForEachNear(a, 1, [&](int32_t j) {
            const int64_t dx = letters[size_t(j)].x - a.x;
            const int64_t dy = letters[size_t(j)].y - a.y;
            near += dx * dx + dy * dy <= radius * radius;
        });
        a.isInText = near >= 3;
    }
}

void Engine::AddEndToEnd()
{
    const int64_t maxGap = job.settings.maxGap;
    const EndGrid grid(ends, width, height, int32_t(maxGap) + 2 * kMaxTip + 2);
    for (int32_t i = 0; i < int32_t(ends.size()); ++i) {
        const End& a = ends[size_t(i)];
        if (a.isBusy || a.isTapered || a.isInText)
            continue;
        grid.ForEachNear(a, 1, [&](int32_t j) {
            if (j <= i)
                return;
            const End& b = ends[size_t(j)];
            if (((a.isSmall || b.isSmall) && a.shape != b.shape) || b.isTapered || b.isBusy || b.isInText)
                return;
            const int64_t dx = b.x - a.x;
            const int64_t dy = b.y - a.y;
            const int64_t reach = maxGap + a.tip + b.tip + 2;
            if (dx * dx + dy * dy > reach * reach || (dx == 0 && dy == 0))
                return;
            const int64_t length16 = Length16(dx, dy);
            const int64_t cosA = (a.ux * dx + a.uy * dy) * 16 / length16;
            const int64_t cosB = -(b.ux * dx + b.uy * dy) * 16 / length16;
            if (cosA < kConeCos || cosB < kConeCos)
                return;
            // Between ends inside thin slanted lines the straight path may step out of its
            // own line's staircase and back: then the closure runs between the lines' tips.
            ClosureStroke stroke{a.x, a.y, b.x, b.y, BrushRadius(std::min(a.halfWidth, b.halfWidth))};
            PathCheck path = CheckPath(a.x, a.y, b.x, b.y);
            if (!path.isValid) {
                stroke.x0 = a.tipX, stroke.y0 = a.tipY, stroke.x1 = b.tipX, stroke.y1 = b.tipY;
                path = CheckPath(a.tipX, a.tipY, b.tipX, b.tipY);
            }
            if (!path.isValid)
                return;
            Candidate candidate;
            candidate.cost = path.gap16 * 8 + (4096 - cosA) / 8 + (4096 - cosB) / 8;
            candidate.first = i;
            candidate.second = j;
            candidate.stroke = stroke;
            candidates.push_back(candidate);
        });
    }
}

// Marks as visited the line pixels joined to an end's pixel within `radius` (Chebyshev) of
// it, eight-connected as lines join: the end's own line about it.
void Engine::MarkLineAround(const End& end, int32_t radius, std::vector<int32_t>& marked)
{
    marked.clear();
    const int32_t start = Index(end.x, end.y);
    if ((bits[size_t(start)] & kLine) == 0)
        return;
    bits[size_t(start)] |= kVisited;
    marked.push_back(start);
    for (size_t k = 0; k < marked.size(); ++k) {
        for (const int32_t step : ring) {
            const int32_t n = marked[k] + step;
            if ((bits[size_t(n)] & (kLine | kVisited)) != kLine)
                continue;
            if (std::abs(XOf(n) - end.x) > radius || std::abs(YOf(n) - end.y) > radius)
                continue;
            bits[size_t(n)] |= kVisited;
            marked.push_back(n);
        }
    }
}

// From every end, the cheapest of the rays across its cone that meets a line. An end that
// merely points at a line is weaker evidence of a gap than two ends facing each other, and
// is trusted across two thirds of the maximum gap only: a pen stopping short of a line
// stops a few pixels short, while a stroke ending a long way from a line ends there. A ray
// that steps out of its own line at a corner of its staircase and back into it a pixel on
// has met no other line.
void Engine::AddEndToLine()
{
    const int32_t maxGap = job.settings.maxGap;
    std::vector<int32_t> ownLine;
    for (int32_t i = 0; i < int32_t(ends.size()); ++i) {
        const End& a = ends[size_t(i)];
        if (a.isTapered || a.isBusy || a.isInRow || a.isInText)
            continue;
        MarkLineAround(a, 2 * a.halfWidth + a.tip + 2, ownLine);
        Candidate best;
        best.cost = -1;
        for (const auto& rotation : kRays) {
            const int64_t rx = (int64_t(a.ux) * rotation[0] - int64_t(a.uy) * rotation[1]) / 4096;
            const int64_t ry = (int64_t(a.ux) * rotation[1] + int64_t(a.uy) * rotation[0]) / 4096;
            const int32_t reach = a.halfWidth * 2 + a.tip + maxGap + 4 + 2 * kMaxHalfWidth;
            const int32_t farX = a.x + ScaleDown(rx * reach);
            const int32_t farY = a.y + ScaleDown(ry * reach);
            // Along the ray to the first line after paper, and through that line to learn
            // how deep it is there.
            int phase = 0;
            int32_t depth = 0;
            int32_t ownSteps = 0;
            int32_t hitX = 0, hitY = 0;
            bool isLost = false;
            WalkPath(a.x, a.y, farX, farY, [&](int32_t x, int32_t y) {
                if (!IsInside(x, y)) {
                    isLost = phase < 2;
                    return false;
                }
                const bool isLine = (bits[size_t(Index(x, y))] & kLine) != 0;
                if (phase == 0) {
                    if (isLine) {
                        ++ownSteps;
                        return true;
                    }
                    phase = 1;
                }
                if (phase == 1) {
                    if (!isLine)
                        return true;
                    phase = 2;
                }
                if (!isLine || depth == 2 * kMaxHalfWidth)
                    return false;
                if (depth == 0) {
                    if ((bits[size_t(Index(x, y))] & kVisited) != 0) {
                        isLost = true;
                        return false;
                    }
                    hitX = x, hitY = y;
                }
                ++depth;
                return true;
            });
            if (isLost || phase != 2 || ownSteps > std::max(2 * a.halfWidth, a.tip + a.halfWidth) + 2)
                continue;
            const int32_t hitShape = labels[size_t(Index(hitX, hitY))];
            if ((a.isSmall || IsSmallShape(Index(hitX, hitY))) && a.shape != hitShape)
                continue;
            const PathCheck path = CheckPath(a.x, a.y, hitX, hitY);
            if (!path.isValid || path.gap16 * 3 > int64_t(maxGap) * 32)
                continue;
            const int64_t cost = path.gap16 * 8 + (4096 - rotation[0]) / 8 + kToLinePenalty;
            if (best.cost >= 0 && cost >= best.cost)
                continue;
            best.cost = cost;
            best.first = i;
            best.second = -1;
            // The brush stays within the line met, so that it never shows beyond it.
            best.stroke = {a.x, a.y, hitX, hitY, std::min(BrushRadius(a.halfWidth), depth - 1)};
        }
        for (const int32_t index : ownLine)
            bits[size_t(index)] &= uint8_t(~kVisited);
        if (best.cost >= 0)
            candidates.push_back(best);
    }
}

// A bounded fill of the paper from a pixel, beside a closure across `gap16` of paper:
// answers whether what it reaches may be cut off, which it may when it is not closed within
// the bound, or when it is closed but neither smaller than the smallest area nor a sliver.
// A sliver, as between two hatching strokes, is long (its bounding box's diagonal squared
// more than six times its area) and on average no wider than twice the gap and 8 pixels
// (its area over that diagonal): a long area much wider than the gap is a real area behind
// a narrow gap. Leaves the pixels it met marked in `queue` and in the mask.
bool Engine::MayCutOff(int32_t seed, int64_t gap16, std::vector<int32_t>& queue)
{
    const size_t start = queue.size();
    const int64_t maxGap = job.settings.maxGap;
    const size_t bound = std::max<size_t>(job.settings.minArea, size_t(16 * maxGap * maxGap));
    if ((bits[size_t(seed)] & kVisited) != 0)
        return true; // the other side's fill came here: one area on both sides
    bits[size_t(seed)] |= kVisited;
    queue.push_back(seed);
    const int32_t steps[4] = {-stride, 1, stride, -1};
    for (size_t k = start; k < queue.size(); ++k) {
        if (queue.size() - start >= bound)
            return true;
        const int32_t index = queue[k];
        for (const int32_t step : steps) {
            const int32_t n = index + step;
            if ((bits[size_t(n)] & (kWall | kVisited | kOutside)) != 0)
                continue;
            bits[size_t(n)] |= kVisited;
            queue.push_back(n);
        }
    }
    const int64_t area = int64_t(queue.size() - start);
    if (area < int64_t(job.settings.minArea))
        return false;
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (size_t k = start; k < queue.size(); ++k) {
        const int32_t x = XOf(queue[k]);
        const int32_t y = YOf(queue[k]);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const int64_t w = right - left + 1;
    const int64_t h = bottom - top + 1;
    const int64_t diagonal2 = w * w + h * h;
    const int64_t sliverWidth16 = 2 * gap16 + 8 * 16;
    const bool isSliver = diagonal2 > 6 * area && area * area * 256 <= diagonal2 * sliverWidth16 * sliverWidth16;
    return !isSliver;
}

// The first paper pixel from (x, y) along the direction (ux, uy) in 1/4096, past the
// closures and at most `steps` pixels away; -1 when a line comes first, as the paper beyond
// a line is another area.
int32_t Engine::PaperAlong(int32_t x, int32_t y, int64_t ux, int64_t uy, int32_t steps) const
{
    for (int32_t k = 1; k <= steps; ++k) {
        const int32_t px = x + ScaleDown(ux * k);
        const int32_t py = y + ScaleDown(uy * k);
        if (!IsInside(px, py))
            return -1;
        const uint8_t b = bits[size_t(Index(px, py))];
        if ((b & kClosure) != 0)
            continue;
        return (b & kLine) != 0 ? -1 : Index(px, py);
    }
    return -1;
}

// The first paper pixel beside the middle of a closure, on one side (1 or -1) of it, past
// its brush and at most `extra` pixels beyond; -1 when lines come first. Where a slanted
// line was cut by a narrow upright or level strip, the line stands right beside the
// closure across it, and the paper lies along the strip: the two steps along the axes
// that lead to the same side are tried too.
int32_t Engine::SideSeed(const ClosureStroke& stroke, int32_t midX, int32_t midY, int32_t side, int32_t extra) const
{
    const int64_t dx = stroke.x1 - stroke.x0;
    const int64_t dy = stroke.y1 - stroke.y0;
    const int64_t length = IntSqrt(dx * dx + dy * dy);
    if (length == 0)
        return -1;
    const int64_t nx = -dy * 4096 / length * side;
    const int64_t ny = dx * 4096 / length * side;
    const int32_t steps = stroke.radius + extra;
    int32_t seed = PaperAlong(midX, midY, nx, ny, steps);
    if (seed < 0 && nx != 0)
        seed = PaperAlong(midX, midY, nx > 0 ? 4096 : -4096, 0, steps);
    if (seed < 0 && ny != 0)
        seed = PaperAlong(midX, midY, 0, ny > 0 ? 4096 : -4096, steps);
    return seed;
}

// With the stroke drawn, the paper on neither side of its middle may be a pocket or a
// sliver that the closure cuts off.
bool Engine::LeavesNoPocket(const ClosureStroke& stroke, const PathCheck& path)
{
    const int32_t midX = (path.firstX + path.lastX) / 2;
    const int32_t midY = (path.firstY + path.lastY) / 2;
    std::vector<int32_t> queue;
    bool isOpen = true;
    for (const int32_t side : {1, -1}) {
        // Across a short gap the ragged corners of the two ends may stand right beside its
        // middle: the paper is then sought beside either end of the gap too.
        int32_t seed = SideSeed(stroke, midX, midY, side, 4);
        if (seed < 0)
            seed = SideSeed(stroke, path.firstX, path.firstY, side, 4);
        if (seed < 0)
            seed = SideSeed(stroke, path.lastX, path.lastY, side, 4);
        isOpen = seed >= 0 && MayCutOff(seed, path.gap16, queue);
        if (!isOpen)
            break;
    }
    for (const int32_t index : queue)
        bits[size_t(index)] &= uint8_t(~kVisited);
    return isOpen;
}

bool Engine::Choose(std::vector<ClosureStroke>& strokes)
{
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        if (a.first != b.first)
            return a.first < b.first;
        return a.second < b.second;
    });
    std::vector<bool> isUsed(ends.size(), false);
    std::vector<int32_t> stamped;
    for (size_t k = 0; k < candidates.size(); ++k) {
        if ((k & 255) == 255 && !Report(80 + int32_t(int64_t(k) * 10 / int64_t(candidates.size()))))
            return false;
        const Candidate& candidate = candidates[k];
        if (isUsed[size_t(candidate.first)] || (candidate.second >= 0 && isUsed[size_t(candidate.second)]))
            continue;
        const ClosureStroke& stroke = candidate.stroke;
        // Closures chosen before may have closed this gap already, or now lie across it.
        const PathCheck path = CheckPath(stroke.x0, stroke.y0, stroke.x1, stroke.y1);
        if (!path.isValid)
            continue;
        // A line end found by thinning may lie well inside a thick line, and a stroke from
        // there would show beside the line wherever it strays from the line's middle: only
        // the part from the line left to the line met is drawn.
        const ClosureStroke drawn{path.leaveX, path.leaveY, path.enterX, path.enterY, stroke.radius};
        stamped.clear();
        ForEachStrokePixel(drawn, [&](int32_t x, int32_t y) {
            if (!IsInside(x, y))
                return;
            uint8_t& b = bits[size_t(Index(x, y))];
            if ((b & kClosure) == 0) {
                b |= kClosure;
                stamped.push_back(Index(x, y));
            }
        });
        if (!LeavesNoPocket(stroke, path)) {
            for (const int32_t index : stamped)
                bits[size_t(index)] &= uint8_t(~kClosure);
            continue;
        }
        isUsed[size_t(candidate.first)] = true;
        if (candidate.second >= 0)
            isUsed[size_t(candidate.second)] = true;
        strokes.push_back(drawn);
        chosen.push_back({stroke, (path.firstX + path.lastX) / 2, (path.firstY + path.lastY) / 2});
    }
    return true;
}

// A label of 0 for every pixel, in slices: the first time, a page of A4 at 600 dpi takes
// a good part of a second to get the memory, and the host may ask to stop meanwhile.
bool Engine::ClearLabels()
{
    constexpr size_t kSlice = size_t(1) << 21;
    labels.clear();
    labels.reserve(bits.size());
    while (labels.size() < bits.size()) {
        labels.resize(std::min(bits.size(), labels.size() + kSlice), 0);
        if (!Report(reported))
            return false;
    }
    return true;
}

// Labels the run of open pixels through `start`, and every run joined to it above or below
// (diagonally too `withCorners`), with `label`, span by span so that the stack stays small.
// `onRun(first, last)` sees each run once. Answers false when the host asked to stop, as
// one shape or area may cover most of a page.
template <class IsOpen, class OnRun>
bool Engine::LabelRuns(int32_t start, int32_t label, bool withCorners, IsOpen isOpen, OnRun onRun)
{
    const int32_t reach = withCorners ? 1 : 0;
    seeds.push_back(start);
    while (!seeds.empty()) {
        const int32_t seed = seeds.back();
        seeds.pop_back();
        if (!isOpen(seed))
            continue;
        int32_t first = seed;
        int32_t last = seed;
        while (isOpen(first - 1))
            --first;
        while (isOpen(last + 1))
            ++last;
        for (int32_t i = first; i <= last; ++i)
            labels[size_t(i)] = label;
        onRun(first, last);
        if ((++runsLabelled & 0xFFF) == 0 && !Report(reported)) {
            seeds.clear();
            return false;
        }
        for (const int32_t step : {-stride, stride}) {
            bool isInRun = false;
            for (int32_t i = first - reach; i <= last + reach; ++i) {
                const bool isSeed = isOpen(i + step);
                if (isSeed && !isInRun)
                    seeds.push_back(i + step);
                isInRun = isSeed;
            }
        }
    }
    return true;
}

// Labels the eight-connected shapes of line and measures them. A shape less than two
// maximum gaps a side (a letter, a mark) may close a gap of its own, but closures from it
// to another shape would knit lettering together or onto the balloon round it. Shapes
// shorter than the maximum gap are specks, such as the crumbs a pen leaves where it lifts.
bool Engine::MeasureShapes()
{
    if (!ClearLabels())
        return false;
    shapeSides.assign(1, 0);
    const auto isOpen = [&](int32_t index) { return labels[size_t(index)] == 0 && (bits[size_t(index)] & kLine) != 0; };
    for (const int32_t start : skeleton) {
        if (!isOpen(start))
            continue;
        const int32_t label = int32_t(shapeSides.size());
        int32_t left = width, right = -1, top = height, bottom = -1;
        const bool isLabelled = LabelRuns(start, label, true, isOpen, [&](int32_t first, int32_t last) {
            const int32_t y = YOf(first);
            left = std::min(left, XOf(first)), right = std::max(right, XOf(last));
            top = std::min(top, y), bottom = std::max(bottom, y);
        });
        if (!isLabelled)
            return false;
        const int32_t side = std::max(right - left, bottom - top) + 1;
        shapeSides.push_back(side);
        if (side < 2 * int32_t(job.settings.maxGap) && 4 * side >= int32_t(job.settings.maxGap)) {
            End letter;
            letter.x = (left + right) / 2;
            letter.y = (top + bottom) / 2;
            letters.push_back(letter);
        }
    }
    return Report(20);
}

// Every four-connected run of paper gets a label of its own (from 1; walls keep 0).
bool Engine::LabelAreas()
{
    if (!ClearLabels())
        return false;
    int32_t next = 0;
    const auto isOpen = [&](int32_t index) {
        return labels[size_t(index)] == 0 && (bits[size_t(index)] & (kWall | kOutside)) == 0;
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t start = Index(x, y);
            if (isOpen(start) && !LabelRuns(start, ++next, false, isOpen, [](int32_t, int32_t) {}))
                return false;
        }
    }
    return true;
}

// A closure whose two sides still meet round its ends, with every closure drawn, keeps no
// area from another: it would only be a stray black stroke (between letters, say, or on an
// outline whose other gap stays open). Dropping such closures changes no area's extent, so
// one pass over them is enough.
bool Engine::KeepSeparating(std::vector<ClosureStroke>& strokes)
{
    if (strokes.empty())
        return true;
    if (!LabelAreas() || !Report(95))
        return false;
    std::vector<ClosureStroke> kept;
    for (size_t k = 0; k < strokes.size(); ++k) {
        const Chosen& c = chosen[k];
        const int32_t a = SideSeed(c.stroke, c.midX, c.midY, 1, 8);
        const int32_t b = SideSeed(c.stroke, c.midX, c.midY, -1, 8);
        if (a < 0 || b < 0 || labels[size_t(a)] != labels[size_t(b)])
            kept.push_back(strokes[k]);
    }
    strokes.swap(kept);
    return true;
}

} // namespace

bool AreValid(const CloseGapsSettings& settings)
{
    return settings.maxGap >= 1 && settings.maxGap <= kMaxGapLimit && settings.lineLevel >= 1 &&
           settings.minArea <= kMinAreaLimit;
}

bool FindClosures(const CloseGapsJob& job, CloseGapsHost* host, std::vector<ClosureStroke>& strokes)
{
    assert(AreValid(job.settings));
    strokes.clear();
    Engine engine(job, host);
    if (!engine.Run(strokes)) {
        strokes.clear();
        return false;
    }
    return true;
}

void DrawClosures(const PixelView& image, int32_t channelCount, int16_t imageMode,
                  const std::vector<ClosureStroke>& strokes)
{
    const bool isCmyk = imageMode == plugInModeCMYKColor;
    for (const ClosureStroke& stroke : strokes) {
        ForEachStrokePixel(stroke, [&](int32_t x, int32_t y) {
            if (uint32_t(x) >= uint32_t(image.width) || uint32_t(y) >= uint32_t(image.height))
                return;
            uint8_t* pixel = image.Pixel(x, y);
            if (isCmyk) {
                // Bytes hold 255 minus the ink: no colour ink, full black ink.
                for (int32_t k = 0; k < std::min(channelCount, 3); ++k)
                    pixel[k * image.planeStep] = 255;
                if (channelCount >= 4)
                    pixel[3 * image.planeStep] = 0;
            } else {
                for (int32_t k = 0; k < std::min(channelCount, 3); ++k)
                    pixel[k * image.planeStep] = 0;
            }
        });
    }
}

bool CloseGaps(const CloseGapsJob& job, CloseGapsHost* host)
{
    std::vector<ClosureStroke> strokes;
    if (!FindClosures(job, host, strokes))
        return false;
    DrawClosures(job.image, job.channelCount, job.imageMode, strokes);
    return true;
}
