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

// Takes the rows by value and returns the changed copy, so the shared page constants are never
// altered; every occurrence of from in every row becomes to, which is how one marked page yields
// both the input ('+' as paper) and the expected result ('+' as line).
Rows Replace(Rows rows, char from, char to)
{
    for (std::string& row : rows)
        std::replace(row.begin(), row.end(), from, to);
    return rows;
}

// Counts the calls and asks to stop at the given one (never when 0).
class StopAt : public CloseGapsHost {
public:
    // With the default 0 the host never asks to stop, because calls is incremented before the
    // comparison and so is already 1 at the first check.
    explicit StopAt(int32_t stopCall = 0) : stopCall(stopCall) {}
    // Checks on each report that progress never exceeds its total and never goes backwards;
    // lastDone keeps the last value, which the cancel test expects to be 100 after a full run.
    void ReportProgress(int32_t done, int32_t total) override
    {
        EXPECT_LE(done, total);
        EXPECT_GE(done, lastDone);
        lastDone = done;
    }
    // Counts every abort check the engine makes and answers true only on the stopCall-th one; for
    // example, with stopCall 3 the first two checks return false and the third returns true.
    bool IsAbortRequested() override { return ++calls == stopCall; }

    int32_t stopCall;
    // After an uninterrupted run this holds the total number of abort checks, which the cancel
    // test uses to pick its stopping points.
    int32_t calls = 0;
    int32_t lastDone = 0;
};

// Paper added right of and below every page, so that the paper round a box is one broad
// area rather than a sliver of a frame.
Rows WithRoom(Rows rows)
{
    // Widens every row by 12 paper pixels first, so that rows[0].size() below already includes
    // them and the added rows match; rows must not be empty. kBoxWithGap, 30 by 11, becomes 42 by
    // 23.
    for (std::string& row : rows)
        row += std::string(12, '.');
    // Adds 12 full-width rows of paper at the bottom.
    rows.insert(rows.end(), 12, std::string(rows[0].size(), '.'));
    return rows;
}

// Runs the whole engine on a marked page and returns what it painted, as text; the expected page
// is built by the caller.
Rows Closed(const Rows& page, const CloseGapsSettings& settings, Layout layout = Layout::Interleaved)
{
    // The '+' cells are paper in the input, since they are exactly what the engine has to paint;
    // the page is loaded with 3 channels in the requested memory layout.
    Canvas canvas = texttest::FromText(Replace(page, '+', '.'), 3, layout);
    StopAt host;
    // The job is the view, 3 channels, RGB mode and the settings; the counting host also checks
    // that progress reports stay in order during the run.
    EXPECT_TRUE(CloseGaps({canvas.View(), 3, plugInModeRGBColor, settings}, &host));
    // Fails the case if the engine wrote into bytes beyond the end of a row, which only exist in
    // layouts with row padding.
    EXPECT_TRUE(canvas.PaddingIntact());
    return texttest::ToText(canvas);
}

// Defaults allow gaps up to 6 pixels and areas of at least 12 pixels; every other field keeps the
// default of a value-initialised CloseGapsSettings.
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

// A fold drawn up from the bottom of a box, ending five pixels short of the top: blunt, as
// where a gap cut it, it is closed; narrowing to its end, as a pen draws a fold, it is not.
const Rows kBluntFold = {
    ".................................",
    ".###############################.",
    ".#..............+..............#.",
    ".#..............+..............#.",
    ".#..............+..............#.",
    ".#..............+..............#.",
    ".#..............+..............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".###############################.",
    ".................................",
};
// Same box and fold height as kBluntFold, but the fold narrows from three pixels to two and then
// to one towards its end, and there is no '+', so the expected page is the input unchanged.
const Rows kTaperedFold = {
    ".................................",
    ".###############################.",
    ".#.............................#.",
    ".#.............................#.",
    ".#.............................#.",
    ".#.............................#.",
    ".#.............................#.",
    ".#..............#..............#.",
    ".#..............#..............#.",
    ".#..............#..............#.",
    ".#..............#..............#.",
    ".#..............#..............#.",
    ".#.............##..............#.",
    ".#.............##..............#.",
    ".#.............##..............#.",
    ".#.............##..............#.",
    ".#.............##..............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".#.............###.............#.",
    ".###############################.",
    ".................................",
};

// Hatching: strokes longer than lettering, of uneven length, two pixels apart, hanging from
// the top of a box, and the same strokes ending three pixels short of it.
const Rows kHangingHatching = {
    "....................................",
    ".##################################.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##......##..##..##.....#.",
    ".#.........##......##..##..##.....#.",
    ".#.........##......##......##.....#.",
    ".#.........##......##......##.....#.",
    ".#.........##......##......##.....#.",
    ".#.................##.............#.",
    ".#.................##.............#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".##################################.",
    "....................................",
};
// The same strokes as kHangingHatching moved three rows down, so three rows of paper separate them
// from the box top; with no '+', nothing may be closed.
const Rows kHatchingShortOfALine = {
    "....................................",
    ".##################################.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##..##..##..##..##.....#.",
    ".#.....##..##......##..##..##.....#.",
    ".#.........##......##..##..##.....#.",
    ".#.........##......##......##.....#.",
    ".#.........##......##......##.....#.",
    ".#.........##......##......##.....#.",
    ".#.................##.............#.",
    ".#.................##.............#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".#................................#.",
    ".##################################.",
    "....................................",
};

// A row of four strokes hanging from the top of a box, spaced wider than hatching is
// thought to be crowded, ending three pixels short of the bottom: drawn to stop there.
const Rows kRowShortOfALine = {
    "..................................",
    ".################################.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#.........##....##....##....##.#.",
    ".#..............................#.",
    ".#..............................#.",
    ".#..............................#.",
    ".################################.",
    "..................................",
};

// One page to close: the name is shown by SCOPED_TRACE when the case fails, and '+' marks the
// pixels the closure must paint.
struct PageCase {
    const char* name;
    CloseGapsSettings settings;
    Rows page;
};

// A case whose page has no '+' passes only if the engine leaves that page exactly as it was, so
// most of these cases check that nothing is closed.
TEST(CloseGapsTest, ClosesRealGapsAndNothingElse)
{
    // In "gap longer than the maximum" the three-pixel gap is left open because maxGap is 2.
    // kBluntFold is used twice: its fold ends five pixels below the top, which is within two
    // thirds of 8 (about 5.3) but beyond two thirds of 6 (4), so it is closed only with Small(8).
    // In the pocket case, closing the one-pixel opening would cut off a pocket of 7 pixels, below
    // the minimum area of 40, so it stays open.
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
        {"ends facing across a line meet that line, not each other", Small(),
         {
             "..............................",
             "..#########################...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..##########++#++##########...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#...........#...........#...",
             "..#########################...",
             "..............................",
         }},
        {"blunt line end short of a line", Small(8), kBluntFold},
        {"line end pointing at a line beyond two thirds of the maximum gap", Small(6), Replace(kBluntFold, '+', '.')},
        {"tapered fold end short of a line", Small(8), kTaperedFold},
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
        {"hatching hanging from a line", Small(), kHangingHatching},
        {"hatching short of a line", Small(), kHatchingShortOfALine},
        {"a row of strokes short of a line", Small(), kRowShortOfALine},
        {"letters are not joined to each other", Small(), {
             "........................................",
             ".######################################.",
             ".#....................................#.",
             ".#....................................#.",
             ".#....................................#.",
             ".#....................................#.",
             ".#...................#................#.",
             ".#..........#######..#................#.",
             ".#..........#........#................#.",
             ".#..........#........#................#.",
             ".#..........#........#................#.",
             ".#..........#........#................#.",
             ".#..........#........#................#.",
             ".#..........#######..#................#.",
             ".#...................#................#.",
             ".#....................................#.",
             ".#....................................#.",
             ".#....................................#.",
             ".######################################.",
             "........................................",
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
    // Every case runs even after an earlier one fails, because EXPECT_EQ does not stop the test.
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Room is added after '+' has been replaced, so the expected page and the input have the
        // same size.
        const Rows expected = WithRoom(Replace(c.page, '+', '#'));
        const Rows result = Closed(WithRoom(c.page), c.settings);
        // Prints the page the engine produced, to compare with the marks in the case.
        EXPECT_EQ(result, expected) << texttest::Show(result);
    }
}

// Interleaved, padded and planar buffers hold the same page: the same closures, and no
// write past a row's end.
TEST(CloseGapsTest, EveryLayoutGivesTheSameClosures)
{
    // Unlike the cases above, this page still holds its '+' marks; Closed turns them into paper
    // before the run.
    const Rows page = WithRoom(kBoxWithGap);
    const Rows expected = Replace(page, '+', '#');
    for (const Layout layout : {Layout::Interleaved, Layout::Padded, Layout::Planar}) {
        // Each layout stores the same pixels differently in memory, and Closed also checks that no
        // padding byte changed, which matters for the padded layout.
        const Rows result = Closed(page, Small(), layout);
        EXPECT_EQ(result, expected) << texttest::Show(result);
    }
}

// CMYK bytes hold 255 minus the ink: the line is read from the black plane whatever the
// colour planes say, and closures get full black ink and no colour ink.
TEST(CloseGapsTest, CmykReadsAndPaintsTheBlackPlane)
{
    const Rows page = WithRoom(kBoxWithGap);
    // A 4-channel canvas is filled by hand rather than through FromText, because the pixels have
    // to be CMYK.
    Canvas canvas(int32_t(page[0].size()), int32_t(page.size()), 4);
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x) {
            // Both '#' and '.' come from the page; the '+' cells are loaded as paper.
            const bool isLine = page[size_t(y)][size_t(x)] == '#';
            // Paper tinted with colour ink, to show that only the black plane decides.
            canvas.Set(x, y, isLine ? std::vector<uint8_t>{255, 255, 255, 0} : std::vector<uint8_t>{40, 200, 90, 255});
        }
    // With a null host the engine runs with no progress reports and no abort checks from the test.
    EXPECT_TRUE(CloseGaps({canvas.View(), 4, plugInModeCMYKColor, Small()}, nullptr));
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Both '#' and '+' cells must hold the line's bytes afterwards; '.' cells must keep
            // their tinted paper bytes exactly, colour planes included.
            const char ch = page[size_t(y)][size_t(x)];
            const std::vector<uint8_t> want =
                ch == '.' ? std::vector<uint8_t>{40, 200, 90, 255} : std::vector<uint8_t>{255, 255, 255, 0};
            for (int32_t p = 0; p < 4; ++p)
                ASSERT_EQ(canvas.At(x, y, p), want[size_t(p)]);
        }
}

// The preview's strokes are what CloseGaps draws, and finding them leaves the page alone.
TEST(CloseGapsTest, PreviewStrokesAreWhatIsDrawn)
{
    const Rows page = WithRoom(kBoxWithGap);
    Canvas found = texttest::FromText(Replace(page, '+', '.'));
    // The bytes are copied before the search so that any write by FindClosures can be detected.
    const std::vector<uint8_t> before = found.bytes;
    std::vector<ClosureStroke> strokes;
    // FindClosures fills strokes without painting; the single three-pixel gap of the box should
    // give exactly one stroke.
    ASSERT_TRUE(FindClosures({found.View(), 3, plugInModeRGBColor, Small()}, nullptr, strokes));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(found.bytes, before);
    // Painting the found strokes must give the same page that CloseGaps produces, with every '+'
    // turned into line.
    DrawClosures(found.View(), 3, plugInModeRGBColor, strokes);
    EXPECT_EQ(texttest::ToText(found), Replace(page, '+', '#'));
}

// A generated page of real size: cancelled at any point the page is as it was; run to the
// end twice, the same bytes.
TEST(CloseGapsTest, CancelLeavesThePageAndRunsRepeatExactly)
{
    linepage::PageOptions options;
    options.width = 900;
    options.height = 700;
    // A fixed seed makes the generated page the same on every run, so the byte comparisons below
    // are repeatable.
    options.seed = 7;
    pihost::Document document = linepage::MakeLineArtPage(options);
    // Gaps of four pixels across every line that crosses a few columns, so that there is
    // something to close.
    for (int32_t y = 0; y < document.height; ++y)
        for (int32_t x = 50; x < document.width; x += 97)
            std::fill_n(document.Pixel(x, y), 4 * 3, uint8_t(255));
    // Taken after the gaps are cut: 12 bytes set to 255 give four white pixels of 3 channels at x
    // = 50, 147, 244 and every 97 pixels after, on every row.
    const std::vector<uint8_t> original = document.pixels;
    // Each run gets a job over its own copy of the pixels, with default settings, so no run sees
    // another's result.
    const auto job = [&document](std::vector<uint8_t>& pixels) {
        return CloseGapsJob{PixelView::Interleaved(pixels.data(), document.width, document.height, 3), 3,
                            plugInModeRGBColor, CloseGapsSettings{}};
    };

    std::vector<uint8_t> first = original;
    StopAt counter;
    // The counting host never stops, so this run goes to the end and its calls field then holds
    // the total number of abort checks.
    ASSERT_TRUE(CloseGaps(job(first), &counter));
    EXPECT_NE(first, original);
    // The last progress value reported by a complete run must be 100.
    EXPECT_EQ(counter.lastDone, 100);
    std::vector<uint8_t> second = original;
    ASSERT_TRUE(CloseGaps(job(second), nullptr));
    // A second run without a host must produce the same bytes, so the result depends neither on
    // the host nor on state left over from the first run.
    EXPECT_EQ(second, first);

    // Stops at the first check, at the middle one, and at the last one a full run makes; even a
    // stop at the very last check must cancel the whole run.
    for (const int32_t stopCall : {1, counter.calls / 2, counter.calls}) {
        SCOPED_TRACE(stopCall);
        std::vector<uint8_t> pixels = original;
        StopAt stopper(stopCall);
        // A cancelled run returns false, and every byte must still be as it was in the original.
        EXPECT_FALSE(CloseGaps(job(pixels), &stopper));
        EXPECT_EQ(pixels, original);
    }
}

// The settings are filled in field order: maxGap, a second field, then minArea. The cases check
// each bound of each field: maxGap from 1 to kMaxGapLimit, the second field from 1 to 255, and
// minArea from 0 to kMinAreaLimit.
TEST(CloseGapsTest, SettingsLimits)
{
    EXPECT_TRUE(AreValid(CloseGapsSettings{}));
    // The lowest accepted values; a minimum area of 0 is allowed, while the two other fields must
    // be at least 1.
    EXPECT_TRUE(AreValid(CloseGapsSettings{1, 1, 0}));
    EXPECT_TRUE(AreValid(CloseGapsSettings{kMaxGapLimit, 255, kMinAreaLimit}));
    EXPECT_FALSE(AreValid(CloseGapsSettings{0, 128, 150}));
    // The cast keeps the over-limit value as the field's own uint16_t type, as braced
    // initialisation requires.
    EXPECT_FALSE(AreValid(CloseGapsSettings{uint16_t(kMaxGapLimit + 1), 128, 150}));
    // The second field is rejected at 0.
    EXPECT_FALSE(AreValid(CloseGapsSettings{16, 0, 150}));
    EXPECT_FALSE(AreValid(CloseGapsSettings{16, 128, kMinAreaLimit + 1}));
}

} // namespace
