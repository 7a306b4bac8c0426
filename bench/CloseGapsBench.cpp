// closegaps-bench: how well the gap-closing engine, followed by Torvin's fill, keeps the
// areas of generated pages apart, and how long it takes against OpenCV's read + label +
// write pipeline on the same page.
//
//   closegaps-bench [--pictures=FOLDER] [--max-gap=N] [--line-level=N] [--min-area=N]
//                   [--dpi=300|600|both] [--pages=N] [--cuts=across|upright]
//
// Pages are A4 at 300 and 600 dpi, of three kinds (comic panels; large figures drawn over
// one another; lettering and hatching), each drawn once whole to know its areas and once
// with lines cut across by gaps of 1, 2, 3, 5, 8 and 12 pixels (twice that at 600 dpi).
// With --cuts=upright, each gap is erased by an upright strip, as a square eraser does,
// rather than across the line: the gap along the line is the same, its ends are slanted.
// Scored as a colourist sees the flats:
//   - a gap leaks when the two areas it separates end up one flat;
//   - an area is split when a second flat covers more than 10 % of it and more than 50 px;
//   - a merge is two neighbouring areas with no gap between them that end up one flat.
// With --pictures, every gapped page is written with its closures in red. With
// CLOSEGAPS_BENCH_LEAKS set, every gap that leaks is named on stderr; with
// CLOSEGAPS_BENCH_SPLITS, every area split and every closure made on a page without gaps.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <unistd.h>

#include "LineArtPage.h"
#include "OpenCvFlats.h"
#include "QuietFillHost.h"
#include "closegaps/CloseGaps.h"
#include "hostapi/PluginInterface.h"

namespace {

// Page drawing --------------------------------------------------------------------------

struct Point {
    double x, y;
};

// One stroke of the pen: a polyline of constant width; closed strokes return to the start.
struct Stroke {
    std::vector<Point> points;
    double width = 3;
    bool isClosed = false;
    bool mayBeCut = true; // outlines of areas; hatching, letters and free strokes are never cut
    // Strokes drawn to end free narrow over their last third, as a pen lifts.
    bool tapersAtStart = false;
    bool tapersAtEnd = false;
};

class Page {
public:
    Page(int32_t width, int32_t height) : width(width), height(height), ink(size_t(width) * height, 0) {}

    // Anti-aliased: a pixel's ink is how far it lies inside the stroke's edge, up to full.
    void Draw(const Stroke& stroke)
    {
        const size_t n = stroke.points.size();
        const size_t segments = stroke.isClosed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const double t = (i + 0.5) / double(segments);
            double factor = 1;
            if (stroke.tapersAtStart)
                factor = std::min(factor, t / 0.35);
            if (stroke.tapersAtEnd)
                factor = std::min(factor, (1 - t) / 0.35);
            DrawSegment(stroke.points[i], stroke.points[(i + 1) % n], stroke.width * std::max(factor, 0.3));
        }
    }

    void DrawSegment(Point a, Point b, double w)
    {
        const double r = w / 2 + 1;
        const int32_t x0 = std::max(0, int32_t(std::floor(std::min(a.x, b.x) - r)));
        const int32_t x1 = std::min(width - 1, int32_t(std::ceil(std::max(a.x, b.x) + r)));
        const int32_t y0 = std::max(0, int32_t(std::floor(std::min(a.y, b.y) - r)));
        const int32_t y1 = std::min(height - 1, int32_t(std::ceil(std::max(a.y, b.y) + r)));
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = px - t * dx, ey = py - t * dy;
                const double d = std::sqrt(ex * ex + ey * ey);
                const double cover = std::clamp(w / 2 + 0.5 - d, 0.0, 1.0);
                uint8_t& v = ink[size_t(y) * width + x];
                v = std::max(v, uint8_t(std::lround(cover * 255)));
            }
    }

    int32_t width, height;
    std::vector<uint8_t> ink; // 0 paper .. 255 full ink
};

struct Gap {
    int32_t areaA, areaB;
    int32_t length; // in pixels at 300 dpi
    int32_t x, y;
};

constexpr int32_t kGapLengths[] = {1, 2, 3, 5, 8, 12};

enum class Kind { Panels, Figures, Lettering };
const char* KindName(Kind kind)
{
    return kind == Kind::Panels ? "panels" : kind == Kind::Figures ? "figures" : "lettering";
}

class Generator {
public:
    Generator(uint32_t seed, double scale) : random(seed), scale(scale) {}

    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
    int32_t Int(int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(random); }
    double Width(double a, double b) { return Uniform(a, b) * scale; }

    Stroke Ellipse(double cx, double cy, double rx, double ry, double angle, double w)
    {
        Stroke s;
        const int n = std::max(24, int(std::max(rx, ry) / 3));
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * i / n;
            const double x = rx * std::cos(t), y = ry * std::sin(t);
            s.points.push_back({cx + x * std::cos(angle) - y * std::sin(angle),
                                cy + x * std::sin(angle) + y * std::cos(angle)});
        }
        s.width = w;
        s.isClosed = true;
        return s;
    }

    Stroke Arc(double cx, double cy, double rx, double ry, double from, double to, double w)
    {
        Stroke s;
        const int n = std::max(8, int(std::max(rx, ry) * std::abs(to - from) / 3));
        for (int i = 0; i <= n; ++i) {
            const double t = from + (to - from) * i / n;
            s.points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
        }
        s.width = w;
        s.mayBeCut = false;
        return s;
    }

    Stroke Line(Point a, Point b, double w, bool mayBeCut)
    {
        Stroke s;
        const int n = std::max(2, int(std::hypot(b.x - a.x, b.y - a.y) / 4));
        for (int i = 0; i <= n; ++i)
            s.points.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
        s.width = w;
        s.mayBeCut = mayBeCut;
        return s;
    }

    // A limb: a bent tube, closed round both ends.
    Stroke Limb(Point a, Point b, double thickness, double bend, double w)
    {
        Stroke s;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        const double nx = -dy / length, ny = dx / length;
        const int n = std::max(8, int(length / 4));
        std::vector<Point> left, right;
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n;
            const double off = bend * std::sin(M_PI * t);
            const double cx = a.x + dx * t + nx * off, cy = a.y + dy * t + ny * off;
            left.push_back({cx + nx * thickness, cy + ny * thickness});
            right.push_back({cx - nx * thickness, cy - ny * thickness});
        }
        s.points = left;
        // Round end at b, then back along the other side, round end at a.
        for (int i = 1; i < 8; ++i) {
            const double t = M_PI * i / 8;
            const double ux = dx / length, uy = dy / length;
            const Point& c = left.back();
            const Point& d = right.back();
            const double mx = (c.x + d.x) / 2, my = (c.y + d.y) / 2;
            s.points.push_back({mx + nx * thickness * std::cos(t) + ux * thickness * std::sin(t),
                                my + ny * thickness * std::cos(t) + uy * thickness * std::sin(t)});
        }
        for (auto it = right.rbegin(); it != right.rend(); ++it)
            s.points.push_back(*it);
        for (int i = 1; i < 8; ++i) {
            const double t = M_PI * i / 8;
            const double ux = -dx / length, uy = -dy / length;
            const Point& c = right.front();
            const Point& d = left.front();
            const double mx = (c.x + d.x) / 2, my = (c.y + d.y) / 2;
            s.points.push_back({mx - nx * thickness * std::cos(t) + ux * thickness * std::sin(t),
                                my - ny * thickness * std::cos(t) + uy * thickness * std::sin(t)});
        }
        s.width = w;
        s.isClosed = true;
        return s;
    }

    // A wavy line from one point to another.
    Stroke Wave(Point a, Point b, double amplitude, double waves, double w, bool mayBeCut)
    {
        Stroke s;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        const double nx = -dy / length, ny = dx / length;
        const int n = std::max(8, int(length / 4));
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n;
            const double off = amplitude * std::sin(2 * M_PI * waves * t);
            s.points.push_back({a.x + dx * t + nx * off, a.y + dy * t + ny * off});
        }
        s.width = w;
        s.mayBeCut = mayBeCut;
        return s;
    }

    // A face: an outline with eyes, a mouth (a free stroke) and hatching on one side.
    void Face(std::vector<Stroke>& strokes, double cx, double cy, double r)
    {
        const double w = Width(2.5, 5);
        strokes.push_back(Ellipse(cx, cy, r, r * Uniform(1.1, 1.35), Uniform(-0.3, 0.3), w));
        const double eye = r * Uniform(0.1, 0.16);
        strokes.push_back(Ellipse(cx - r * 0.4, cy - r * 0.2, eye, eye * 0.8, 0, Width(2, 3)));
        strokes.push_back(Ellipse(cx + r * 0.4, cy - r * 0.2, eye, eye * 0.8, 0, Width(2, 3)));
        strokes.back().mayBeCut = strokes[strokes.size() - 2].mayBeCut = false;
        strokes.push_back(Arc(cx, cy + r * 0.3, r * 0.45, r * 0.25, 0.2, M_PI - 0.2, Width(2, 3.5)));
        strokes.back().tapersAtStart = strokes.back().tapersAtEnd = true;
        // A line from the outline into the face (a cheek, a strand of hair), ending a few
        // pixels short of the outline across.
        const double angle = Uniform(-2.6, -0.5);
        const Point from{cx + r * std::cos(angle), cy + r * 1.2 * std::sin(angle)};
        const double toward = angle + M_PI + Uniform(-0.3, 0.3);
        Fold(strokes, from, toward, r * Uniform(0.4, 0.7));
        Hatching(strokes, cx + r * 0.55, cy + r * 0.3, r * 0.25, -1.2, Int(4, 8));
    }

    // Parallel short strokes, a few pixels apart.
    void Hatching(std::vector<Stroke>& strokes, double cx, double cy, double length, double angle, int count)
    {
        const double spacing = Uniform(5, 9) * scale;
        const double w = Width(1.5, 2.5);
        const double ux = std::cos(angle), uy = std::sin(angle);
        for (int i = 0; i < count; ++i) {
            const double off = (i - count / 2.0) * spacing;
            const double l = length * Uniform(0.7, 1.0);
            const Point c{cx - uy * off, cy + ux * off};
            strokes.push_back(Line({c.x - ux * l / 2, c.y - uy * l / 2}, {c.x + ux * l / 2, c.y + uy * l / 2}, w, false));
        }
    }

    // Letter-like shapes: small rings and open arcs on rows, as lettering in a balloon.
    void Lettering(std::vector<Stroke>& strokes, double left, double top, double right, double bottom)
    {
        const double size = Uniform(14, 22) * scale;
        const double w = Width(1.8, 3);
        for (double y = top + size; y + size < bottom; y += size * 1.6)
            for (double x = left + size; x + size < right; x += size * Uniform(0.9, 1.3)) {
                const int letter = Int(0, 4);
                const double r = size * 0.4;
                if (letter == 0)
                    strokes.push_back(Ellipse(x, y, r, r * 1.2, 0, w)), strokes.back().mayBeCut = false;
                else if (letter == 1) // c
                    strokes.push_back(Arc(x, y, r, r * 1.2, 0.7, 2 * M_PI - 0.7, w));
                else if (letter == 2) { // e
                    strokes.push_back(Arc(x, y, r, r * 1.2, 0.5, 2 * M_PI, w));
                    strokes.push_back(Line({x - r, y}, {x + r, y}, w, false));
                } else if (letter == 3) // n
                    strokes.push_back(Arc(x, y + r * 0.2, r, r * 1.2, M_PI, 2 * M_PI, w));
                else // l
                    strokes.push_back(Line({x, y - r * 1.4}, {x, y + r * 1.2}, w, false));
            }
    }

    void Balloon(std::vector<Stroke>& strokes, double cx, double cy, double rx, double ry)
    {
        strokes.push_back(Ellipse(cx, cy, rx, ry, 0, Width(2.5, 4)));
        Lettering(strokes, cx - rx * 0.6, cy - ry * 0.55, cx + rx * 0.6, cy + ry * 0.55);
    }

    // A fold: a stroke from an outline into the area, ending free.
    void Fold(std::vector<Stroke>& strokes, Point from, double angle, double length)
    {
        strokes.push_back(Line(from, {from.x + std::cos(angle) * length, from.y + std::sin(angle) * length},
                               Width(2.5, 4.5), false));
        strokes.back().tapersAtEnd = true;
    }

    // Fills a rectangle with a scene of the page's kind.
    void Scene(std::vector<Stroke>& strokes, Kind kind, double l, double t, double r, double b)
    {
        const double w = r - l, h = b - t;
        // Lines from edge to edge run well into the panel border, so they leave no gap.
        const double over = 10 * scale;
        if (kind == Kind::Lettering) {
            Balloon(strokes, l + w * 0.5, t + h * 0.35, w * 0.42, h * 0.28);
            Hatching(strokes, l + w * 0.3, t + h * 0.8, h * 0.15, 0.9, Int(6, 12));
            Hatching(strokes, l + w * 0.7, t + h * 0.8, h * 0.12, -0.4, Int(6, 12));
            strokes.push_back(Wave({l - over, t + h * 0.66}, {r + over, t + h * 0.7}, h * 0.03, 2, Width(2.5, 4), true));
            return;
        }
        const double r0 = std::min(w, h) * Uniform(0.12, 0.2);
        Face(strokes, l + w * Uniform(0.25, 0.4), t + h * Uniform(0.3, 0.45), r0);
        const Point shoulder{l + w * Uniform(0.5, 0.6), t + h * Uniform(0.5, 0.6)};
        const Point hand{l + w * Uniform(0.65, 0.85), t + h * Uniform(0.2, 0.8)};
        const double tube = std::min(w, h) * 0.05;
        strokes.push_back(Limb(shoulder, hand, tube, 0, Width(2.5, 5)));
        // Folds across the sleeve from one side, their free ends 4 to 20 pixels short of the
        // other side.
        for (const double at : {0.35, 0.6}) {
            const double dx = hand.x - shoulder.x, dy = hand.y - shoulder.y;
            const double length = std::hypot(dx, dy);
            const double nx = -dy / length, ny = dx / length;
            const Point side{shoulder.x + dx * at + nx * tube, shoulder.y + dy * at + ny * tube};
            Fold(strokes, side, std::atan2(-ny, -nx) + Uniform(-0.4, 0.4), 2 * tube - Uniform(4, 20) * scale);
        }
        Fold(strokes, {shoulder.x, shoulder.y + std::min(w, h) * 0.05}, Uniform(-1.2, -0.4), 30 * scale);
        // Curves crossing the scene from edge to edge, and a free stroke.
        strokes.push_back(Wave({l - over, t + h * Uniform(0.75, 0.9)}, {r + over, t + h * Uniform(0.75, 0.9)}, h * 0.03,
                               Uniform(0.5, 2), Width(2, 4.5), true));
        if (kind == Kind::Figures)
            strokes.push_back(Wave({l + w * Uniform(0.05, 0.2), t - over}, {l + w * Uniform(0.1, 0.3), b + over},
                                   w * 0.03, Uniform(0.5, 1.5), Width(2, 4), true));
        const Point f{l + w * Uniform(0.2, 0.8), t + h * Uniform(0.6, 0.7)};
        strokes.push_back(Wave(f, {f.x + w * 0.15, f.y + h * 0.03}, 4 * scale, 1, Width(2, 3), false));
        strokes.back().tapersAtStart = strokes.back().tapersAtEnd = true;
    }

    std::vector<Stroke> Strokes(Kind kind, int32_t width, int32_t height)
    {
        std::vector<Stroke> strokes;
        const double margin = 120 * scale, gutter = Uniform(25, 45) * scale;
        const int columns = kind == Kind::Figures ? 1 : 2;
        const int rows = kind == Kind::Figures ? 2 : 3;
        const double cw = (width - 2 * margin - (columns - 1) * gutter) / columns;
        const double ch = (height - 2 * margin - (rows - 1) * gutter) / rows;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const double l = margin + column * (cw + gutter), t = margin + row * (ch + gutter);
                const double w = Width(4, 7);
                Stroke border;
                border.points = {{l, t}, {l + cw, t}, {l + cw, t + ch}, {l, t + ch}};
                // Straight sides sampled finely, so that gaps can be cut anywhere along them.
                Stroke fine;
                for (size_t k = 0; k < 4; ++k) {
                    const Point a = border.points[k], b = border.points[(k + 1) % 4];
                    const int n = int(std::hypot(b.x - a.x, b.y - a.y) / 8);
                    for (int i = 0; i < n; ++i)
                        fine.points.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
                }
                fine.width = w;
                fine.isClosed = true;
                strokes.push_back(fine);
                Scene(strokes, kind, l + w, t + w, l + cw - w, t + ch - w);
                if (kind == Kind::Figures) // a second figure over the first
                    Face(strokes, l + cw * Uniform(0.55, 0.75), t + ch * Uniform(0.25, 0.4), std::min(cw, ch) * 0.14);
            }
        return strokes;
    }

    std::mt19937 random;
    double scale;
};

// Labels ---------------------------------------------------------------------------------

// 4-connected components of the pixels where `same(a, b)` holds between neighbours and
// `isMember(i)`; label 0 for the rest. Answers the number of labels + 1.
template <class IsMember, class Same>
int32_t Label(int32_t width, int32_t height, std::vector<int32_t>& labels, IsMember isMember, Same same)
{
    labels.assign(size_t(width) * height, 0);
    std::vector<int32_t> stack;
    int32_t next = 1;
    for (int32_t start = 0; start < width * height; ++start) {
        if (labels[size_t(start)] != 0 || !isMember(start))
            continue;
        labels[size_t(start)] = next;
        stack.push_back(start);
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            const int32_t x = i % width, y = i / width;
            const int32_t ns[4] = {x > 0 ? i - 1 : -1, x + 1 < width ? i + 1 : -1, y > 0 ? i - width : -1,
                                   y + 1 < height ? i + width : -1};
            for (const int32_t n : ns)
                if (n >= 0 && labels[size_t(n)] == 0 && isMember(n) && same(i, n)) {
                    labels[size_t(n)] = next;
                    stack.push_back(n);
                }
        }
        ++next;
    }
    return next;
}

// A generated page, the areas it has when whole and the gaps cut into it.
struct TestPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;    // the page as handed to the filter
    std::vector<int32_t> areas;  // the whole page's areas, 0 on lines
    std::vector<int64_t> areaSize;
    std::vector<Gap> gaps;
};

TestPage MakePage(Kind kind, uint32_t seed, double scale, bool hasGaps, bool uprightCuts)
{
    TestPage page;
    page.width = int32_t(std::lround(2480 * scale));
    page.height = int32_t(std::lround(3508 * scale));
    Generator generator(seed, scale);
    Page drawing(page.width, page.height);
    const std::vector<Stroke> strokes = generator.Strokes(kind, page.width, page.height);
    for (const Stroke& stroke : strokes)
        drawing.Draw(stroke);
    const int32_t count = Label(page.width, page.height, page.areas,
                                [&](int32_t i) { return drawing.ink[size_t(i)] < 128; },
                                [](int32_t, int32_t) { return true; });
    page.areaSize.assign(size_t(count), 0);
    for (const int32_t a : page.areas)
        ++page.areaSize[size_t(a)];

    if (hasGaps) {
        // Cuts across the outlines, where the two sides are different areas large enough to
        // be worth a flat of their own, far from every other line and every other cut.
        std::vector<Point> cuts;
        int32_t wanted = 60, tries = 0;
        const int64_t bigArea = int64_t(3000 * scale * scale);
        while (int32_t(page.gaps.size()) < wanted && tries++ < 20000) {
            const Stroke& s = strokes[size_t(generator.Int(0, int32_t(strokes.size()) - 1))];
            if (!s.mayBeCut || s.points.size() < 3)
                continue;
            const size_t k = size_t(generator.Int(1, int32_t(s.points.size()) - 2));
            const Point p = s.points[k], q = s.points[k + 1];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            if (length == 0)
                continue;
            const double tx = (q.x - p.x) / length, ty = (q.y - p.y) / length;
            const double nx = -ty, ny = tx;
            const int32_t gap300 = kGapLengths[page.gaps.size() % 6];
            const double g = gap300 * scale, half = s.width / 2;
            const auto areaAt = [&](double off) {
                const int32_t x = int32_t(p.x + nx * off), y = int32_t(p.y + ny * off);
                if (x < 0 || y < 0 || x >= page.width || y >= page.height)
                    return 0;
                return page.areas[size_t(y) * page.width + x];
            };
            const int32_t a = areaAt(half + 3 * scale + 2), b = areaAt(-half - 3 * scale - 2);
            if (a == 0 || b == 0 || a == b || page.areaSize[size_t(a)] < bigArea || page.areaSize[size_t(b)] < bigArea)
                continue;
            bool isNear = false;
            for (const Point& c : cuts)
                isNear = isNear || std::hypot(c.x - p.x, c.y - p.y) < 80 * scale;
            // Only this stroke's ink near the cut: within the strip across it and its band.
            const int32_t reach = int32_t(g / 2 + s.width + 20 * scale + 4);
            for (int32_t y = int32_t(p.y) - reach; y <= int32_t(p.y) + reach && !isNear; ++y)
                for (int32_t x = int32_t(p.x) - reach; x <= int32_t(p.x) + reach && !isNear; ++x) {
                    if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
                        isNear = true;
                        continue;
                    }
                    const double across = std::abs((x + 0.5 - p.x) * nx + (y + 0.5 - p.y) * ny);
                    if (drawing.ink[size_t(y) * page.width + x] > 0 && across > half + 1.5)
                        isNear = true;
                }
            if (isNear)
                continue;
            for (int32_t y = int32_t(p.y) - reach; y <= int32_t(p.y) + reach; ++y)
                for (int32_t x = int32_t(p.x) - reach; x <= int32_t(p.x) + reach; ++x) {
                    const double along = (x + 0.5 - p.x) * tx + (y + 0.5 - p.y) * ty;
                    const double across = std::abs((x + 0.5 - p.x) * nx + (y + 0.5 - p.y) * ny);
                    bool isCut = std::abs(along) < g / 2 && across <= half + 2;
                    if (uprightCuts) {
                        // A column (or row) strip as wide as makes the gap g along the line.
                        const bool isColumn = std::abs(tx) >= std::abs(ty);
                        const double offset = isColumn ? x + 0.5 - p.x : y + 0.5 - p.y;
                        const double width = g * std::abs(isColumn ? tx : ty);
                        isCut = std::abs(offset) < width / 2 && across <= half + 2 + g;
                    }
                    if (isCut)
                        drawing.ink[size_t(y) * page.width + x] = 0;
                }
            cuts.push_back(p);
            page.gaps.push_back({a, b, gap300, int32_t(p.x), int32_t(p.y)});
        }
    }
    page.rgb.resize(size_t(page.width) * page.height * 3);
    for (size_t i = 0; i < drawing.ink.size(); ++i)
        page.rgb[3 * i] = page.rgb[3 * i + 1] = page.rgb[3 * i + 2] = uint8_t(255 - drawing.ink[i]);
    return page;
}

// The project's own generated comic page (make-page), drawn by another hand than the pages
// above, without gaps: what closures does it get that it should not?
TestPage MakeComicPage(double scale, uint32_t seed)
{
    TestPage page;
    linepage::PageOptions options;
    options.width = int32_t(std::lround(2480 * scale));
    options.height = int32_t(std::lround(3508 * scale));
    options.seed = seed;
    const pihost::Document document = linepage::MakeLineArtPage(options);
    page.width = document.width;
    page.height = document.height;
    page.rgb = document.pixels;
    const auto isPaper = [&](int32_t i) {
        const uint8_t* p = &page.rgb[3 * size_t(i)];
        return p[0] + p[1] + p[2] >= 384;
    };
    const int32_t count = Label(page.width, page.height, page.areas, isPaper, [](int32_t, int32_t) { return true; });
    page.areaSize.assign(size_t(count), 0);
    for (const int32_t a : page.areas)
        ++page.areaSize[size_t(a)];
    return page;
}

// Scoring --------------------------------------------------------------------------------

struct Score {
    int32_t gaps[6] = {};
    int32_t leaks[6] = {};
    int32_t splits = 0;
    int32_t merges = 0;
    int32_t closures = 0;
    std::vector<Gap> leaked;
};

// Torvin's fill with its defaults, then the flats (4-connected runs of one colour) set
// against the page's areas.
Score ScoreFlats(const TestPage& page, std::vector<uint8_t> rgb)
{
    const PixelView view = PixelView::Interleaved(rgb.data(), page.width, page.height, 3);
    FillWithDefaults(view);

    const auto colourAt = [&](int32_t i) {
        return uint32_t(rgb[3 * size_t(i)]) << 16 | uint32_t(rgb[3 * size_t(i) + 1]) << 8 | rgb[3 * size_t(i) + 2];
    };
    std::vector<int32_t> flats;
    Label(page.width, page.height, flats, [&](int32_t i) { return colourAt(i) != 0; },
          [&](int32_t i, int32_t n) { return colourAt(i) == colourAt(n); });

    // Pixels of each area by flat, counted run by run.
    std::unordered_map<uint64_t, int64_t> counts;
    const size_t pixels = size_t(page.width) * page.height;
    for (size_t i = 0; i < pixels;) {
        const int32_t a = page.areas[i], f = flats[i];
        size_t j = i + 1;
        while (j < pixels && page.areas[j] == a && flats[j] == f && j % size_t(page.width) != 0)
            ++j;
        if (a != 0 && f != 0)
            counts[uint64_t(a) << 32 | uint32_t(f)] += int64_t(j - i);
        i = j;
    }
    const size_t areaCount = page.areaSize.size();
    std::vector<int32_t> main(areaCount, 0);
    std::vector<int64_t> best(areaCount, 0), second(areaCount, 0);
    std::vector<std::pair<uint64_t, int64_t>> sorted(counts.begin(), counts.end());
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [key, n] : sorted) {
        const size_t a = size_t(key >> 32);
        if (n > best[a]) {
            second[a] = best[a];
            best[a] = n;
            main[a] = int32_t(key & 0xFFFFFFFFu);
        } else if (n > second[a])
            second[a] = n;
    }
    Score score;
    for (size_t a = 1; a < areaCount; ++a)
        if (second[a] * 10 > page.areaSize[a] && second[a] > 50) {
            ++score.splits;
            if (std::getenv("CLOSEGAPS_BENCH_SPLITS")) {
                const auto at = std::find(page.areas.begin(), page.areas.end(), int32_t(a)) - page.areas.begin();
                std::fprintf(stderr, "split: area %zu of %lld px, second flat %lld px, first pixel at %lld,%lld\n", a,
                             (long long)page.areaSize[a], (long long)second[a], (long long)(at % page.width),
                             (long long)(at / page.width));
            }
        }
    std::map<std::pair<int32_t, int32_t>, bool> gapped;
    for (const Gap& gap : page.gaps) {
        const size_t k = size_t(std::find(std::begin(kGapLengths), std::end(kGapLengths), gap.length) - kGapLengths);
        ++score.gaps[k];
        const bool leaks = main[size_t(gap.areaA)] != 0 && main[size_t(gap.areaA)] == main[size_t(gap.areaB)];
        score.leaks[k] += leaks;
        if (leaks)
            score.leaked.push_back(gap);
        if (leaks && std::getenv("CLOSEGAPS_BENCH_LEAKS"))
            std::fprintf(stderr, "leak: %d px at %d,%d\n", gap.length, gap.x, gap.y);
        gapped[{std::min(gap.areaA, gap.areaB), std::max(gap.areaA, gap.areaB)}] = true;
    }
    // Neighbours: areas on either side of a run of line pixels no wider than a thick line.
    std::map<std::pair<int32_t, int32_t>, bool> neighbours;
    const int32_t widest = 24 * page.width / 2480;
    const auto scan = [&](int32_t first, int32_t step, int32_t count) {
        int32_t last = 0, lastAt = -1000000;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t a = page.areas[size_t(first + k * step)];
            if (a == 0)
                continue;
            if (last != 0 && a != last && k - lastAt <= widest)
                neighbours[{std::min(a, last), std::max(a, last)}] = true;
            last = a, lastAt = k;
        }
    };
    for (int32_t y = 0; y < page.height; y += 2)
        scan(y * page.width, 1, page.width);
    for (int32_t x = 0; x < page.width; x += 2)
        scan(x, page.width, page.height);
    for (const auto& [pair, isTrue] : neighbours)
        if (!gapped.count(pair) && main[size_t(pair.first)] != 0 &&
            main[size_t(pair.first)] == main[size_t(pair.second)])
            ++score.merges;
    return score;
}

// Timing and memory ---------------------------------------------------------------------

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1));
    return 0;
}

struct Options {
    std::string pictures;
    CloseGapsSettings settings;
    std::vector<double> scales{1, 2};
    int32_t pages = 3;
    bool uprightCuts = false;
};

// The page in grey with the closures in red.
cv::Mat ClosurePicture(const TestPage& page, const std::vector<ClosureStroke>& strokes)
{
    cv::Mat picture(page.height, page.width, CV_8UC3);
    for (size_t i = 0; i < size_t(page.width) * page.height; ++i)
        picture.data[3 * i] = picture.data[3 * i + 1] = picture.data[3 * i + 2] = page.rgb[3 * i];
    for (const ClosureStroke& stroke : strokes)
        ForEachStrokePixel(stroke, [&](int32_t x, int32_t y) {
            if (x >= 0 && y >= 0 && x < page.width && y < page.height)
                picture.at<cv::Vec3b>(y, x) = cv::Vec3b(0, 0, 255);
        });
    return picture;
}

void WritePicture(const std::string& path, const TestPage& page, const std::vector<ClosureStroke>& strokes)
{
    cv::imwrite(path, ClosurePicture(page, strokes));
}

// A square of the picture round every closure (or every gap of `at`), to look at one by one.
void WriteCrops(const std::string& stem, const TestPage& page, const std::vector<ClosureStroke>& strokes,
                int32_t side, const std::vector<Gap>& at = {})
{
    const cv::Mat picture = ClosurePicture(page, strokes);
    const size_t count = at.empty() ? strokes.size() : at.size();
    for (size_t k = 0; k < count; ++k) {
        const int32_t cx = at.empty() ? (strokes[k].x0 + strokes[k].x1) / 2 : at[k].x;
        const int32_t cy = at.empty() ? (strokes[k].y0 + strokes[k].y1) / 2 : at[k].y;
        const int32_t left = std::clamp(cx - side / 2, 0, std::max(0, page.width - side));
        const int32_t top = std::clamp(cy - side / 2, 0, std::max(0, page.height - side));
        const cv::Rect box(left, top, std::min(side, page.width), std::min(side, page.height));
        cv::imwrite(stem + "-" + std::to_string(k) + ".png", picture(box));
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* name) {
            const std::string prefix = std::string("--") + name + "=";
            return arg.compare(0, prefix.size(), prefix) == 0 ? arg.substr(prefix.size()) : std::string();
        };
        if (!value("pictures").empty())
            options.pictures = value("pictures");
        else if (!value("max-gap").empty())
            options.settings.maxGap = uint16_t(std::stoi(value("max-gap")));
        else if (!value("line-level").empty())
            options.settings.lineLevel = uint8_t(std::stoi(value("line-level")));
        else if (!value("min-area").empty())
            options.settings.minArea = uint32_t(std::stoi(value("min-area")));
        else if (!value("pages").empty())
            options.pages = std::stoi(value("pages"));
        else if (value("cuts") == "across" || value("cuts") == "upright")
            options.uprightCuts = value("cuts") == "upright";
        else if (value("dpi") == "300")
            options.scales = {1};
        else if (value("dpi") == "600")
            options.scales = {2};
        else if (value("dpi") != "both") {
            std::fprintf(stderr, "usage: closegaps-bench [--pictures=FOLDER] [--max-gap=N] [--line-level=N] "
                                 "[--min-area=N] [--dpi=300|600|both] [--pages=N] [--cuts=across|upright]\n");
            return 1;
        }
    }
    if (!AreValid(options.settings)) {
        std::fprintf(stderr, "closegaps-bench: settings out of range\n");
        return 1;
    }
    std::printf("Close Gaps: max gap %d px, line level %d, smallest area %u px\n", options.settings.maxGap,
                options.settings.lineLevel, options.settings.minArea);
    for (const double scale : options.scales) {
        const int dpi = int(300 * scale);
        Score total;
        int32_t gapFreePages = 0, splitsWithoutGaps = 0, pages = 0;
        double engineSeconds = 0, openCvSeconds = 0;
        long extraKb = 0;
        int64_t pagePixels = 0;
        // After the pages of every kind, with and without gaps, make-page pages: one for
        // every three of the others, at least one.
        const int32_t comicPages = std::max(1, options.pages / 3);
        for (int32_t n = 0; n < options.pages + comicPages; ++n) {
            const Kind kind = Kind(n % 3);
            const bool isComic = n >= options.pages;
            for (const bool hasGaps : {true, false}) {
                if (isComic && hasGaps)
                    continue;
                TestPage page = isComic ? MakeComicPage(scale, uint32_t(dpi + n - options.pages))
                                        : MakePage(kind, uint32_t(1000 * dpi + n), scale, hasGaps, options.uprightCuts);
                std::vector<uint8_t> closed = page.rgb;
                const PixelView view = PixelView::Interleaved(closed.data(), page.width, page.height, 3);
                std::ofstream("/proc/self/clear_refs") << "5";
                const long before = StatusKb("VmRSS");
                const auto start = std::chrono::steady_clock::now();
                std::vector<ClosureStroke> strokes;
                FindClosures({view, 3, plugInModeRGBColor, options.settings}, nullptr, strokes);
                DrawClosures(view, 3, plugInModeRGBColor, strokes);
                const double seconds = Seconds(start);
                extraKb = std::max(extraKb, StatusKb("VmHWM") - before);
                const Score score = ScoreFlats(page, closed);
                ++pages;
                pagePixels = int64_t(page.width) * page.height;
                if (hasGaps) {
                    engineSeconds += seconds;
                    for (int k = 0; k < 6; ++k)
                        total.gaps[k] += score.gaps[k], total.leaks[k] += score.leaks[k];
                    // OpenCV's pipeline on the same page, read from and written to a file.
                    // Named by process, so that runs side by side do not read each other's page.
                    const std::string stem = "/tmp/closegaps-bench-" + std::to_string(getpid());
                    const std::string in = stem + "-page.png", out = stem + "-flats.png";
                    cv::Mat rgbMat(page.height, page.width, CV_8UC3, page.rgb.data());
                    cv::imwrite(in, rgbMat);
                    const auto cvStart = std::chrono::steady_clock::now();
                    cv::Mat read = cv::imread(in, cv::IMREAD_COLOR);
                    cv::Mat grey, mask, labels;
                    ColourComponents(read, grey, mask, labels);
                    cv::imwrite(out, read);
                    openCvSeconds += Seconds(cvStart);
                    std::remove(in.c_str());
                    std::remove(out.c_str());
                    if (!options.pictures.empty())
                        WritePicture(options.pictures + "/" + KindName(kind) + "-" + std::to_string(dpi) + "dpi-" +
                                         std::to_string(n) + ".png",
                                     page, strokes);
                    if (!options.pictures.empty() && !score.leaked.empty())
                        WriteCrops(options.pictures + "/" + KindName(kind) + "-" + std::to_string(dpi) + "dpi-" +
                                       std::to_string(n) + "-leak",
                                   page, strokes, int32_t(240 * scale), score.leaked);
                } else {
                    // Pages without gaps only when they got closures: each is a fault.
                    if (!options.pictures.empty() && !strokes.empty())
                        WritePicture(options.pictures + "/" + (isComic ? "make-page" : KindName(kind)) + "-" +
                                         std::to_string(dpi) + "dpi-" +
                                         std::to_string(isComic ? n - options.pages : n) + "-no-gaps.png",
                                     page, strokes);
                    if (!options.pictures.empty())
                        WriteCrops(options.pictures + "/" + (isComic ? "make-page" : KindName(kind)) + "-" +
                                       std::to_string(dpi) + "dpi-" + std::to_string(isComic ? n - options.pages : n) +
                                       "-closure",
                                   page, strokes, int32_t(240 * scale));
                    if (std::getenv("CLOSEGAPS_BENCH_SPLITS"))
                        for (const ClosureStroke& stroke : strokes)
                            std::fprintf(stderr, "closure without a gap: %d,%d - %d,%d\n", stroke.x0, stroke.y0,
                                         stroke.x1, stroke.y1);
                    ++gapFreePages;
                    splitsWithoutGaps += score.splits;
                }
                total.merges += score.merges;
                total.closures += int32_t(strokes.size());
                std::printf("  %d dpi %-9s %2d %s: %zu closures, %d splits, %d merges, %.2f s\n", dpi,
                            isComic ? "make-page" : KindName(kind), isComic ? n - options.pages : n,
                            hasGaps ? "gapped " : "no gaps", strokes.size(), score.splits, score.merges, seconds);
                std::fflush(stdout);
            }
        }
        std::printf("\n%d dpi, %d pages (%d without gaps), %lld pixels a page\n", dpi, pages, gapFreePages,
                    (long long)pagePixels);
        std::printf("  gap at 300 dpi | gaps | leaked | leaked %%\n");
        int32_t gaps18 = 0, leaks18 = 0;
        for (int k = 0; k < 6; ++k) {
            std::printf("  %3d px (%2d px) | %4d | %6d | %6.1f\n", kGapLengths[k], int(kGapLengths[k] * scale),
                        total.gaps[k], total.leaks[k], total.gaps[k] ? 100.0 * total.leaks[k] / total.gaps[k] : 0.0);
            if (k < 5)
                gaps18 += total.gaps[k], leaks18 += total.leaks[k];
        }
        std::printf("  gaps of 1-8 px leaked: %.2f %% (%d of %d)\n", gaps18 ? 100.0 * leaks18 / gaps18 : 0.0, leaks18,
                    gaps18);
        std::printf("  false splits per page without gaps: %.2f\n", double(splitsWithoutGaps) / gapFreePages);
        std::printf("  merges per page: %.2f\n", double(total.merges) / pages);
        std::printf("  filter %.3f s a page, OpenCV read + label + write %.3f s: ratio %.2f\n",
                    engineSeconds / (pages - gapFreePages), openCvSeconds / (pages - gapFreePages),
                    engineSeconds / openCvSeconds);
        std::printf("  extra memory at the peak: %.1f MB, %.2f bytes a pixel\n\n", extraKb / 1024.0,
                    extraKb * 1024.0 / double(pagePixels));
    }
    return 0;
}
