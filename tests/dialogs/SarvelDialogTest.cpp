// Sarvel's main dialog in the real module under Wine, opened by the parameters step as a host
// opens it: what it opens on, how the depth field and the slider follow each other, and what
// OK and Cancel leave in the parameter block and the preferences file.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

#include "DialogTest.h"
#include "HostSteps.h"
#include "StepThread.h"
#include "hostapi/FourCC.h"
#include "sarvel/SarvelDialogResources.h"

namespace dialogs {
namespace {

constexpr uint32_t kDepthKey = hostapi::FourCC("MxLv");
constexpr uint32_t kWhiteKey = hostapi::FourCC("SkCo");

// The preferences file for depth 42 and black, as the module writes it.
const std::string kSavedPrefs = "1400002156 1 42 B ";

// The settings a 12-byte parameter block holds; `isValid` when its signature and version
// are Sarvel's.
struct Block {
    bool isValid = false;
    int16_t maxDepth = 0;
    char paintRemainder = 0;
};

Block ReadBlock(const std::vector<char>& bytes)
{
    Block block;
    if (bytes.size() != 12)
        return block;
    const auto byte = [&](size_t at) { return uint8_t(bytes[at]); };
    block.isValid = std::string(bytes.data(), 4) == "lVrS" && byte(4) == 1 && byte(5) == 0;
    block.maxDepth = int16_t(byte(8) | byte(9) << 8);
    block.paintRemainder = bytes[10];
    return block;
}

// A run started from the host's menu, its dialog open until the test ends it.
class OpenRun {
public:
    OpenRun(const LoadedFilter& filter, const DialogRun& setUp)
        : run_(setUp), step_([this, &filter] { run_.Run(filter.Entry()); }), dialog_(step_.WaitForDialog())
    {
    }

    const Dialog& Window() const { return dialog_; }
    // Waits for the run to end and answers what the host kept.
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

class SarvelDialog : public ::testing::Test {
protected:
    void SetUp() override { RemovePreferences(); }
    void TearDown() override { RemovePreferences(); }

    const LoadedFilter filter_{DistModule("Sarvel.8bf")};
};

// What the dialog shows comes from the preferences file with the played-back keys over it;
// OK stores what it shows, the depth corrected into the dialog's range.
TEST_F(SarvelDialog, OpensOnTheLoadedSettingsAndOkStoresWhatItShows)
{
    const struct Case {
        const char* name;
        const char* prefs;   // null: no file
        int32_t depthKey;    // played back when not -1
        int whiteKey;        // played back when not -1
        const wchar_t* field;
        int slider;
        bool isBoxChecked;
    } cases[] = {
        {"defaults", nullptr, -1, -1, L"256", 256, false},
        {"saved settings", "1400002156 1 42 W ", -1, -1, L"42", 42, true},
        {"scripted 4464 opens as 300", nullptr, 4464, -1, L"300", 300, false},
        {"scripted 0 opens as 1", nullptr, 0, -1, L"1", 1, false},
        {"scripted keys over saved settings", "1400002156 1 42 W ", 7, 0, L"7", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemovePreferences();
        if (c.prefs != nullptr)
            WriteFileBytes(SarvelPrefsPath(), c.prefs);
        DialogRun setUp;
        if (c.depthKey != -1)
            setUp.descriptor.Set(pihost::DescriptorItem::Integer(kDepthKey, c.depthKey));
        if (c.whiteKey != -1)
            setUp.descriptor.Set(pihost::DescriptorItem::Flag(kWhiteKey, c.whiteKey != 0));
        setUp.playsBack = !setUp.descriptor.items.empty();

        OpenRun open(filter_, setUp);
        const Dialog& dialog = open.Window();
        EXPECT_EQ(dialog.Caption(), L"Sarvel");
        EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), c.field);
        EXPECT_EQ(dialog.TrackbarPosition(kSarvelDepthSliderId), c.slider);
        EXPECT_EQ(dialog.IsChecked(kSarvelWhiteBoxId), c.isBoxChecked);
        dialog.Click(IDOK);
        const DialogRun& run = open.Finish();
        EXPECT_EQ(run.result.result, 0);
        const Block block = ReadBlock(run.parameterBlock);
        EXPECT_TRUE(block.isValid);
        EXPECT_EQ(block.maxDepth, c.slider);
        EXPECT_EQ(block.paintRemainder, c.isBoxChecked ? 'W' : 'B');
    }
}

// The field corrects itself on every change and the slider follows it.
TEST_F(SarvelDialog, TheDepthFieldKeepsToItsRangeAndMovesTheSlider)
{
    const struct Case {
        const wchar_t* typed;
        const wchar_t* field;
        int slider;
    } cases[] = {
        {L"500", L"300", 300},
        {L"", L"1", 1}, // deleting the whole text
        {L"42", L"42", 42},
        {L"0", L"1", 1},
        {L"301", L"300", 300},
        {L"3000000000", L"1", 1}, // read as a negative number
        {L"299", L"299", 299},
    };
    OpenRun open(filter_, DialogRun());
    const Dialog& dialog = open.Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << "\"");
        dialog.SetText(kSarvelDepthFieldId, c.typed);
        EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), c.field);
        EXPECT_EQ(dialog.TrackbarPosition(kSarvelDepthSliderId), c.slider);
    }
    dialog.Click(IDOK);
    EXPECT_EQ(ReadBlock(open.Finish().parameterBlock).maxDepth, 299);
}

// The field follows the slider: the thumb's codes carry the position, the other codes up
// to 8 leave it to the slider, and higher codes change nothing.
TEST_F(SarvelDialog, TheSliderMovesTheField)
{
    const struct Case {
        const char* name;
        int scrollCode; // sent with `position`, or -1 for the key
        int position;
        UINT key;
        int slider; // -1: anywhere past the position before
    } cases[] = {
        {"dragging the thumb", TB_THUMBTRACK, 120, 0, 120},
        {"dragging on", TB_THUMBTRACK, 121, 0, 121},
        {"releasing the thumb", TB_THUMBPOSITION, 77, 0, 77},
        {"Page Down", -1, 0, VK_NEXT, -1},
        {"End", -1, 0, VK_END, 300},
        {"Home", -1, 0, VK_HOME, 1},
    };
    OpenRun open(filter_, DialogRun());
    const Dialog& dialog = open.Window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = dialog.TrackbarPosition(kSarvelDepthSliderId);
        if (c.scrollCode >= 0) {
            dialog.MoveTrackbar(kSarvelDepthSliderId, c.position, c.scrollCode);
        } else {
            dialog.PressKey(c.key, kSarvelDepthSliderId);
            dialog.WaitUntilIdle();
        }
        const int slider = dialog.TrackbarPosition(kSarvelDepthSliderId);
        if (c.slider >= 0)
            EXPECT_EQ(slider, c.slider);
        else
            EXPECT_GT(slider, before);
        EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), std::to_wstring(slider));
    }

    // A scroll code above 8 leaves the field as it is.
    dialog.MoveTrackbar(kSarvelDepthSliderId, 200, TB_ENDTRACK + 1);
    EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), L"1");
    dialog.Click(IDOK);
    EXPECT_EQ(ReadBlock(open.Finish().parameterBlock).maxDepth, 1);
}

// Cancel, Escape and the close box end the dialog without storing what it shows: the step
// answers -128, the host still gets the loaded settings in its block, the file stays.
TEST_F(SarvelDialog, CancelStoresNothingAndTheFileStays)
{
    const struct Case {
        const char* name;
        void (*end)(const Dialog&);
    } cases[] = {
        {"Cancel", [](const Dialog& d) { d.Click(IDCANCEL); }},
        {"Escape", [](const Dialog& d) { d.PressKey(VK_ESCAPE); }},
        {"close box", [](const Dialog& d) { PostMessageW(d.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(SarvelPrefsPath(), kSavedPrefs);
        OpenRun open(filter_, DialogRun());
        const Dialog& dialog = open.Window();
        dialog.SetChecked(kSarvelWhiteBoxId, true);
        dialog.SetText(kSarvelDepthFieldId, L"7");
        c.end(dialog);
        const DialogRun& run = open.Finish();
        EXPECT_EQ(run.result.result, -128);
        ASSERT_EQ(run.result.steps.size(), 1u); // the parameters step alone
        const Block block = ReadBlock(run.parameterBlock);
        EXPECT_TRUE(block.isValid);
        EXPECT_EQ(block.maxDepth, 42);
        EXPECT_EQ(block.paintRemainder, 'B');
        EXPECT_EQ(FileBytes(SarvelPrefsPath()), kSavedPrefs);
    }
}

// OK writes the preferences file byte for byte, the host's block and the recorded keys,
// and the next dialog opens on them.
TEST_F(SarvelDialog, OkWritesThePreferencesTheBlockAndTheRecording)
{
    {
        OpenRun open(filter_, DialogRun());
        const Dialog& dialog = open.Window();
        dialog.SetText(kSarvelDepthFieldId, L"42");
        dialog.SetChecked(kSarvelWhiteBoxId, true);
        dialog.Click(IDOK);
        const DialogRun& run = open.Finish();
        EXPECT_EQ(run.result.result, 0);
        EXPECT_EQ(FileBytes(SarvelPrefsPath()), "1400002156 1 42 W ");
        const std::vector<char>& bytes = run.parameterBlock;
        ASSERT_EQ(bytes.size(), 12u);
        EXPECT_EQ(std::string(bytes.data(), 6), std::string("lVrS\x01\x00", 6));
        EXPECT_EQ(std::string(bytes.data() + 8, 3), std::string("\x2A\x00W", 3));
        pihost::Descriptor recorded;
        recorded.Set(pihost::DescriptorItem::Flag(kWhiteKey, true));
        recorded.Set(pihost::DescriptorItem::Integer(kDepthKey, 42));
        EXPECT_TRUE(run.result.hasRecorded);
        EXPECT_TRUE(run.result.recorded == recorded);
    }
    OpenRun next(filter_, DialogRun());
    EXPECT_EQ(next.Window().Text(kSarvelDepthFieldId), L"42");
    EXPECT_TRUE(next.Window().IsChecked(kSarvelWhiteBoxId));
    next.Window().Click(IDCANCEL);
    next.Finish();
}

// A recorded step played back with its dialog switched off: no dialog, the played-back
// keys reach the block, and the preferences file is neither written nor changed.
TEST_F(SarvelDialog, PlaybackWithoutTheDialogWritesNoPreferences)
{
    for (const char* prefs : {static_cast<const char*>(nullptr), kSavedPrefs.c_str()}) {
        SCOPED_TRACE(prefs != nullptr ? "saved settings" : "no file");
        RemovePreferences();
        if (prefs != nullptr)
            WriteFileBytes(SarvelPrefsPath(), prefs);
        DialogRun run;
        run.playsBack = true;
        run.options.playInfo = plugInDialogDontDisplay;
        run.descriptor.Set(pihost::DescriptorItem::Integer(kDepthKey, 9));
        run.descriptor.Set(pihost::DescriptorItem::Flag(kWhiteKey, true));
        StepThread step([&] { run.Run(filter_.Entry()); });
        step.Join(); // a dialog would keep the step from returning
        EXPECT_EQ(run.result.result, 0);
        const Block block = ReadBlock(run.parameterBlock);
        EXPECT_EQ(block.maxDepth, 9);
        EXPECT_EQ(block.paintRemainder, 'W');
        EXPECT_EQ(FileBytes(SarvelPrefsPath()), prefs != nullptr ? prefs : "");
    }
}

} // namespace
} // namespace dialogs
