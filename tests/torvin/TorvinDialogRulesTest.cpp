// What the main dialog decides without its window: field corrections, the palette box's
// opening selection, what OK stores, and where a picked colour comes from.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "torvin/TorvinDialogResources.h"
#include "torvin/TorvinDialogRules.h"

namespace {

using Texts = std::vector<std::string>;

// Clears the whole buffer first and then copies at most one byte less than its size, so the stored
// name always ends in a zero byte and a longer path is cut.
void SetPaletteFile(TorvinSettings& params, const std::string& path)
{
    std::memset(params.paletteFile, 0, sizeof params.paletteFile);
    std::memcpy(params.paletteFile, path.data(), std::min(path.size(), sizeof params.paletteFile - 1));
}

// The cases pin the parsing rules: leading spaces are skipped, reading stops at the first
// non-digit, text with no digits gives 0, values past 32 bits stop at 4294967295, and "-5" wraps
// to 2^32 - 5 = 4294967291.
TEST(TorvinDialogRules, FieldsReadAsTheDialogManagerReadsThem)
{
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  42", 42},
        {"42abc", 42},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},  // too large for 32 bits: the largest
        {"99999999999999999999", 4294967295u},
        {"-5", 4294967291u},          // a minus sign wraps around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadFieldNumber(c.text), c.expected);
    }
}

// Tolerance must lie in 0..100, join and flag sizes must be at least 1. The read value is judged
// as a signed 32-bit number, so "99999999999" saturates to 4294967295, which is -1 when signed,
// and is corrected to "0".
TEST(TorvinDialogRules, FieldsCorrectThemselves)
{
    struct Case {
        int field;
        const char* text;
        const char* corrected; // null: the text stands
    };
    const Case cases[] = {
        {torvin::kToleranceField, "0", nullptr},
        {torvin::kToleranceField, "100", nullptr},
        {torvin::kToleranceField, "101", "100"},
        {torvin::kToleranceField, "250", "100"},
        {torvin::kToleranceField, "", nullptr},            // reads as 0, which is in range
        {torvin::kToleranceField, "2147483647", "100"},
        {torvin::kToleranceField, "2147483648", "0"},      // 2^31 and more count as below 0
        {torvin::kToleranceField, "99999999999", "0"},
        {torvin::kJoinSizeField, "", "1"},
        {torvin::kJoinSizeField, "0", "1"},
        {torvin::kJoinSizeField, "1", nullptr},
        {torvin::kJoinSizeField, "5000", nullptr},         // no upper limit
        {torvin::kFlagSizeField, "3000000000", "1"},
        {torvin::kFlagSizeField, "20", nullptr},
        {torvin::kPaletteBox, "", nullptr},                // not a number field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " \"" + c.text + "\"");
        // An empty optional means no correction. gtest builds the streamed message only when
        // EXPECT_FALSE fails, which is exactly when the optional holds a value, so the dereference
        // is reached only then.
        const std::optional<std::string> corrected = CorrectedFieldText(c.field, c.text);
        if (c.corrected == nullptr)
            EXPECT_FALSE(corrected.has_value()) << *corrected;
        else
            EXPECT_EQ(corrected.value_or("(stands)"), c.corrected);
    }
}

// With empty path and name lists the box holds only "Random Colors", which is item 0.
TEST(TorvinDialogRules, TheDefaultRecordOpens)
{
    const TorvinDialogControls controls = OpeningControls(TorvinSettings(), {}, {});
    EXPECT_TRUE(controls.fixAntiAliasing);
    EXPECT_FALSE(controls.joinAreas);
    EXPECT_FALSE(controls.flagAreas);
    EXPECT_FALSE(controls.measuresPixelCount);
    EXPECT_EQ((Texts{controls.tolerance, controls.joinSize, controls.flagSize}), (Texts{"0", "10", "20"}));
    EXPECT_EQ(controls.paletteItems, Texts{"Random Colors"});
    EXPECT_EQ(controls.paletteItem, 0);
}

TEST(TorvinDialogRules, ThePaletteBoxSelectsTheLastMatchingFile)
{
    const Texts paths = {"C:\\P\\a.aco", "C:\\P\\b.aco", "C:\\P\\a.aco"};
    const Texts names = {"a.aco", "b.aco", "a.aco"};
    struct Case {
        const char* name;
        std::string paletteFile;
        uint8_t randomColors;
        int expected;
    };
    // Matching is an exact, case-sensitive comparison of the stored path. A non-zero randomColors,
    // no match or an empty path each select item 0.
    const Case cases[] = {
        {"the later of two listings", "C:\\P\\a.aco", 0, 3},
        {"a single listing", "C:\\P\\b.aco", 0, 2},
        {"random colours win over a match", "C:\\P\\b.aco", 1, 0},
        {"case counts", "C:\\P\\B.aco", 0, 0},
        {"a file no longer listed", "C:\\P\\gone.aco", 0, 0},
        {"no file", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TorvinSettings params;
        SetPaletteFile(params, c.paletteFile);
        params.randomColors = c.randomColors;
        const TorvinDialogControls controls = OpeningControls(params, paths, names);
        EXPECT_EQ(controls.paletteItems, (Texts{"Random Colors", "a.aco", "b.aco", "a.aco"}));
        EXPECT_EQ(controls.paletteItem, c.expected);
    }
}

// Cleared fixAntiAliasing stores paintGreyPixels 0. Tolerance keeps only 16 bits: 70000 - 65536 =
// 4464. Item 2 maps to the second path, and choosing a file clears randomColors.
TEST(TorvinDialogRules, OkStoresEveryControl)
{
    TorvinDialogControls controls;
    controls.fixAntiAliasing = false;
    controls.joinAreas = true;
    controls.flagAreas = true;
    controls.measuresPixelCount = true;
    controls.tolerance = "70000"; // kept in 16 bits, as typed past the field's correction
    controls.joinSize = "5000";
    controls.flagSize = "7";
    controls.paletteItem = 2;
    TorvinSettings params;
    StoreControls(controls, {"first.aco", "second.aco"}, params);
    EXPECT_EQ(params.paintGreyPixels, 0);
    EXPECT_EQ(params.joinAreas, 1);
    EXPECT_EQ(params.flagAreas, 1);
    EXPECT_EQ(params.measureArea, 1);
    EXPECT_EQ(params.tolerance, 70000 - 65536);
    EXPECT_EQ(params.joinSize, 5000u);
    EXPECT_EQ(params.flagSize, 7u);
    EXPECT_EQ(params.randomColors, 0);
    EXPECT_STREQ(params.paletteFile, "second.aco");
}

// Items 0 and -1 both set randomColors to 1 and leave the stored path as it was. Item 1 copies
// paths[0], and a 300-byte path keeps its first 255 bytes.
TEST(TorvinDialogRules, OkOnThePaletteBox)
{
    const std::string longPath(300, 'p');
    struct Case {
        const char* name;
        int item;
        Texts paths;
        uint8_t randomColors;
        std::string paletteFile;
    };
    const Case cases[] = {
        {"Random Colors keeps the path", 0, {"a.aco"}, 1, "kept.aco"},
        {"no selection is Random Colors", -1, {"a.aco"}, 1, "kept.aco"},
        {"a file", 1, {"a.aco"}, 0, "a.aco"},
        {"a long path is cut to 255 bytes", 1, {longPath}, 0, longPath.substr(0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TorvinSettings params;
        SetPaletteFile(params, "kept.aco");
        // The opening controls carry only "Random Colors". paletteItem is overwritten next, and
        // the paths given to StoreControls alone decide which file an item names.
        TorvinDialogControls controls = OpeningControls(params, {}, {});
        controls.paletteItem = c.item;
        StoreControls(controls, c.paths, params);
        EXPECT_EQ(params.randomColors, c.randomColors);
        EXPECT_EQ(std::string(params.paletteFile), c.paletteFile);
    }
}

// This behaves as opening the dialog and pressing OK without changes. Tolerance 150 is corrected
// to 100, join size 0 is corrected to 1, and flag size 5000 stands because it has no upper limit.
TEST(TorvinDialogRules, ConfirmingAtOnceStoresWhatOpeningShowed)
{
    TorvinSettings params;
    params.tolerance = 150;
    params.joinSize = 0;
    params.flagSize = 5000;
    SetPaletteFile(params, "gone.aco");
    const TorvinSettings before = params;
    ConfirmAsOpened(params, {"other.aco"}, {"other.aco"});
    EXPECT_EQ(params.tolerance, 100);
    EXPECT_EQ(params.joinSize, 1u);
    EXPECT_EQ(params.flagSize, 5000u);
    // A palette that is no longer listed opens on Random Colors, and OK stores that.
    EXPECT_EQ(params.randomColors, 1);
    EXPECT_STREQ(params.paletteFile, "gone.aco");
    // Fields that opening and OK do not change must equal the copy taken before the call.
    EXPECT_EQ(params.paintGreyPixels, before.paintGreyPixels);
    EXPECT_EQ(params.fillColor.red, before.fillColor.red);
}

TEST(TorvinDialogRules, PickedColours)
{
    // With neither modifier the colour comes from the picker.
    EXPECT_EQ(ColourSourceFor(true, false), ColourSource::Foreground);
    EXPECT_EQ(ColourSourceFor(true, true), ColourSource::Foreground); // Ctrl first
    EXPECT_EQ(ColourSourceFor(false, true), ColourSource::Background);
    EXPECT_EQ(ColourSourceFor(false, false), ColourSource::Picker);

    const uint8_t white[3] = {255, 255, 255};
    // Each 8-bit channel is moved into the high byte of the 16-bit value, so 255 becomes 255 * 256
    // = 65280, not 65535.
    const RGBColor stored = PickedColour(white);
    EXPECT_EQ((std::vector<int>{stored.red, stored.green, stored.blue}), (std::vector<int>{65280, 65280, 65280}));
    uint8_t shown[3] = {};
    // Going back keeps only the high byte: 65535 gives 255, 0x12FF gives 0x12, and 0x00FF gives 0.
    ShownColour(RGBColor{65535, 0x12FF, 0x00FF}, shown);
    EXPECT_EQ((std::vector<int>{shown[0], shown[1], shown[2]}), (std::vector<int>{255, 0x12, 0}));
}

} // namespace
