// Close Gaps' main dialog in the real module under Wine, opened by the start step on the page
// the run works on: what it opens on, how the number fields correct themselves and the
// preview follows them, and what OK and Cancel leave in the page, the parameter block and the
// preferences file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "DialogTest.h"
#include "HostSteps.h"
#include "StepThread.h"
#include "closegaps/CloseGaps.h"
#include "closegaps/CloseGapsDialogResources.h"
#include "closegaps/CloseGapsDialogRules.h"
#include "hostapi/FourCC.h"

namespace dialogs {
namespace {

constexpr uint32_t kMaxGapKey = hostapi::FourCC("MxGp");

// What the count says until the preview of the fields is drawn.
const std::wstring kFinding(std::begin(kFindingGapsText), std::end(kFindingGapsText) - 1);

// The engine's defaults, which a first dialog shows.
const std::wstring kDefaultGap = std::to_wstring(CloseGapsSettings{}.maxGap);
const std::wstring kDefaultArea = std::to_wstring(CloseGapsSettings{}.minArea);

// Panels on a page with a wide margin, 280 by 220 pixels each, their borders 3 pixels thick
// and cut by a gap of 6 pixels on the top side: one closure for the defaults a panel. The
// page of one panel is the test's usual page; a page of A4 at 600 dpi keeps the search busy
// for a good part of a second.
pihost::Document PanelPage(int32_t width = 280, int32_t height = 220)
{
    pihost::Document page;
    page.width = width;
    page.height = height;
    page.pixels.reserve(size_t(width) * size_t(height) * 3);
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            const int32_t u = x % 280, v = y % 220;
            const bool isBorder =
                u >= 40 && u < 240 && v >= 40 && v < 180 && (u < 43 || u >= 237 || v < 43 || v >= 177);
            const bool isGap = v < 43 && u >= 120 && u < 126;
            page.pixels.insert(page.pixels.end(), 3, isBorder && !isGap ? 0 : 255);
        }
    return page;
}

bool IsGapClosed(const pihost::Document& page)
{
    return page.pixels[(size_t(41) * size_t(page.width) + 122) * 3] == 0;
}

// The settings a 20-byte parameter block holds; `isValid` when its signature and version are
// Close Gaps'.
struct Block {
    bool isValid = false;
    uint32_t maxGap = 0, lineLevel = 0, minArea = 0;
};

Block ReadBlock(const std::vector<char>& bytes)
{
    Block block;
    if (bytes.size() != 20)
        return block;
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    block.isValid = std::string(bytes.data(), 4) == "pGlC" && bytes[4] == 1 && bytes[5] == 0;
    block.maxGap = u32(8);
    block.lineLevel = u32(12);
    block.minArea = u32(16);
    return block;
}

// A run started from the host's menu on the panel page, its dialog open until the test ends it.
class OpenRun {
public:
    OpenRun(const LoadedFilter& filter, DialogRun setUp)
        : run_(std::move(setUp)), step_([this, &filter] { run_.Run(filter.Entry()); }), dialog_(step_.WaitForDialog())
    {
    }

    const Dialog& Window() const { return dialog_; }
    const DialogRun& Finish()
    {
        step_.Join();
        return run_;
    }

private:
    DialogRun run_;
    StepThread step_;
    Dialog dialog_;
};

DialogRun PanelRun()
{
    DialogRun run;
    run.document = PanelPage();
    return run;
}

// The preview's picture, counted: pixels of line (black) and of closures (red). The module
// runs in this process, so its bitmap is read as it is.
struct PreviewCounts {
    int lines = 0;
    int closures = 0;
    int pixels = 0;
};

PreviewCounts CountPreview(const Dialog& dialog)
{
    PreviewCounts counts;
    const auto bitmap =
        reinterpret_cast<HBITMAP>(dialog.Send(dialog.Item(kCloseGapsPreviewId), STM_GETIMAGE, IMAGE_BITMAP, 0));
    DIBSECTION section{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof section, &section) != sizeof section ||
        section.dsBm.bmBitsPixel != 32 || section.dsBm.bmBits == nullptr)
        return counts;
    const auto* pixels = static_cast<const uint32_t*>(section.dsBm.bmBits);
    counts.pixels = section.dsBm.bmWidth * section.dsBm.bmHeight;
    for (int i = 0; i < counts.pixels; ++i) {
        counts.lines += (pixels[i] & 0xFFFFFF) == 0;
        counts.closures += (pixels[i] & 0xFFFFFF) == 0xFF2020;
    }
    return counts;
}

// Waits for the preview drawn a moment after a change (the count says it is finding gaps
// from the change on, and is written after the picture) and answers what the picture shows.
PreviewCounts WaitForPreview(const Dialog& dialog, const std::wstring& count)
{
    try {
        WaitUntil([&] { return dialog.Text(kCloseGapsCountId) == count; }, "the preview drawn again");
    } catch (const DriverError&) {
        ADD_FAILURE() << "the preview still counts \"" << testing::PrintToString(dialog.Text(kCloseGapsCountId))
                      << "\", not \"" << testing::PrintToString(count) << "\"";
    }
    return CountPreview(dialog);
}

class CloseGapsDialog : public ::testing::Test {
protected:
    void SetUp() override { RemovePreferences(); }
    void TearDown() override { RemovePreferences(); }

    const LoadedFilter filter_{DistModule("CloseGaps.8bf")};
};

// The dialog opens in the start step, on the remembered settings with the played-back keys
// over them, corrected into its ranges, and shows the page with the closure found.
TEST_F(CloseGapsDialog, OpensOnTheLoadedSettingsWithThePreviewDrawn)
{
    const struct Case {
        const char* name;
        const char* prefs; // null: no file
        int32_t gapKey;    // played back when not -1
        std::wstring fields[3];
        const wchar_t* count;
    } cases[] = {
        {"defaults", nullptr, -1, {kDefaultGap, L"128", kDefaultArea}, L"1 gap closed"},
        {"saved settings", "1131169648 1 4 100 20\r\n", -1, {L"4", L"100", L"20"}, L"0 gaps closed"},
        {"scripted 70 opens as 64", nullptr, 70, {L"64", L"128", kDefaultArea}, L"1 gap closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemovePreferences();
        if (c.prefs != nullptr)
            WriteFileBytes(CloseGapsPrefsPath(), c.prefs);
        DialogRun setUp = PanelRun();
        if (c.gapKey != -1) {
            setUp.descriptor.Set(pihost::DescriptorItem::Integer(kMaxGapKey, c.gapKey));
            setUp.playsBack = true;
        }
        OpenRun open(filter_, std::move(setUp));
        const Dialog& dialog = open.Window();
        EXPECT_EQ(dialog.Caption(), L"Close Gaps");
        EXPECT_EQ(dialog.Text(kCloseGapsMaxGapFieldId), c.fields[0]);
        EXPECT_EQ(dialog.Text(kCloseGapsLineLevelFieldId), c.fields[1]);
        EXPECT_EQ(dialog.Text(kCloseGapsMinAreaFieldId), c.fields[2]);
        const PreviewCounts preview = WaitForPreview(dialog, c.count);
        EXPECT_GT(preview.pixels, 0);
        EXPECT_GT(preview.lines, 0);
        EXPECT_EQ(preview.closures > 0, std::wstring(c.count) == L"1 gap closed");
        dialog.Click(IDCANCEL);
        open.Finish();
    }
}

// A field corrects itself on every change, and the preview is drawn again for the new
// settings: a maximum gap below the gap finds nothing, one above it finds the gap again; a
// smallest area above the panel's keeps the panel open.
TEST_F(CloseGapsDialog, FieldsCorrectThemselvesAndThePreviewFollows)
{
    OpenRun open(filter_, PanelRun());
    const Dialog& dialog = open.Window();
    const struct Case {
        int field;
        const wchar_t* typed;
        const wchar_t* shown;
        const wchar_t* count;
    } cases[] = {
        {kCloseGapsMaxGapFieldId, L"3", L"3", L"0 gaps closed"},
        {kCloseGapsMaxGapFieldId, L"0", L"1", L"0 gaps closed"},
        {kCloseGapsMaxGapFieldId, L"99", L"64", L"1 gap closed"},
        {kCloseGapsMaxGapFieldId, L"5", L"5", L"0 gaps closed"},
        {kCloseGapsMaxGapFieldId, L"12", L"12", L"1 gap closed"},
        {kCloseGapsLineLevelFieldId, L"300", L"255", L"1 gap closed"},
        {kCloseGapsLineLevelFieldId, L"", L"1", L"1 gap closed"}, // black is still below 1
        {kCloseGapsLineLevelFieldId, L"128", L"128", L"1 gap closed"},
        {kCloseGapsMinAreaFieldId, L"200000", L"100000", L"0 gaps closed"}, // the panel is smaller
        {kCloseGapsMinAreaFieldId, L"3000000000", L"0", L"1 gap closed"},   // read as a negative number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " typed \"" << c.typed << "\"");
        dialog.SetText(c.field, c.typed);
        EXPECT_EQ(dialog.Text(c.field), c.shown);
        const PreviewCounts preview = WaitForPreview(dialog, c.count);
        EXPECT_EQ(preview.closures > 0, std::wstring(c.count) == L"1 gap closed");
        EXPECT_GT(preview.lines, 0);
    }
    dialog.Click(IDOK);
    const DialogRun& run = open.Finish();
    EXPECT_EQ(run.result.result, 0);
    EXPECT_TRUE(IsGapClosed(run.document));
    const Block block = ReadBlock(run.parameterBlock);
    EXPECT_TRUE(block.isValid);
    EXPECT_EQ(block.maxGap, 12u);
    EXPECT_EQ(block.lineLevel, 128u);
    EXPECT_EQ(block.minArea, 0u);
    EXPECT_EQ(FileBytes(CloseGapsPrefsPath()), "1131169648 1 12 128 0\r\n");
}

// Cancel, by the button, Escape or the close box, answers userCanceledErr: the page stays as
// it was and nothing is remembered. OK runs on what the dialog shows.
TEST_F(CloseGapsDialog, CancelLeavesThePageAndOkRunsOnTheShownSettings)
{
    for (const bool confirms : {false, true}) {
        SCOPED_TRACE(confirms ? "OK" : "Cancel");
        RemovePreferences();
        OpenRun open(filter_, PanelRun());
        const Dialog& dialog = open.Window();
        dialog.SetText(kCloseGapsMaxGapFieldId, L"5");
        dialog.Click(confirms ? IDOK : IDCANCEL);
        const DialogRun& run = open.Finish();
        EXPECT_EQ(run.result.result, confirms ? 0 : userCanceledErr);
        EXPECT_EQ(run.document.pixels, PanelPage().pixels); // a gap of 6 is beyond 5
        EXPECT_EQ(FileBytes(CloseGapsPrefsPath()),
                  confirms ? "1131169648 1 5 128 " + std::to_string(CloseGapsSettings{}.minArea) + "\r\n" : "");
    }
    OpenRun escaped(filter_, PanelRun());
    escaped.Window().PressKey(VK_ESCAPE);
    EXPECT_EQ(escaped.Finish().result.result, userCanceledErr);
}

// The closures of a large page are found on a worker thread: the dialog answers meanwhile,
// a change starts the search again, and OK ends the dialog with a search under way (which
// must stop before the host's page goes) and runs on the shown settings.
TEST_F(CloseGapsDialog, AnswersWhileFindingTheGapsOfALargePage)
{
    DialogRun setUp;
    setUp.document = PanelPage(4960, 7016);
    OpenRun open(filter_, std::move(setUp));
    const Dialog& dialog = open.Window();
    EXPECT_EQ(dialog.Text(kCloseGapsCountId), kFinding);
    dialog.SetText(kCloseGapsMaxGapFieldId, L"5");
    EXPECT_EQ(dialog.Text(kCloseGapsMaxGapFieldId), L"5");
    EXPECT_EQ(dialog.Text(kCloseGapsCountId), kFinding);
    dialog.Click(IDOK);
    const DialogRun& run = open.Finish();
    EXPECT_EQ(run.result.result, 0);
    EXPECT_EQ(ReadBlock(run.parameterBlock).maxGap, 5u);
    EXPECT_FALSE(IsGapClosed(run.document)); // a gap of 6 is beyond 5
}

} // namespace
} // namespace dialogs
