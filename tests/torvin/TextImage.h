// Small images drawn as text for the fill tests: '#' black line, '.' white paper, '*' the
// magenta flag colour. Results print the same way, with every other colour shown as a
// letter in order of first appearance ('a' for the first area met in scan order), so an
// expected result is written without knowing the random colours.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/PixelView.h"

namespace texttest {

using Rows = std::vector<std::string>;

enum class Layout { Interleaved, Padded, Planar };

// An 8-bit image with `planes` planes in one of the host's layouts. Padding bytes hold
// 0xA5 so that a write past a row's end shows.
struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 3;
    Layout layout = Layout::Interleaved;
    std::vector<uint8_t> bytes;

    static constexpr int32_t kPadding = 5;

    Canvas(int32_t w, int32_t h, int32_t p = 3, Layout l = Layout::Interleaved)
        : width(w), height(h), planes(p), layout(l)
    {
        bytes.assign(size_t(RowBytes()) * h * (l == Layout::Planar ? p : 1), 0xA5);
    }

    int64_t RowBytes() const
    {
        switch (layout) {
        case Layout::Planar: return width;
        case Layout::Padded: return int64_t(width) * planes + kPadding;
        default: return int64_t(width) * planes;
        }
    }
    int32_t ColumnStep() const { return layout == Layout::Planar ? 1 : planes; }
    int32_t PlaneStep() const { return layout == Layout::Planar ? width * height : 1; }

    uint8_t& At(int32_t x, int32_t y, int32_t p)
    {
        return bytes[size_t(y * RowBytes() + int64_t(x) * ColumnStep() + int64_t(p) * PlaneStep())];
    }
    uint8_t At(int32_t x, int32_t y, int32_t p) const { return const_cast<Canvas*>(this)->At(x, y, p); }

    void Set(int32_t x, int32_t y, std::vector<uint8_t> values)
    {
        for (int32_t p = 0; p < planes; ++p)
            At(x, y, p) = p < int32_t(values.size()) ? values[size_t(p)] : 0;
    }

    PixelView View()
    {
        PixelView v;
        v.base = bytes.data();
        v.rowBytes = RowBytes();
        v.columnStep = ColumnStep();
        v.planeStep = PlaneStep();
        v.width = width;
        v.height = height;
        v.planes = planes;
        return v;
    }

    bool PaddingIntact() const
    {
        if (layout != Layout::Padded)
            return true;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t i = 0; i < kPadding; ++i)
                if (bytes[size_t(y * RowBytes() + int64_t(width) * planes + i)] != 0xA5)
                    return false;
        return true;
    }
};

// RGB pixels from text; extra planes (a fourth RGB plane) are set to `extra`.
inline Canvas FromText(const Rows& rows, int32_t planes = 3, Layout layout = Layout::Interleaved,
                       uint8_t extra = 255)
{
    Canvas c(int32_t(rows.empty() ? 0 : rows[0].size()), int32_t(rows.size()), planes, layout);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const char ch = rows[size_t(y)][size_t(x)];
            std::vector<uint8_t> v = ch == '#' ? std::vector<uint8_t>{0, 0, 0}
                                     : ch == '*' ? std::vector<uint8_t>{255, 0, 255}
                                                 : std::vector<uint8_t>{255, 255, 255};
            while (int32_t(v.size()) < planes)
                v.push_back(extra);
            c.Set(x, y, v);
        }
    return c;
}

// The first three planes as text (or all `compared` planes when given).
inline Rows ToText(const Canvas& c, int32_t compared = 3, bool isCmyk = false)
{
    std::map<std::vector<uint8_t>, char> letters;
    Rows rows;
    for (int32_t y = 0; y < c.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < c.width; ++x) {
            std::vector<uint8_t> v;
            for (int32_t p = 0; p < compared; ++p)
                v.push_back(c.At(x, y, p));
            const std::vector<uint8_t> white(size_t(compared), 255);
            std::vector<uint8_t> black(size_t(compared), 0);
            if (isCmyk) // bytes hold 255 minus the ink: black ink alone
                black = {255, 255, 255, 0};
            if (v == black)
                row += '#';
            else if (v == white)
                row += '.';
            else if (compared >= 3 && v[0] == 255 && v[1] == 0 && v[2] == 255)
                row += '*';
            else {
                auto found = letters.find(v);
                if (found == letters.end())
                    found = letters.emplace(v, char('a' + letters.size())).first;
                row += found->second;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string Show(const Rows& rows)
{
    std::string text = "\n";
    for (const std::string& row : rows)
        text += "  " + row + "\n";
    return text;
}

} // namespace texttest
