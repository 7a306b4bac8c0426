// The gap-closing engine on small pages drawn as text: '#' line, '.' paper, '+' paper that
// a closure is expected to paint black.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../torvin/TextImage.h"
#include "LineArtPage.h"
#include "closegaps/CloseGaps.h"
#include "hostapi/PluginInterface.h"

namespace {

using texttest::Canvas;
using texttest::Layout;
using texttest::Rows;

Rows Replace(Rows rows, char from, char to)
{
    for (std::string& row : rows)
        std::replace(row.begin(), row.end(), from, to);
    return rows;
}

// Counts the calls and asks to stop at the given one (never when 0).
class StopAt : public CloseGapsHost {
public:
    explicit StopAt(int32_t stopCall = 0) : stopCall(stopCall) {}
    void ReportProgress(int32_t done, int32_t total) override
    {
        EXPECT_LE(done, total);
        EXPECT_GE(done, lastDone);
        lastDone = done;
    }
    bool IsAbortRequested() override { return ++calls == stopCall; }

    int32_t stopCall;
    int32_t calls = 0;
    int32_t lastDone = 0;
};

// Paper added right of and below every page, so that the paper round a box is one broad
// area rather than a sliver of a frame.
Rows WithRoom(Rows rows)
{
    for (std::string& row : rows)
        row += std::string(12, '.');
    rows.insert(rows.end(), 12, std::string(rows[0].size(), '.'));
    return rows;
}

Rows Closed(const Rows& page, const CloseGapsSettings& settings, Layout layout = Layout::Interleaved)
{
    Canvas canvas = texttest::FromText(Replace(page, '+', '.'), 3, layout);
    StopAt host;
    EXPECT_TRUE(CloseGaps({canvas.View(), 3, plugInModeRGBColor, settings}, &host));
    EXPECT_TRUE(canvas.PaddingIntact());
    return texttest::ToText(canvas);
}

CloseGapsSettings Small(uint16_t maxGap = 6, uint32_t minArea = 12)
{
    CloseGapsSettings settings;
    settings.maxGap = maxGap;
    settings.minArea = minArea;
    return settings;
}

// A box whose top side is cut by a gap of three pixels, with room all round.
const Rows kBoxWithGap = {
    "..............................",
    "..##########+++############...",
    "..#.......................#...",
    "..#.......................#...",
    "..#.......................#...",
    "..#.......................#...",
    "..#.......................#...",
    "..#.......................#...",
    "..#.......................#...",
    "..#########################...",
    "..............................",
};

struct PageCase {
    const char* name;
    CloseGapsSettings settings;
    Rows page;
};

TEST(CloseGapsTest, ClosesRealGapsAndNothingElse)
{
    const PageCase cases[] = {
        {"three-pixel gap in a box, two-pixel lines", Small(),
         {
             "..............................",
             "..##########+++############...",
             "..##########...############...",
             "..##......................##..",
             "..##......................##..",
             "..##......................##..",
             "..##......................##..",
             "..##......................##..",
             "..##......................##..",
             "..##########################..",
             "..##########################..",
             "..............................",
         }},
        {"three-pixel gap in a box", Small(), kBoxWithGap},
        {"gap longer than the maximum", Small(2), Replace(kBoxWithGap, '+', '.')},
        {"line stopping short of another", Small(),
         {
             "..............................",
             "..#########################...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........+...........#...",
             "..#...........+...........#...",
             "..#########################...",
             "..............................",
         }},
        {"free stroke ending inside an area", Small(),
         {
             "........................................",
             "..####################################..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..###########........................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..####################################..",
             "........................................",
         }},
        {"hatching: ends side by side are not joined", Small(6, 12),
         {
             "..............................",
             "..#########################...",
             "..#.......................#...",
             "..#....#..#..#..#.........#...",
             "..#....#..#..#..#.........#...",
             "..#....#..#..#..#.........#...",
             "..#.......................#...",
             "..#.......................#...",
             "..#.......................#...",
             "..#########################...",
             "..............................",
         }},
        {"a pocket smaller than the smallest area is not cut off", Small(6, 40),
         {
             "........................................",
             "..####################################..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#............####.####.............#..",
             "..#............#.......#.............#..",
             "..#............#########.............#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..#..................................#..",
             "..####################################..",
             "........................................",
         }},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows expected = WithRoom(Replace(c.page, '+', '#'));
        const Rows result = Closed(WithRoom(c.page), c.settings);
        EXPECT_EQ(result, expected) << texttest::Show(result);
    }
}

} // namespace
