// CCloseGapsFilter through the host: the parameter block, scripting keys and their limits,
// the preferences file, the dialog step in the start step, cancel, and the dialog's rules
// (field corrections and the preview).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "closegaps/CloseGapsDialogResources.h"
#include "closegaps/CloseGapsDialogRules.h"
#include "closegaps/CloseGapsFilter.h"
#include "framework/PluginEntry.h"
#include "host/FilterRun.h"
#include "tests/ConfigFolder.h"
#include "tests/SettingsTableCheck.h"

// The dialog as a test plays it: it sees the settings it opens on and whether the image is at
// hand, and answers as the user would. Without a script it confirms at once, as the
// stand-in without windows does.
struct DialogScript {
    std::function<bool(CloseGapsParams&)> answer;
    int shown = 0;
    bool hadImage = false;
};
DialogScript gDialog;

class ScriptedCloseGaps : public CCloseGapsFilter {
protected:
    bool EditSettings(CloseGapsParams& edited) override
    {
        ++gDialog.shown;
        gDialog.hadImage = filterRecord->outData != nullptr;
        return gDialog.answer ? gDialog.answer(edited) : CCloseGapsFilter::EditSettings(edited);
    }
};

CPSFilter* NewFilterObject() { return new (std::nothrow) ScriptedCloseGaps; }

namespace {

using Rows = std::vector<std::string>;

constexpr uint32_t kMaxGapKey = hostapi::FourCC("MxGp");
constexpr uint32_t kLineLevelKey = hostapi::FourCC("LnLv");
constexpr uint32_t kMinAreaKey = hostapi::FourCC("MnAr");

// The engine's defaults, which the record starts from.
const CloseGapsSettings kDefaults;
const int32_t kDefaultGap = kDefaults.maxGap, kDefaultLevel = kDefaults.lineLevel,
              kDefaultArea = int32_t(kDefaults.minArea);

// A box drawn with lines 3 pixels thick, its top side cut by a gap of 5 pixels ('+': what
// the closure paints), with room all round. It is larger than three default maximum gaps,
// so not lettering.
Rows BoxWithGap()
{
    Rows rows(84, std::string(124, '.'));
    for (int y = 12; y < 72; ++y)
        for (int x = 12; x < 112; ++x)
            if (y < 15 || y >= 69 || x < 15 || x >= 109)
                rows[y][x] = x >= 60 && x < 65 && y < 15 ? '+' : '#';
    return rows;
}
const Rows kBoxWithGap = BoxWithGap();

Rows Replace(Rows rows, char from, char to)
{
    for (std::string& row : rows)
        for (char& c : row)
            if (c == from)
                c = to;
    return rows;
}

// '#' black, '.' white, 'g' a grey of 100; RGB, interleaved.
pihost::Document DocumentOf(const Rows& rows)
{
    pihost::Document document;
    document.width = int32_t(rows[0].size());
    document.height = int32_t(rows.size());
    document.planes = 3;
    document.imageMode = plugInModeRGBColor;
    for (const std::string& row : rows)
        for (char c : row)
            document.pixels.insert(document.pixels.end(), 3, c == '#' ? 0 : c == 'g' ? 100 : 255);
    return document;
}

Rows TextOf(const pihost::Document& document)
{
    Rows rows(size_t(document.height), std::string(size_t(document.width), '?'));
    for (int32_t y = 0; y < document.height; ++y)
        for (int32_t x = 0; x < document.width; ++x) {
            const uint8_t value = document.pixels[size_t(y * document.width + x) * 3];
            rows[y][x] = value == 0 ? '#' : value == 255 ? '.' : value == 100 ? 'g' : '?';
        }
    return rows;
}

std::vector<char> BlockOf(uint32_t maxGap, uint32_t lineLevel, uint32_t minArea)
{
    CloseGapsParams params;
    params.maxGap = maxGap;
    params.lineLevel = lineLevel;
    params.minArea = minArea;
    std::vector<char> block(kCloseGapsBlockSize, 0);
    WriteBlock(params, reinterpret_cast<uint8_t*>(block.data()));
    return block;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CloseGapsRun : public ::testing::Test {
protected:
    void SetUp() override { gDialog = DialogScript{}; }

    pihost::RunResult Run(pihost::Document& document, const pihost::RunOptions& options)
    {
        return pihost::RunFilter(PluginMain, document, options);
    }

    ScopedConfigFolder config;
};

TEST(CloseGapsParamsBlock, LayoutAndReading)
{
    CloseGapsParams params;
    EXPECT_EQ(params.maxGap, uint32_t(kDefaultGap));
    EXPECT_EQ(params.lineLevel, uint32_t(kDefaultLevel));
    EXPECT_EQ(params.minArea, uint32_t(kDefaultArea));
    params.maxGap = 16;
    uint8_t block[kCloseGapsBlockSize];
    std::memset(block, 0xEE, sizeof block);
    params.minArea = 0x10203;
    WriteBlock(params, block);
    const uint8_t expected[kCloseGapsBlockSize] = {'p', 'G', 'l', 'C', 1, 0, 0xEE, 0xEE, 16, 0, 0, 0,
                                                   128, 0, 0, 0, 3, 2, 1, 0};
    EXPECT_EQ(std::vector<uint8_t>(block, block + sizeof block), std::vector<uint8_t>(expected, expected + sizeof expected));

    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool isOwn;
    } cases[] = {
        {"as written", std::vector<uint8_t>(expected, expected + sizeof expected), true},
        {"version 2", [&] { auto b = std::vector<uint8_t>(expected, expected + sizeof expected); b[4] = 2; return b; }(), false},
        {"another filter's", [&] { auto b = std::vector<uint8_t>(expected, expected + sizeof expected); b[0] = 'x'; return b; }(), false},
        {"one byte short", std::vector<uint8_t>(expected, expected + sizeof expected - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseGapsParams read;
        read.maxGap = 3;
        EXPECT_EQ(ReadBlock(c.bytes.data(), c.bytes.size(), read), c.isOwn);
        EXPECT_EQ(read.maxGap, c.isOwn ? 16u : uint32_t(kDefaultGap)); // read, or back to the defaults
        EXPECT_EQ(read.minArea, c.isOwn ? 0x10203u : uint32_t(kDefaultArea));
    }
}

TEST(CloseGapsParamsBlock, TheTableDescribesEachFieldOnce) { ExpectConsistentTable(CloseGapsParams::Codec()); }

// The box's gap is closed; played-back settings decide, are recorded as used, and a run
// refuses settings out of range before it touches the image.
TEST_F(CloseGapsRun, PlayedBackSettingsRecordedOrRefused)
{
    const struct Case {
        const char* name;
        std::vector<pihost::DescriptorItem> items;
        int16_t result;
        Rows expected;          // when the run succeeds
        int32_t recorded[3];    // maximum gap, line level, smallest area
    } cases[] = {
        {"nothing played back: the defaults", {}, noErr, Replace(kBoxWithGap, '+', '#'), {kDefaultGap, kDefaultLevel, kDefaultArea}},
        {"gap of 2 at most leaves the gap",
         {pihost::DescriptorItem::Integer(kMaxGapKey, 2)}, noErr, Replace(kBoxWithGap, '+', '.'), {2, kDefaultLevel, kDefaultArea}},
        {"every key", {pihost::DescriptorItem::Integer(kMaxGapKey, 6), pihost::DescriptorItem::Integer(kLineLevelKey, 255),
                       pihost::DescriptorItem::Integer(kMinAreaKey, 0)},
         noErr, Replace(kBoxWithGap, '+', '#'), {6, 255, 0}},
        {"gap 0", {pihost::DescriptorItem::Integer(kMaxGapKey, 0)}, filterBadParameters, {}, {}},
        {"gap 65", {pihost::DescriptorItem::Integer(kMaxGapKey, 65)}, filterBadParameters, {}, {}},
        {"gap -1", {pihost::DescriptorItem::Integer(kMaxGapKey, -1)}, filterBadParameters, {}, {}},
        {"line level 0", {pihost::DescriptorItem::Integer(kLineLevelKey, 0)}, filterBadParameters, {}, {}},
        {"line level 256", {pihost::DescriptorItem::Integer(kLineLevelKey, 256)}, filterBadParameters, {}, {}},
        {"area 100001", {pihost::DescriptorItem::Integer(kMinAreaKey, 100001)}, filterBadParameters, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pihost::Document document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
        pihost::Descriptor descriptor;
        descriptor.items = c.items;
        pihost::RunOptions options;
        options.descriptor = &descriptor;
        const pihost::RunResult run = Run(document, options);
        ASSERT_EQ(run.result, c.result);
        EXPECT_EQ(run.leakedHandles, 0u);
        EXPECT_EQ(run.openDescriptorTokens, 0u);
        if (c.result != noErr) {
            EXPECT_EQ(TextOf(document), Replace(kBoxWithGap, '+', '.'));
            continue;
        }
        EXPECT_EQ(TextOf(document), c.expected);
        ASSERT_TRUE(run.hasRecorded);
        ASSERT_EQ(run.recorded.items.size(), 3u);
        const uint32_t keys[] = {kMaxGapKey, kLineLevelKey, kMinAreaKey};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(run.recorded.items[k].key, keys[k]);
            EXPECT_EQ(run.recorded.items[k].integer, c.recorded[k]);
        }
    }
}

// A grey line counts as line only below the line level.
TEST_F(CloseGapsRun, LineLevelDecidesWhatIsLine)
{
    const Rows grey = Replace(Replace(kBoxWithGap, '#', 'g'), '+', '.');
    for (const int32_t level : {100, 101}) {
        SCOPED_TRACE(level);
        pihost::Document document = DocumentOf(grey);
        pihost::Descriptor descriptor;
        descriptor.items = {pihost::DescriptorItem::Integer(kLineLevelKey, level)};
        pihost::RunOptions options;
        options.descriptor = &descriptor;
        ASSERT_EQ(Run(document, options).result, noErr);
        const Rows closed = TextOf(document);
        if (level == 100)
            EXPECT_EQ(closed, grey);
        else
            EXPECT_NE(closed[13].substr(60, 5).find('#'), std::string::npos);
    }
}

// The dialog is shown in the start step (here confirmed unseen): the parameters step stores
// the settings it read, the run uses them, and the confirmed settings go to the block and the
// preferences file, which the next run starts from.
TEST_F(CloseGapsRun, DialogRunRemembersItsSettings)
{
    std::ofstream(SettingsPrefsPath<CloseGapsParams>()) << "1131169648 1 2 128 150\n";
    pihost::Document document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
    std::vector<char> block;
    pihost::RunOptions options;
    options.wantsParameters = true;
    options.parameterBlock = &block;
    const pihost::RunResult run = Run(document, options);
    ASSERT_EQ(run.result, noErr);
    EXPECT_EQ(TextOf(document), Replace(kBoxWithGap, '+', '.')); // gap 3 > 2
    EXPECT_EQ(block, BlockOf(2, 128, 150));
    EXPECT_EQ(ReadAll(SettingsPrefsPath<CloseGapsParams>()), "1131169648 1 2 128 150\r\n");

    // Defaults written back, from a file that did not hold this filter's settings.
    std::ofstream(SettingsPrefsPath<CloseGapsParams>()) << "99 1 2 128 150\n";
    document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
    ASSERT_EQ(Run(document, options).result, noErr);
    EXPECT_EQ(TextOf(document), Replace(kBoxWithGap, '+', '#'));
    EXPECT_EQ(ReadAll(SettingsPrefsPath<CloseGapsParams>()), "1131169648 1 " + std::to_string(kDefaultGap) + " " +
                                                                  std::to_string(kDefaultLevel) + " " +
                                                                  std::to_string(kDefaultArea) + "\r\n");
    EXPECT_EQ(block, BlockOf(kDefaultGap, kDefaultLevel, kDefaultArea));
}

// The dialog opens in the start step, with the image, once a run; the parameters step only
// stores what it read. A cancelled dialog answers userCanceledErr and leaves the page, the
// block and the preferences file as they were; a confirmed one's settings are the run's and
// are remembered, and settings it confirms beyond the run limits are refused.
TEST_F(CloseGapsRun, TheStartStepShowsTheDialogWithTheImage)
{
    const struct Case {
        const char* name;
        int32_t played;   // maximum gap played back when not -1
        bool confirms;
        uint32_t chosen;  // the maximum gap the user leaves in the dialog
        int16_t result;
        bool closesGap;
    } cases[] = {
        {"cancelled", -1, false, 0, userCanceledErr, false},
        {"confirmed with a gap of 3", -1, true, 3, noErr, false},
        {"confirmed with a gap of 12", -1, true, 12, noErr, true},
        {"played back 70, corrected by the dialog to 64", 70, true, 64, noErr, true},
        {"played back 70 and confirmed as it is", 70, true, 70, filterBadParameters, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gDialog = DialogScript{};
        std::remove(SettingsPrefsPath<CloseGapsParams>().c_str());
        uint32_t openedOn = 0;
        gDialog.answer = [&](CloseGapsParams& edited) {
            openedOn = edited.maxGap;
            edited.maxGap = c.chosen;
            return c.confirms;
        };
        pihost::Document document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
        std::vector<char> block = BlockOf(7, 128, 40); // an earlier run's
        pihost::Descriptor descriptor;
        if (c.played != -1)
            descriptor.items = {pihost::DescriptorItem::Integer(kMaxGapKey, c.played)};
        pihost::RunOptions options;
        options.wantsParameters = true;
        options.parameterBlock = &block;
        options.offersDescriptors = true;
        options.descriptor = c.played != -1 ? &descriptor : nullptr;
        options.playInfo = plugInDialogDisplay;
        const pihost::RunResult run = Run(document, options);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(gDialog.shown, 1);
        EXPECT_TRUE(gDialog.hadImage);
        EXPECT_EQ(openedOn, c.played != -1 ? uint32_t(c.played) : uint32_t(kDefaultGap));
        EXPECT_EQ(TextOf(document), Replace(kBoxWithGap, '+', c.closesGap ? '#' : '.'));
        const bool isRemembered = c.result == noErr;
        EXPECT_EQ(ReadAll(SettingsPrefsPath<CloseGapsParams>()).empty(), !isRemembered);
        if (isRemembered)
            EXPECT_EQ(block, BlockOf(c.chosen, 128, uint32_t(kDefaultArea)));
        EXPECT_EQ(run.leakedHandles, 0u);
    }

    // Run again from the host's menu without the dialog: the block's settings, no dialog.
    gDialog = DialogScript{};
    pihost::Document document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
    std::vector<char> block = BlockOf(12, 128, 40);
    pihost::RunOptions options;
    options.parameterBlock = &block;
    ASSERT_EQ(Run(document, options).result, noErr);
    EXPECT_EQ(gDialog.shown, 0);
    EXPECT_EQ(TextOf(document), Replace(kBoxWithGap, '+', '#'));
}

// A cancel at any check answers userCanceledErr and leaves the image as it was; a run that
// ends before the check that would cancel it closes the gap.
TEST_F(CloseGapsRun, CancelLeavesTheImage)
{
    for (int stopAt = 1; stopAt <= 12; ++stopAt) {
        SCOPED_TRACE(stopAt);
        pihost::Document document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
        int calls = 0;
        const pihost::Descriptor nothing;
        pihost::RunOptions options;
        options.descriptor = &nothing;
        options.abort = [&] { return ++calls >= stopAt; };
        const pihost::RunResult run = Run(document, options);
        EXPECT_EQ(run.result, run.abortAnswered ? userCanceledErr : noErr);
        EXPECT_EQ(TextOf(document), Replace(kBoxWithGap, '+', run.abortAnswered ? '.' : '#'));
        EXPECT_EQ(run.leakedHandles, 0u);
    }
}

TEST(CloseGapsDialogRules, FieldsCorrectThemselvesIntoTheRunLimits)
{
    const struct Case {
        int32_t field;
        uint32_t typed;
        int32_t value;
        bool rewrites;
    } cases[] = {
        {kCloseGapsMaxGapFieldId, 0, 1, true},       {kCloseGapsMaxGapFieldId, 1, 1, false},
        {kCloseGapsMaxGapFieldId, 64, 64, false},    {kCloseGapsMaxGapFieldId, 65, 64, true},
        {kCloseGapsLineLevelFieldId, 0, 1, true},    {kCloseGapsLineLevelFieldId, 255, 255, false},
        {kCloseGapsLineLevelFieldId, 256, 255, true}, {kCloseGapsMinAreaFieldId, 0, 0, false},
        {kCloseGapsMinAreaFieldId, 100001, 100000, true},
        {kCloseGapsMinAreaFieldId, 3000000000u, 0, true}, // read as a negative number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " typed " << c.typed);
        const FieldCorrection corrected = CorrectField<CloseGapsParams>(c.field, c.typed);
        EXPECT_EQ(corrected.value, c.value);
        EXPECT_EQ(corrected.rewritesField, c.rewrites);
        CloseGapsParams params;
        SetShownNumber(params, c.field, corrected.value);
        EXPECT_EQ(ShownNumber(params, c.field), c.value);
    }
}

// The preview: the page as line and paper, scaled down by the smallest whole factor that
// fits, a picture pixel being line when any pixel under it is; closures over it in red, with
// the picture pixels around them.
TEST(CloseGapsDialogRules, PreviewShowsTheClosuresOverTheLines)
{
    pihost::Document document = DocumentOf({
        "............",
        "..###.####..",
        "..#......#..",
        "..########..",
        "............",
        "............",
    });
    const PixelView page = PixelView::Interleaved(document.pixels.data(), document.width, document.height, 3);
    ClosureStroke stroke;
    stroke.x0 = stroke.x1 = 5;
    stroke.y0 = stroke.y1 = 1;
    const PreviewPicture picture = DrawPreview(page, 3, plugInModeRGBColor, 128, {stroke}, 6, 100);
    ASSERT_EQ(picture.scale, 2);
    ASSERT_EQ(picture.width, 6);
    ASSERT_EQ(picture.height, 3);
    Rows drawn(3, std::string(6, '?'));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const uint32_t pixel = picture.pixels[size_t(y * 6 + x)];
            drawn[y][x] = pixel == kPreviewLine ? '#' : pixel == kPreviewPaper ? '.' : pixel == kPreviewClosure ? '+' : '?';
        }
    EXPECT_EQ(drawn, (Rows{".+++#.", ".+++#.", "......"}));
    // A page smaller than the box is not scaled up; the line level decides what is line.
    EXPECT_EQ(DrawPreview(page, 3, plugInModeRGBColor, 128, {}, 400, 400).scale, 1);
    const PreviewPicture unread = DrawPreview(page, 3, plugInModeRGBColor, 0, {}, 400, 400);
    EXPECT_EQ(std::count(unread.pixels.begin(), unread.pixels.end(), kPreviewLine), 0);
    EXPECT_EQ(ClosureCountText(1), "1 gap closed");
    EXPECT_EQ(ClosureCountText(12), "12 gaps closed");
}

// The engine's questions answered by a flag, counted.
class StopHost final : public CloseGapsHost {
public:
    explicit StopHost(bool isStopped) : isStopped_(isStopped) {}
    void ReportProgress(int32_t, int32_t) override {}
    bool IsAbortRequested() override
    {
        ++asked;
        return isStopped_;
    }
    int asked = 0;

private:
    bool isStopped_;
};

// The preview finds what a run would draw, and nothing for settings out of range or when
// it is asked to stop.
TEST(CloseGapsDialogRules, PreviewFindsTheRunsClosures)
{
    pihost::Document document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
    const PixelView page = PixelView::Interleaved(document.pixels.data(), document.width, document.height, 3);
    CloseGapsParams settings;
    EXPECT_EQ(PreviewClosures(page, 3, plugInModeRGBColor, settings).size(), 1u);
    StopHost going(false), stopped(true);
    EXPECT_EQ(PreviewClosures(page, 3, plugInModeRGBColor, settings, &going).size(), 1u);
    EXPECT_GT(going.asked, 0);
    EXPECT_TRUE(PreviewClosures(page, 3, plugInModeRGBColor, settings, &stopped).empty());
    EXPECT_EQ(MakePreview({page, 3, plugInModeRGBColor, settings, 40, 40}, &stopped).closureCount, 0u);
    settings.maxGap = 0;
    EXPECT_TRUE(PreviewClosures(page, 3, plugInModeRGBColor, settings).empty());
    settings.maxGap = 65;
    EXPECT_TRUE(PreviewClosures(page, 3, plugInModeRGBColor, settings).empty());
}

// What a worker's `ready` saw, for a test to wait on.
class ReadyLog {
public:
    void Add(uint32_t generation)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generations_.push_back(generation);
        changed_.notify_all();
    }
    // The generations reported once `count` have come (or 10 seconds have passed).
    std::vector<uint32_t> WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return generations_.size() >= count; });
        return generations_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint32_t> generations_;
};

// A maker that stands for a long search when the maximum gap is 1: it runs until it is
// asked to stop (or gives up after 10 seconds). Others answer at once with the maximum gap
// as their count.
struct SlowMaker {
    std::atomic<int> started{0};
    std::atomic<int> stopped{0}; // searches that saw the stop

    PreviewResult operator()(const PreviewRequest& request, CloseGapsHost* host)
    {
        PreviewResult result;
        result.closureCount = request.settings.maxGap;
        if (request.settings.maxGap != 1)
            return result;
        ++started;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (host->IsAbortRequested()) {
                ++stopped;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }
};

PreviewRequest RequestWithGap(uint16_t maxGap)
{
    PreviewRequest request;
    request.settings.maxGap = maxGap;
    return request;
}

void WaitUntilStarted(const SlowMaker& maker, int count)
{
    for (int i = 0; i < 10000 && maker.started < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(maker.started, count);
}

// A new request stops the search under way, whose preview is never reported nor handed
// over; the latest one's is, once.
TEST(CloseGapsDialogRules, WorkerStopsASupersededSearchAndHandsOverTheLatest)
{
    SlowMaker maker;
    ReadyLog ready;
    PreviewWorker worker([&](uint32_t generation) { ready.Add(generation); }, std::ref(maker));
    const uint32_t slow = worker.Request(RequestWithGap(1));
    WaitUntilStarted(maker, 1);
    const uint32_t latest = worker.Request(RequestWithGap(7));
    EXPECT_NE(slow, latest);
    EXPECT_EQ(ready.WaitFor(1), std::vector<uint32_t>{latest});
    EXPECT_EQ(maker.stopped, 1);
    PreviewResult result;
    EXPECT_FALSE(worker.Take(slow, result));
    ASSERT_TRUE(worker.Take(latest, result));
    EXPECT_EQ(result.closureCount, 7u);
    EXPECT_FALSE(worker.Take(latest, result)); // handed over once

    // A preview made before a newer request is no longer handed over.
    const uint32_t older = worker.Request(RequestWithGap(8));
    EXPECT_EQ(ready.WaitFor(2).back(), older);
    worker.Request(RequestWithGap(9));
    EXPECT_FALSE(worker.Take(older, result));
    worker.Stop();
}

// Stop ends a search under way and waits for it: nothing is reported after it, and later
// requests are ignored.
TEST(CloseGapsDialogRules, WorkerStopEndsTheSearchUnderWay)
{
    SlowMaker maker;
    ReadyLog ready;
    PreviewWorker worker([&](uint32_t generation) { ready.Add(generation); }, std::ref(maker));
    worker.Request(RequestWithGap(1));
    WaitUntilStarted(maker, 1);
    worker.Stop();
    EXPECT_EQ(maker.stopped, 1);
    worker.Request(RequestWithGap(2));
    worker.Stop();
    EXPECT_TRUE(ready.WaitFor(0).empty());
}

// The real preview of a page, and a search that fails, which shows no closures rather than
// leaving the dialog waiting.
TEST(CloseGapsDialogRules, WorkerMakesThePreviewAndSurvivesAFailedSearch)
{
    pihost::Document document = DocumentOf(Replace(kBoxWithGap, '+', '.'));
    const PixelView page = PixelView::Interleaved(document.pixels.data(), document.width, document.height, 3);
    const PreviewRequest request{page, 3, plugInModeRGBColor, CloseGapsParams{}, 40, 40};
    const struct Case {
        const char* name;
        PreviewWorker::Maker maker;
        size_t count;
        bool hasPicture;
    } cases[] = {
        {"the engine", MakePreview, 1, true},
        {"a search that throws", [](const PreviewRequest&, CloseGapsHost*) -> PreviewResult { throw std::bad_alloc(); },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyLog ready;
        PreviewWorker worker([&](uint32_t generation) { ready.Add(generation); }, c.maker);
        const uint32_t generation = worker.Request(request);
        ASSERT_EQ(ready.WaitFor(1), std::vector<uint32_t>{generation});
        PreviewResult result;
        ASSERT_TRUE(worker.Take(generation, result));
        EXPECT_EQ(result.closureCount, c.count);
        EXPECT_EQ(result.picture.width > 0, c.hasPicture);
    }
}


} // namespace
