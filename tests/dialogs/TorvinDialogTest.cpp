// Torvin's main dialog in the real module, opened by the parameters step as a host opens it,
// with settings played back into it and the swatch folders of a host's presets folder of the
// test's own: what it shows, how its fields correct themselves, where its colours come from,
// and what OK and Cancel leave in the preferences file and the host's parameter block.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DialogTest.h"
#include "HostSteps.h"
#include "StepThread.h"
#include "host/PresetsFolder.h"
#include "hostapi/FourCC.h"
#include "torvin/TorvinDialogResources.h"
#include "torvin/TorvinSettings.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
using pihost::DescriptorItem;
using namespace torvin;

using Key = const char (&)[5];

DescriptorItem Integer(Key key, int32_t value) { return DescriptorItem::Integer(hostapi::FourCC(key), value); }
DescriptorItem Flag(Key key, bool value) { return DescriptorItem::Flag(hostapi::FourCC(key), value); }
DescriptorItem Text(Key key, const std::string& value) { return DescriptorItem::Text(hostapi::FourCC(key), value); }

// A swatch file of one RGB swatch, as version 1 of the format.
std::string SwatchFile(uint8_t red, uint8_t green, uint8_t blue)
{
    return std::string{0, 1, 0, 1, 0, 0, char(red), 0, char(green), 0, char(blue), 0, 0, 0};
}

// A narrow text of `codePage`: the system's (CP_ACP), as hosts hand paths over, or UTF-8.
std::string Narrow(const std::wstring& text, UINT codePage)
{
    const int size = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(size), '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(size_t(size) - 1);
    return narrow;
}

std::string CodePageText(const std::wstring& text) { return Narrow(text, CP_ACP); }

// Puts a swatch file into the "Color Swatches" folder of `presets`; returns its path.
fs::path AddSwatchFile(const fs::path& presets, const std::wstring& name, const std::string& bytes)
{
    const fs::path folder = presets / L"Color Swatches";
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    return folder / name;
}

class TorvinDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemovePreferences();
        // The host's presets folder lies in the test's folder, and its name is the test's
        // own, so that no user presets folder of another test matches it.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        presets = fs::path(WideFromUtf8(pihost::AbsoluteFolder(CurrentTestFolder()))) / WideFromUtf8(name) / L"Presets";
        fs::remove_all(presets);
        fs::create_directories(presets);
        UseHostPresets(presets);
    }
    void TearDown() override { RemovePreferences(); }

    void UseHostPresets(const fs::path& folder)
    {
        presets = folder;
        run.options.presetsFolder = CodePageText(folder.wstring());
    }
    void PlayBack(std::vector<DescriptorItem> items)
    {
        run.playsBack = true;
        run.descriptor.items = std::move(items);
    }
    // Runs the parameters step (and, when it is confirmed, the run) on a thread of its own,
    // lets `use` work its dialog, and waits for the step's end.
    void WithDialog(const std::function<void(const Dialog&)>& use)
    {
        StepThread step([&] { run.Run(filter.Entry()); });
        const Dialog dialog = step.WaitForDialog();
        use(dialog);
        step.Join();
    }
    // The record the host keeps after the run.
    TorvinSettings Stored() const
    {
        TorvinSettings record{};
        EXPECT_EQ(run.parameterBlock.size(), sizeof record);
        if (run.parameterBlock.size() == sizeof record)
            std::memcpy(&record, run.parameterBlock.data(), sizeof record);
        return record;
    }
    // The first pixel of the page after the run.
    std::vector<int> FirstPixel() const
    {
        return {run.document.pixels[0], run.document.pixels[1], run.document.pixels[2]};
    }

    const LoadedFilter filter{DistModule("Torvin.8bf")};
    DialogRun run;
    fs::path presets;
};

std::vector<int> Rgb(const RGBColor& c) { return {c.red, c.green, c.blue}; }

TEST_F(TorvinDialog, TheDefaultRecordOpensAndCancelWritesNothing)
{
    WithDialog([](const Dialog& dialog) {
        EXPECT_EQ(dialog.Caption(), L"Torvin");
        EXPECT_TRUE(dialog.IsChecked(kAntiAliasBox));
        EXPECT_FALSE(dialog.IsEnabled(kToleranceField));
        EXPECT_FALSE(dialog.IsEnabled(kFillSwatch));
        EXPECT_FALSE(dialog.IsChecked(kJoinBox));
        EXPECT_FALSE(dialog.IsChecked(kFlagBox));
        EXPECT_FALSE(dialog.IsEnabled(kJoinSizeField));
        EXPECT_FALSE(dialog.IsEnabled(kFlagSizeField));
        EXPECT_FALSE(dialog.IsEnabled(kFlagSwatch));
        EXPECT_FALSE(dialog.IsChecked(kPixelCountRadio));
        EXPECT_TRUE(dialog.IsChecked(kHeightWidthRadio));
        EXPECT_EQ(dialog.Text(kToleranceField), L"0");
        EXPECT_EQ(dialog.Text(kJoinSizeField), L"10");
        EXPECT_EQ(dialog.Text(kFlagSizeField), L"20");
        EXPECT_EQ(dialog.ComboItems(kPaletteBox), std::vector<std::wstring>{L"Random Colors"});
        EXPECT_EQ(dialog.ComboSelection(kPaletteBox), 0);
        EXPECT_EQ(dialog.Text(kVersionText), L"Torvin v2.2 August 2020");
        // The boxes govern their fields.
        dialog.SetChecked(kAntiAliasBox, false);
        dialog.SetChecked(kJoinBox, true);
        dialog.SetChecked(kFlagBox, true);
        EXPECT_TRUE(dialog.IsEnabled(kToleranceField));
        EXPECT_TRUE(dialog.IsEnabled(kFillSwatch));
        EXPECT_TRUE(dialog.IsEnabled(kJoinSizeField));
        EXPECT_TRUE(dialog.IsEnabled(kFlagSizeField));
        EXPECT_TRUE(dialog.IsEnabled(kFlagSwatch));
        dialog.Click(IDCANCEL);
    });
    EXPECT_EQ(run.result.result, -128);
    EXPECT_EQ(run.result.steps.size(), 1u);
    EXPECT_TRUE(run.parameterBlock.empty());
    EXPECT_EQ(FileBytes(TorvinPrefsPath()), "");
}

TEST_F(TorvinDialog, ThePaletteBoxOpensOnTheRecordsFile)
{
    const fs::path listed = AddSwatchFile(presets, L"b.aco", SwatchFile(10, 20, 250));
    AddSwatchFile(presets, L"a.aco", SwatchFile(250, 20, 10));
    const std::string listedPath = CodePageText(listed.wstring());
    const std::string gonePath = CodePageText((presets / L"Color Swatches" / L"gone.aco").wstring());

    struct Case {
        const char* name;
        std::string paletteFile;
        bool randomColors;
        bool selectsTheFile;     // else "Random Colors"
        bool storesRandomColors; // what OK then stores
    };
    const Case cases[] = {
        {"a listed file", listedPath, false, true, false},
        {"random colours over a listed file", listedPath, true, false, true},
        {"a file that was deleted", gonePath, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run = DialogRun();
        UseHostPresets(presets);
        PlayBack({Text("PltF", c.paletteFile), Flag("RanD", c.randomColors)});
        WithDialog([&](const Dialog& dialog) {
            const std::vector<std::wstring> items = dialog.ComboItems(kPaletteBox);
            ASSERT_EQ(items.size(), 3u); // in the order the file system lists them
            const int selected = dialog.ComboSelection(kPaletteBox);
            if (c.selectsTheFile)
                EXPECT_EQ(items.at(size_t(selected)), L"b.aco");
            else
                EXPECT_EQ(selected, 0);
            dialog.Click(IDOK);
        });
        ASSERT_EQ(run.result.result, 0);
        const TorvinSettings stored = Stored();
        EXPECT_EQ(stored.randomColors, c.storesRandomColors ? 1 : 0);
        EXPECT_EQ(std::string(stored.paletteFile), c.paletteFile); // kept, whatever was chosen
        if (c.selectsTheFile) {
            EXPECT_EQ(FirstPixel(), (std::vector<int>{10, 20, 250}));
        }
    }
}

TEST_F(TorvinDialog, TheSameFolderReachedTwiceSelectsTheLaterListing)
{
    // The host's presets folder is where its user's presets folder would be.
    UseHostPresets(fs::path(RoamingFolder()) / L"Adobe" / L"TwiceHost" / L"Presets");
    const std::string path = CodePageText(AddSwatchFile(presets, L"flats.aco", SwatchFile(10, 20, 250)).wstring());
    PlayBack({Text("PltF", path), Flag("RanD", false)});
    WithDialog([](const Dialog& dialog) {
        EXPECT_EQ(dialog.ComboItems(kPaletteBox), (std::vector<std::wstring>{L"Random Colors", L"flats.aco", L"flats.aco"}));
        EXPECT_EQ(dialog.ComboSelection(kPaletteBox), 2);
        dialog.PressKey(VK_ESCAPE);
    });
    fs::remove_all(fs::path(RoamingFolder()) / L"Adobe" / L"TwiceHost");
    EXPECT_EQ(run.result.result, -128);
}

TEST_F(TorvinDialog, FieldsCorrectThemselvesAndTheStartStepRefusesLargeSizes)
{
    PlayBack({Integer("Tlrn", 150), Integer("JinS", 0)});
    WithDialog([](const Dialog& dialog) {
        // Setting the texts on opening raised the fields' own corrections.
        EXPECT_EQ(dialog.Text(kToleranceField), L"100");
        EXPECT_EQ(dialog.Text(kJoinSizeField), L"1");
        dialog.SetChecked(kAntiAliasBox, false);
        dialog.SetText(kToleranceField, L"250");
        EXPECT_EQ(dialog.Text(kToleranceField), L"100");
        dialog.SetChecked(kJoinBox, true);
        dialog.SetText(kJoinSizeField, L"");
        EXPECT_EQ(dialog.Text(kJoinSizeField), L"1");
        dialog.SetText(kJoinSizeField, L"5000");
        EXPECT_EQ(dialog.Text(kJoinSizeField), L"5000");
        dialog.Click(IDOK);
    });
    // The dialog takes any size; the start step refuses it, after the settings were kept.
    ASSERT_EQ(run.result.steps.size(), 3u);
    EXPECT_EQ(run.result.steps[0].result, 0);
    EXPECT_EQ(run.result.steps[2].result, -30100);
    EXPECT_EQ(Stored().joinSize, 5000u);
    EXPECT_EQ(Stored().tolerance, 100);
    EXPECT_NE(FileBytes(TorvinPrefsPath()).find(" 5000\r\n"), std::string::npos);
}

TEST_F(TorvinDialog, SwatchesTakeTheHostsColoursAndThePickersChoice)
{
    run.options.foreground = RGBColor{0x1234, 0x5678, 0x9ABC};
    run.options.background = RGBColor{0xFEDC, 0xBA98, 0x7654};
    run.pickedColours = {{255, 255, 255, 0}};
    WithDialog([&](const Dialog& dialog) {
        dialog.SetChecked(kAntiAliasBox, false);
        dialog.SetChecked(kFlagBox, true);
        dialog.Click(kFillSwatch, Modifier::Ctrl);
        dialog.Click(kFlagSwatch, Modifier::Alt);
        EXPECT_EQ(run.picks, 0); // neither opened the picker
        dialog.Click(kFlagSwatch); // the picker: white
        dialog.Click(kFlagSwatch); // the picker, cancelled: the colour stays
        EXPECT_EQ(run.picks, 2);
        dialog.Click(IDOK);
    });
    ASSERT_EQ(run.result.result, 0);
    EXPECT_EQ(Rgb(Stored().fillColor), (std::vector<int>{0x1200, 0x5600, 0x9A00}));
    EXPECT_EQ(Rgb(Stored().flagColor), (std::vector<int>{65280, 65280, 65280}));
}

TEST_F(TorvinDialog, CancelAfterPickingSavesNothing)
{
    run.pickedColours = {{0, 128, 0, 0}};
    WithDialog([&](const Dialog& dialog) {
        dialog.SetChecked(kAntiAliasBox, false);
        dialog.Click(kFillSwatch);
        EXPECT_EQ(run.picks, 1);
        dialog.Click(IDCANCEL);
    });
    EXPECT_EQ(run.result.result, -128);
    EXPECT_TRUE(run.parameterBlock.empty());
    EXPECT_EQ(FileBytes(TorvinPrefsPath()), "");
}

// The whole dialog set by hand, then OK: the preferences file holds exactly the three lines
// (flags as raw bytes), the host the same record, and the next dialog opens on it.
TEST_F(TorvinDialog, OkWritesThePreferencesAndTheParameterBlock)
{
    const std::string path = CodePageText(AddSwatchFile(presets, L"flats.aco", SwatchFile(40, 200, 90)).wstring());
    run.pickedColours = {{1, 2, 3, 0}};
    // A page of the fill colour the picker gives, so that the run shows it used it.
    for (size_t i = 0; i < run.document.pixels.size(); ++i)
        run.document.pixels[i] = uint8_t(1 + i % 3);
    WithDialog([](const Dialog& dialog) {
        dialog.SetChecked(kAntiAliasBox, false);
        dialog.SetChecked(kJoinBox, true);
        dialog.SetChecked(kFlagBox, true);
        dialog.Click(kPixelCountRadio);
        dialog.SetText(kToleranceField, L"7");
        dialog.SetText(kJoinSizeField, L"3");
        dialog.SetText(kFlagSizeField, L"4");
        dialog.SelectComboItem(kPaletteBox, 1);
        dialog.Click(kFillSwatch);
        dialog.Click(IDOK);
    });
    ASSERT_EQ(run.result.result, 0);
    const std::string expected = std::string("1416779374 3 256 512 768 7 ") + '\0' + ' ' + '\0' + ' ' + '\1' + ' ' +
                                 '\1' + " 65535 0 65535 4 " + '\1' + " 3\r\n" + path + "\r\n" + '\0' + "\r\n";
    EXPECT_EQ(FileBytes(TorvinPrefsPath()), expected);

    const TorvinSettings stored = Stored();
    EXPECT_EQ(stored.signature, hostapi::FourCC("TrVn"));
    EXPECT_EQ(stored.version, 3);
    EXPECT_EQ(Rgb(stored.fillColor), (std::vector<int>{256, 512, 768}));
    EXPECT_EQ(stored.tolerance, 7);
    EXPECT_EQ(stored.randomColors, 0);
    EXPECT_EQ(stored.measureArea, 1);
    EXPECT_EQ(stored.flagAreas, 1);
    EXPECT_EQ(stored.joinAreas, 1);
    EXPECT_EQ(stored.flagSize, 4u);
    EXPECT_EQ(stored.joinSize, 3u);
    EXPECT_EQ(stored.paintGreyPixels, 0);
    EXPECT_EQ(std::string(stored.paletteFile), path);
    EXPECT_EQ(FirstPixel(), (std::vector<int>{40, 200, 90}));

    // The next dialog opens on what was confirmed.
    run = DialogRun();
    UseHostPresets(presets);
    WithDialog([](const Dialog& dialog) {
        EXPECT_FALSE(dialog.IsChecked(kAntiAliasBox));
        EXPECT_TRUE(dialog.IsChecked(kPixelCountRadio));
        EXPECT_EQ(dialog.Text(kToleranceField), L"7");
        EXPECT_EQ(dialog.ComboSelection(kPaletteBox), 1);
        dialog.Click(IDCANCEL);
    });
}

// Names beyond ASCII: the user's folder under the roaming folder takes its name ("Café Host")
// from the host's, a file there whose name the system's code page cannot hold is offered
// and used, and a path that a host recorded in the code page still opens.
TEST_F(TorvinDialog, PalettesSurviveNamesOutsideTheCodePage)
{
    UseHostPresets(presets.parent_path().parent_path() / L"Caf\u00E9 Host (x64)" / L"Presets");
    fs::remove_all(presets);
    fs::create_directories(presets);
    const fs::path userPresets = fs::path(RoamingFolder()) / L"Adobe" / L"Caf\u00E9 Host" / L"Presets";
    fs::remove_all(userPresets);
    const fs::path file = AddSwatchFile(userPresets, L"\u0446\u0432\u0435\u0442\u0430.aco", SwatchFile(30, 60, 250));

    WithDialog([](const Dialog& dialog) {
        const std::vector<std::wstring> items = dialog.ComboItems(kPaletteBox);
        ASSERT_EQ(items, (std::vector<std::wstring>{L"Random Colors", L"\u0446\u0432\u0435\u0442\u0430.aco"}));
        dialog.SelectComboItem(kPaletteBox, 1);
        dialog.Click(IDOK);
    });
    ASSERT_EQ(run.result.result, 0);
    // The code page cannot hold the name, so the path is kept in UTF-8.
    EXPECT_EQ(std::string(Stored().paletteFile), Narrow(file.wstring(), CP_UTF8));
    EXPECT_EQ(FirstPixel(), (std::vector<int>{30, 60, 250}));

    // A recorded path in the code page, replayed without the dialog.
    const fs::path hostFile = AddSwatchFile(presets, L"caf\u00E9.aco", SwatchFile(250, 60, 30));
    run = DialogRun();
    run.options.wantsParameters = false;
    run.options.playInfo = plugInDialogDontDisplay;
    PlayBack({Text("PltF", CodePageText(hostFile.wstring()))});
    run.Run(filter.Entry());
    ASSERT_EQ(run.result.result, 0);
    EXPECT_EQ(FirstPixel(), (std::vector<int>{250, 60, 30}));
    fs::remove_all(userPresets.parent_path());
}

} // namespace
} // namespace dialogs
