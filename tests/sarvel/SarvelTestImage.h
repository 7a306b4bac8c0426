// Small images drawn as text for the spreading tests: '#' black line, '.' white paper,
// letters for area colours. Results print back the same way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "colour/PixelDistance.h"
#include "framework/PixelView.h"
#include "sarvel/SpreadEngine.h"

namespace sarveltest {

struct Colour {
    char symbol;
    uint8_t rgb[3];
};

inline const std::vector<Colour>& Palette()
{
    static const std::vector<Colour> colours = {
        {'#', {0, 0, 0}},     {'.', {255, 255, 255}}, {'R', {220, 30, 30}},
        {'G', {30, 200, 40}}, {'B', {20, 40, 230}},   {'Y', {240, 220, 20}},
        {'C', {20, 200, 220}}, {'M', {200, 30, 200}},
    };
    return colours;
}

// An interleaved image: planes of a pixel adjacent, rows packed.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 3;
    std::vector<uint8_t> bytes;

    uint8_t* At(int32_t x, int32_t y) { return &bytes[(size_t(y) * width + x) * planes]; }
    const uint8_t* At(int32_t x, int32_t y) const { return &bytes[(size_t(y) * width + x) * planes]; }
    bool operator==(const Image& o) const
    {
        return width == o.width && height == o.height && planes == o.planes && bytes == o.bytes;
    }
};

inline Image Blank(int32_t width, int32_t height, int32_t planes, uint8_t value)
{
    Image image;
    image.width = width;
    image.height = height;
    image.planes = planes;
    image.bytes.assign(size_t(width) * height * planes, value);
    return image;
}

inline Image FromText(const std::vector<std::string>& rows)
{
    Image image = Blank(int32_t(rows[0].size()), int32_t(rows.size()), 3, 0);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (const Colour& c : Palette())
                if (c.symbol == rows[y][x])
                    for (int k = 0; k < 3; ++k)
                        image.At(x, y)[k] = c.rgb[k];
    return image;
}

inline std::string ToText(const Image& image)
{
    std::string text;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            char symbol = '?';
            for (const Colour& c : Palette())
                if (image.planes == 3 && image.At(x, y)[0] == c.rgb[0] &&
                    image.At(x, y)[1] == c.rgb[1] && image.At(x, y)[2] == c.rgb[2])
                    symbol = c.symbol;
            text += symbol;
        }
        text += '\n';
    }
    return text;
}

inline std::string ToText(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += row + '\n';
    return text;
}

inline PixelView ViewOf(Image& image)
{
    return PixelView::Interleaved(image.bytes.data(), image.width, image.height, image.planes);
}

// Runs a pass (the fast one by default, or WalkRows) on one thread over rows
// [firstRow, endRow) with a fresh search; the output starts as a copy of the input, as the
// host delivers it.
using Pass = bool (*)(const SpreadJob&, CPixelDistance&, int32_t, int32_t, BandListener*);

inline bool FastPass(const SpreadJob& job, CPixelDistance&, int32_t firstRow, int32_t endRow,
                     BandListener* listener)
{
    return SpreadRows(job, firstRow, endRow, listener);
}

inline Image Spread(const Image& input, uint16_t maxDepth, bool paintsWhite, bool isCmyk = false,
                    int32_t firstRow = 0, int32_t endRow = -1, Pass pass = &FastPass)
{
    Image in = input;
    Image out = input;
    CPixelDistance search;
    SpreadJob job{ViewOf(in), ViewOf(out), SpreadSettings{}};
    job.settings.isCmyk = isCmyk;
    job.settings.paintsRemainderWhite = paintsWhite;
    job.settings.maxDepth = maxDepth;
    pass(job, search, firstRow, endRow < 0 ? input.height : endRow, nullptr);
    return out;
}

inline bool IsBlack(const Image& image, int32_t x, int32_t y, bool isCmyk)
{
    const uint8_t* p = image.At(x, y);
    if (isCmyk)
        return p[3] < kCmykBlackBelow;
    for (int32_t k = 0; k < image.planes; ++k)
        if (p[k] > kRgbBlackAtMost)
            return false;
    return true;
}

// The plain rule, one pixel at a time: a fresh search from the centre for every black
// pixel, no carried radius. Matches the engine wherever no search ends on the rejection
// limit, which needs images a few times wider and taller than the deepest search.
inline Image SpreadOracle(const Image& input, uint16_t maxDepth, bool paintsWhite, bool isCmyk)
{
    Image out = input;
    CPixelDistance search;
    search.maxRings = maxDepth;
    for (int32_t y = 0; y < input.height; ++y)
        for (int32_t x = 0; x < input.width; ++x) {
            if (!IsBlack(input, x, y, isCmyk))
                continue;
            search.minDy = -y;
            search.minDx = -x;
            search.maxDy = input.height - 1 - y;
            search.maxDx = input.width - 1 - x;
            int32_t dx = 0, dy = 0;
            bool isFound = search.StartSearch(0, dx, dy);
            while (isFound && IsBlack(input, x + dx, y + dy, isCmyk))
                isFound = search.NextOffset(dx, dy);
            uint8_t* target = out.At(x, y);
            if (isFound) {
                for (int32_t k = 0; k < input.planes; ++k)
                    target[k] = input.At(x + dx, y + dy)[k];
            } else if (search.exhausted && paintsWhite) {
                for (int32_t k = 0; k < input.planes; ++k)
                    target[k] = 255;
            }
        }
    return out;
}

// The engine's rule written plainly on top of CPixelDistance's own search calls: bands,
// serpentine columns, the carried radius, and the last black candidate inside the image
// when eight offsets in a row fall outside. The engine walks its own copy of the table
// and must agree with this byte for byte, thin images included.
inline Image SpreadReference(const Image& input, uint16_t maxDepth, bool paintsWhite,
                             bool isCmyk, int32_t firstRow = 0, int32_t endRow = -1,
                             CPixelDistance* shared = nullptr)
{
    if (endRow < 0)
        endRow = input.height;
    Image out = input;
    CPixelDistance own;
    CPixelDistance& search = shared != nullptr ? *shared : own;
    search.maxRings = maxDepth;
    auto copy = [&](const uint8_t* from, int32_t x, int32_t y) {
        for (int32_t k = 0; k < input.planes; ++k)
            out.At(x, y)[k] = from[k];
    };
    for (int32_t bandTop = firstRow; bandTop < endRow; bandTop += kBandRows) {
        const int32_t bandRows = std::min(kBandRows, endRow - bandTop);
        uint32_t carried = 1;
        for (int32_t x = 0; x < input.width; ++x)
            for (int32_t i = 0; i < bandRows; ++i) {
                const int32_t y = x % 2 == 0 ? bandTop + i : bandTop + bandRows - 1 - i;
                if (!IsBlack(input, x, y, isCmyk)) {
                    carried = 1;
                    continue;
                }
                search.minDy = -y;
                search.minDx = -x;
                search.maxDy = input.height - 1 - y;
                search.maxDx = input.width - 1 - x;
                carried = carried > 1 ? carried - 1 : carried;
                int32_t dx = 0, dy = 0;
                const uint8_t* lastInside = nullptr;
                bool isFound = search.StartSearch(carried, dx, dy);
                for (; isFound; isFound = search.NextOffset(dx, dy)) {
                    if (dy == 0)
                        carried = uint32_t(std::abs(dx));
                    if (!IsBlack(input, x + dx, y + dy, isCmyk))
                        break;
                    lastInside = input.At(x + dx, y + dy);
                }
                if (isFound)
                    copy(input.At(x + dx, y + dy), x, y);
                else if (!search.exhausted)
                    copy(lastInside != nullptr ? lastInside : input.At(x, y), x, y);
                else if (paintsWhite)
                    for (int32_t k = 0; k < input.planes; ++k)
                        out.At(x, y)[k] = 255;
            }
    }
    return out;
}

// Coloured areas with black blobs and lines of random sizes on them.
inline Image RandomPage(int32_t width, int32_t height, int32_t planes, uint32_t seed,
                        int32_t maxBlobRadius)
{
    std::mt19937 random(seed);
    Image image = Blank(width, height, planes, 0);
    // Four colour quadrants, so that ties and nearest choices show.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int quadrant = (x * 2 / width) + 2 * (y * 2 / height);
            uint8_t* p = image.At(x, y);
            for (int32_t k = 0; k < planes; ++k)
                p[k] = uint8_t(60 + 40 * quadrant + 30 * k);
        }
    const int blobs = width * height / 150;
    for (int i = 0; i < blobs; ++i) {
        const int32_t cx = int32_t(random() % uint32_t(width));
        const int32_t cy = int32_t(random() % uint32_t(height));
        const int32_t r = int32_t(random() % uint32_t(maxBlobRadius + 1));
        const uint8_t shade = uint8_t(random() % 9); // any black, 0 to 8
        for (int32_t y = cy - r; y <= cy + r; ++y)
            for (int32_t x = cx - r; x <= cx + r; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    for (int32_t k = 0; k < planes; ++k)
                        image.At(x, y)[k] = shade;
    }
    return image;
}

} // namespace sarveltest
