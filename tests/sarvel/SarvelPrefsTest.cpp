// Sarvel's preferences file: its bytes, the rules for damaged files, its path, and the host
// steps that load and save it, driven through the stand-in host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SarvelHostRun.h"
#include "framework/PluginEntry.h"
#include "framework/SettingsFilter.h"
#include "sarvel/SarvelSettings.h"
#include "tests/ConfigFolder.h"

using namespace sarveltest;

namespace {

const uint32_t kDepthKey = hostapi::FourCC("MxLv");
const uint32_t kWhiteKey = hostapi::FourCC("SkCo");

// The file name is fixed inside the scoped configuration folder.
std::string PrefsPath(const ScopedConfigFolder& config) { return config.Folder() + "/Sarvel Prefs"; }

TEST(SarvelPrefs, TheFileLiesInTheCreatedFolder)
{
    const ScopedConfigFolder config;
    // Also checks that the folder exists once the path is asked for.
    EXPECT_EQ(SettingsPrefsPath<SarvelSettings>(), PrefsPath(config));
    EXPECT_TRUE(FileExists(config.Folder()));
}

TEST(SarvelPrefs, SavedBytesEndWithABlankAndNoLineEnd)
{
    const ScopedConfigFolder config;
    SarvelSettings p;
    SavePrefs(p);
    // The default record holds depth 256 and remainder 'B'; each field, the last one included, is
    // followed by one blank.
    EXPECT_EQ(FileBytes(PrefsPath(config)), "1400002156 1 256 B ");
    p.maxDepth = 5;
    p.paintRemainder = 'W';
    SavePrefs(p);
    EXPECT_EQ(FileBytes(PrefsPath(config)), "1400002156 1 5 W ");
}

TEST(SarvelPrefs, Reading)
{
    struct Case {
        const char* name;
        const char* bytes; // null: no file
        // Every case starts from 77 and 'W', so a field the loader did not set reads back as 77 or
        // 'W'.
        int16_t maxDepth;  // over a record holding 77 and 'W'
        char paintRemainder;
    } cases[] = {
        {"written by hand", "1400002156 1 5 B ", 5, 'B'},
        {"depth beyond the dialog's range loads as written", "1400002156 1 300 W ", 300, 'W'},
        {"line end and no blank", "1400002156 1 9 B\r\n", 9, 'B'},
        {"version 2: the defaults", "1400002156 2 5 W ", 256, 'B'},
        {"another signature: the defaults", "1416779374 1 5 W ", 256, 'B'},
        {"unreadable depth keeps the rest", "1400002156 1 deep B ", 77, 'W'},
        {"empty file", "", 77, 'W'},
        {"no file", nullptr, 77, 'W'},
    };
    // Each case gets its own configuration folder, so a file from one case can't reach the next.
    // Whatever was read, the signature and version afterwards are always Sarvel's own and 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedConfigFolder config;
        if (c.bytes != nullptr) {
            boost::filesystem::create_directories(config.Folder());
            WriteFileBytes(PrefsPath(config), c.bytes);
        }
        SarvelSettings p;
        p.maxDepth = 77;
        p.paintRemainder = 'W';
        LoadPrefs(p);
        EXPECT_EQ(p.maxDepth, c.maxDepth);
        EXPECT_EQ(p.paintRemainder, c.paintRemainder);
        EXPECT_EQ(p.signature, kSarvelSignature);
        EXPECT_EQ(p.version, 1);
    }
}

class SarvelPrefsRun : public ::testing::Test {
protected:
    // Resets the shared host setup so values from earlier tests don't carry over.
    void SetUp() override { gSetup = FilterSetup{}; }

    // A page whose light column spreads five columns into the black beside it.
    static Image Page()
    {
        // Black 20 by 8 page with column 0 at 200 in every plane.
        Image page = Blank(20, 8, 3, 0);
        for (int32_t y = 0; y < 8; ++y)
            for (int k = 0; k < 3; ++k)
                page.At(0, y)[k] = 200;
        return page;
    }

    pihost::RunResult Run(pihost::RunOptions& options, pihost::Document& document)
    {
        // Descriptors are offered, so the run hands its settings back as recorded items.
        options.offersDescriptors = true;
        return pihost::RunFilter(PluginMain, document, options);
    }

    ScopedConfigFolder config;
};

// The prepare step reads the file; a run played back without the dialog takes its
// settings from there and hands them back for recording.
TEST_F(SarvelPrefsRun, ThePrepareStepLoadsTheFile)
{
    boost::filesystem::create_directories(config.Folder());
    WriteFileBytes(PrefsPath(config), "1400002156 1 5 W ");
    pihost::Document document = DocumentOf(Page());
    pihost::RunOptions options;
    const pihost::RunResult run = Run(options, document);
    ASSERT_EQ(run.result, noErr);
    // Item 0 is the remainder flag ('W' in the file gives true) and item 1 the depth 5; the image
    // must match a spread with those settings.
    ASSERT_EQ(run.recorded.items.size(), 2u);
    EXPECT_EQ(run.recorded.items[0].boolean, true);
    EXPECT_EQ(run.recorded.items[1].integer, 5);
    EXPECT_EQ(ImageOf(document), Spread(Page(), 5, true));
}

TEST_F(SarvelPrefsRun, TheConfirmedDialogSavesThePlayedBackRunDoesNot)
{
    struct Case {
        const char* name;
        int16_t playInfo;
        bool savesFile;
    } cases[] = {
        {"dialog confirmed", plugInDialogDisplay, true},
        {"played back silently", plugInDialogSilent, false},
        {"played back without display", plugInDialogDontDisplay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so a file saved by an earlier case can't make a later check
        // pass.
        const ScopedConfigFolder fresh;
        pihost::Document document = DocumentOf(Page());
        pihost::Descriptor descriptor;
        // The descriptor gives only the depth, so the remainder stays at its default 'B', as the
        // expected block shows.
        descriptor.items = {pihost::DescriptorItem::Integer(kDepthKey, 3)};
        std::vector<char> block;
        pihost::RunOptions options;
        options.wantsParameters = true;
        options.playInfo = c.playInfo;
        options.descriptor = &descriptor;
        options.parameterBlock = &block;
        ASSERT_EQ(Run(options, document).result, noErr);
        EXPECT_EQ(block, BlockOf(3, 'B'));
        // Only the confirmed dialog writes the file; both playback modes leave it absent.
        EXPECT_EQ(FileExists(PrefsPath(fresh)), c.savesFile);
        if (c.savesFile) {
            EXPECT_EQ(FileBytes(PrefsPath(fresh)), "1400002156 1 3 B ");
        }
    }
}

} // namespace
