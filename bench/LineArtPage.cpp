/*
 * Generates a seeded comic page of anti-aliased black line art on white, plus a nearly all-black
 * page with a few colour pixels at its corner. MakeLineArtPage draws all its random values from
 * one Random in a fixed order, so reordering or adding any draw changes every later shape on the
 * page. It lays out rows of panels, then draws borders, crossing lines, rings, hatching and
 * balloon lettering through a Canvas. Each Canvas shape scans a box around itself and measures
 * each pixel centre's distance to the stroke. Ink turns that distance into grey and keeps the
 * darker value, so overlapping strokes never lighten each other.
 */
#include "LineArtPage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace linepage {
namespace {

// A small generator of our own, so that a seed gives the same page with every library.
class Random {
public:
    // Seed 0 still starts from a nonzero state; a zero state would make xorshift return zero
    // forever.
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    // Xorshift with shifts 13, 17 and 5; each call advances the shared state, so the order of
    // draws matters.
    uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Next() / 2^32 lies in [0, 1), so the result lies in [low, high); for example, Uniform(4, 9)
    // with Next() = 2^31 gives 6.5.
    double Uniform(double low, double high) { return low + (high - low) * (Next() / 4294967296.0); }
    // Both ends are included: Int(1, 3) is 1 + Next() % 3.
    int Int(int low, int high) { return low + int(Next() % uint32_t(high - low + 1)); }

private:
    uint32_t state_;
};

struct Box {
    int32_t left, top, right, bottom; // inclusive
};

// Paints grey ink into a page: each pixel keeps the darker of its value and the stroke's.
class Canvas {
public:
    explicit Canvas(pihost::Document& page) : page_(page) {}

    // A stroke along the segment (x0, y0)-(x1, y1) of the given width, clipped to `clip`.
    void Segment(double x0, double y0, double x1, double y1, double width, const Box& clip)
    {
        const double half = width / 2;
        const double dx = x1 - x0, dy = y1 - y0;
        const double length2 = dx * dx + dy * dy;
        // Stepping along the longer axis keeps a column of pixels across the stroke at every step,
        // so steep lines get no gaps.
        const bool isSteep = std::fabs(dy) > std::fabs(dx);
        // Walk the major axis and cover a band across it.
        const double a0 = isSteep ? std::min(y0, y1) : std::min(x0, x1);
        const double a1 = isSteep ? std::max(y0, y1) : std::max(x0, x1);
        const double slope = isSteep ? (dy != 0 ? dx / dy : 0) : (dx != 0 ? dy / dx : 0);
        // The band is half the width plus a two-pixel margin for the grey edge. It is widened by
        // sqrt(1 + slope²) because a cut along the minor axis crosses a slanted stroke on a longer
        // path; slope 1 widens it by about 1.41.
        const double band = (half + 2) * std::sqrt(1 + slope * slope);
        // Running half + 2 past both ends covers the round caps.
        for (int32_t a = int32_t(std::floor(a0 - half - 2)); a <= int32_t(std::ceil(a1 + half + 2)); ++a) {
            const double centre = isSteep ? x0 + (a - y0) * slope : y0 + (a - x0) * slope;
            for (int32_t b = int32_t(std::floor(centre - band)); b <= int32_t(std::ceil(centre + band)); ++b) {
                const int32_t x = isSteep ? b : a, y = isSteep ? a : b;
                const double px = x + 0.5 - x0, py = y + 0.5 - y0;
                // t projects the pixel centre onto the segment. Clamping it to [0, 1] measures the
                // distance to the nearest endpoint beyond the ends, which gives round caps; a
                // zero-length segment draws a dot.
                double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                Ink(x, y, half - std::hypot(px - t * dx, py - t * dy), clip);
            }
        }
    }

    // An elliptic ring of the given stroke width, clipped to `clip`.
    void Ellipse(double cx, double cy, double rx, double ry, double width, const Box& clip)
    {
        const double half = width / 2;
        const int32_t top = int32_t(std::floor(cy - ry - half - 2));
        const int32_t bottom = int32_t(std::ceil(cy + ry + half + 2));
        for (int32_t y = top; y <= bottom; ++y) {
            // Rows are normalised against the outer radius, and rows outside the outer ellipse are
            // skipped.
            const double py = (y + 0.5 - cy) / (ry + half + 2);
            if (std::fabs(py) > 1)
                continue;
            // These are the x extents of the ring's outer and inner edges in this row. When the
            // row misses the inner hole, inner is 0 and the two runs meet at cx; the overlap is
            // harmless because Ink keeps the darker value.
            const double outer = (rx + half + 2) * std::sqrt(1 - py * py);
            // max(1.0, ...) keeps the divisor positive when the ring is thicker than its radius.
            const double innerY = (y + 0.5 - cy) / std::max(1.0, ry - half - 2);
            const double inner =
                std::fabs(innerY) < 1 ? std::max(0.0, (rx - half - 2) * std::sqrt(1 - innerY * innerY)) : 0;
            auto run = [&](double from, double to) {
                for (int32_t x = int32_t(std::floor(from)); x <= int32_t(std::ceil(to)); ++x) {
                    // Distance to the ellipse to first order: the radial gap over its gradient.
                    const double ex = (x + 0.5 - cx) / rx, ey = (y + 0.5 - cy) / ry;
                    const double r = std::sqrt(ex * ex + ey * ey);
                    const double gradient = std::hypot(ex / rx, ey / ry);
                    // For a circle this distance is exact. With R = 100 and a pixel centre 103
                    // away, r = 1.03, gradient = 0.0103 and distance = 0.03 × 1.03 / 0.0103 = 3.
                    const double distance = std::fabs(r - 1) * r / std::max(gradient, 1e-9);
                    Ink(x, y, half - distance, clip);
                }
            };
            run(cx - outer, cx - inner);
            run(cx + inner, cx + outer);
        }
    }

    // The round caps of the four sides fill the corners.
    void Rectangle(const Box& box, double width, const Box& clip)
    {
        Segment(box.left, box.top, box.right, box.top, width, clip);
        Segment(box.right, box.top, box.right, box.bottom, width, clip);
        Segment(box.right, box.bottom, box.left, box.bottom, width, clip);
        Segment(box.left, box.bottom, box.left, box.top, width, clip);
    }

private:
    // `inside` is how far the pixel centre lies inside the stroke's edge; the half pixel
    // around the edge is grey.
    void Ink(int32_t x, int32_t y, double inside, const Box& clip)
    {
        if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
            return;
        // A pixel centre on the edge (inside = 0) gets coverage 0.5 and value 128. Half a pixel or
        // more inside is black, and half a pixel or more outside is left untouched.
        const double coverage = std::clamp(inside + 0.5, 0.0, 1.0);
        if (coverage <= 0)
            return;
        const uint8_t value = uint8_t(std::lround(255 * (1 - coverage)));
        uint8_t* pixel = page_.Pixel(x, y);
        // Taking the minimum per channel keeps all three channels equal, so the ink stays grey.
        for (int k = 0; k < 3; ++k)
            pixel[k] = std::min(pixel[k], value);
    }

    // The page is held by reference, so the page must outlive the Canvas.
    pihost::Document& page_;
};

} // namespace

pihost::Document MakeLineArtPage(const PageOptions& options)
{
    pihost::Document page;
    page.width = options.width;
    page.height = options.height;
    page.planes = 3;
    page.imageMode = 3; // RGB
    // The page starts white, at three bytes a pixel.
    page.pixels.assign(size_t(page.width) * page.height * 3, 255);

    Random random(options.seed);
    Canvas canvas(page);
    // Everything is laid out for A4 at 600 dpi and scaled to the page asked for.
    const double scale = std::min(page.width / 4960.0, page.height / 7016.0);
    auto s = [scale](double v) { return v * scale; };
    const Box wholePage{0, 0, page.width - 1, page.height - 1};

    // Panels: rows of one to three panels between margins and gutters.
    const double margin = s(240), gutter = s(70);
    const int rows = 5;
    // At A4 600 dpi this is (7016 − 480 − 280) / 5 = 1251.2 pixels.
    const double rowHeight = (page.height - 2 * margin - (rows - 1) * gutter) / rows;
    std::vector<Box> panels;
    for (int row = 0; row < rows; ++row) {
        const int columns = random.Int(1, 3);
        const double top = margin + row * (rowHeight + gutter);
        const double columnWidth = (page.width - 2 * margin - (columns - 1) * gutter) / columns;
        for (int column = 0; column < columns; ++column) {
            const double left = margin + column * (columnWidth + gutter);
            // Coordinates are truncated to whole pixels, and right and bottom are inclusive edges.
            panels.push_back(Box{int32_t(left), int32_t(top), int32_t(left + columnWidth), int32_t(top + rowHeight)});
        }
    }

    for (const Box& panel : panels) {
        // Only the border is clipped to the whole page. Everything inside is clipped to `inside`,
        // so it never spills into margins or gutters.
        canvas.Rectangle(panel, s(14), wholePage);
        const Box inside{panel.left + 1, panel.top + 1, panel.right - 1, panel.bottom - 1};
        const double w = panel.right - panel.left, h = panel.bottom - panel.top;
        // Maps fractions of the panel to page coordinates; fractions outside [0, 1] land outside
        // the panel and are clipped.
        auto at = [&](double fx, double fy) { return std::pair<double, double>{panel.left + fx * w, panel.top + fy * h}; };

        // Crossing lines from border to border split the panel into large areas.
        const int crossings = random.Int(2, 5);
        for (int i = 0; i < crossings; ++i) {
            // The ends lie above the top edge and below the bottom edge, so the line crosses the
            // whole panel.
            const auto [x0, y0] = at(random.Uniform(-0.1, 1.1), -0.05);
            const auto [x1, y1] = at(random.Uniform(-0.1, 1.1), 1.05);
            if (random.Int(0, 1) == 0)
                canvas.Segment(x0, y0, x1, y1, s(random.Uniform(4, 9)), inside);
            else
                canvas.Segment(panel.left - s(50), y0 + random.Uniform(0.1, 0.9) * h, panel.right + s(50),
                               y1 - random.Uniform(0.1, 0.9) * h, s(random.Uniform(4, 9)), inside);
        }

        // Figures: large rings with smaller rings inside (heads and eyes).
        const int figures = random.Int(2, 5);
        for (int i = 0; i < figures; ++i) {
            const auto [cx, cy] = at(random.Uniform(0.15, 0.85), random.Uniform(0.2, 0.8));
            // The radius is drawn before the vertical stretch, so the ring's height is 0.7 to 1.3
            // times r.
            const double r = s(random.Uniform(90, 380));
            canvas.Ellipse(cx, cy, r, r * random.Uniform(0.7, 1.3), s(random.Uniform(5, 9)), inside);
            const int eyes = random.Int(0, 4);
            for (int e = 0; e < eyes; ++e)
                canvas.Ellipse(cx + random.Uniform(-0.5, 0.5) * r, cy + random.Uniform(-0.5, 0.3) * r,
                               s(random.Uniform(8, 40)), s(random.Uniform(8, 40)), s(random.Uniform(3, 6)), inside);
        }

        // Hatching: short parallel strokes leave thin slivers between them.
        if (random.Int(0, 2) == 0) {
            // The strokes start 22 scaled pixels apart, and each slants 60 right over 220 down.
            const auto [hx, hy] = at(random.Uniform(0.1, 0.6), random.Uniform(0.1, 0.7));
            const int strokes = random.Int(4, 12);
            for (int i = 0; i < strokes; ++i)
                canvas.Segment(hx + s(i * 22), hy, hx + s(i * 22 + 60), hy + s(220), s(4), inside);
        }

        // A speech balloon with lettering: small loops, many of them tiny enclosed areas.
        if (random.Int(0, 1) == 0) {
            const auto [bx, by] = at(random.Uniform(0.25, 0.75), random.Uniform(0.15, 0.35));
            const double brx = s(random.Uniform(260, 420)), bry = s(random.Uniform(120, 190));
            canvas.Ellipse(bx, by, brx, bry, s(6), inside);
            const int lines = 3;
            for (int line = 0; line < lines; ++line) {
                // The three text lines sit at by − s(60), by and by + s(60).
                const double ly = by + (line - 1) * s(60);
                const double span = brx * 1.2;
                // Glyphs are placed every s(34) along a span 1.2 times the balloon's x radius,
                // centred on bx.
                for (double lx = bx - span / 2; lx < bx + span / 2; lx += s(34)) {
                    // The four glyphs are a small ring, a slash, a stem with a bowl, and a T.
                    const int glyph = random.Int(0, 3);
                    if (glyph == 0)
                        canvas.Ellipse(lx, ly, s(11), s(15), s(4), inside);
                    else if (glyph == 1)
                        canvas.Segment(lx - s(10), ly + s(16), lx + s(10), ly - s(16), s(4), inside);
                    else if (glyph == 2) {
                        canvas.Segment(lx - s(10), ly - s(16), lx - s(10), ly + s(16), s(4), inside);
                        canvas.Ellipse(lx, ly + s(6), s(10), s(10), s(4), inside);
                    } else {
                        canvas.Segment(lx - s(12), ly - s(16), lx + s(12), ly - s(16), s(4), inside);
                        canvas.Segment(lx, ly - s(16), lx, ly + s(16), s(4), inside);
                    }
                }
            }
        }
    }
    return page;
}

// The pixels are black at three bytes a pixel, with colours at (0,0), (1,0), (0,1) and (2,2). Any
// of these that falls off a small page is skipped; a 2 × 2 page keeps only the first three.
pihost::Document MakeCornerPage(int32_t width, int32_t height)
{
    pihost::Document page;
    page.width = width;
    page.height = height;
    page.pixels.assign(size_t(width) * height * 3, 0);
    const uint8_t colours[][3] = {{250, 40, 40}, {40, 250, 40}, {40, 40, 250}, {200, 200, 60}};
    const int32_t at[][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 2}};
    for (int k = 0; k < 4; ++k)
        if (at[k][0] < width && at[k][1] < height)
            std::memcpy(page.Pixel(at[k][0], at[k][1]), colours[k], 3);
    return page;
}

} // namespace linepage
