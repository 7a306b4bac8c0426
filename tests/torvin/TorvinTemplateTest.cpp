// Template 7, Torvin's main dialog, as the built Windows module carries it: every control's
// id, class, style, text, place and size in template order, which is the tab order, and the
// dialog's frame, size and font.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "torvin/TorvinDialogResources.h"

using namespace templates;

namespace {

// Control classes are given either as a class atom, as here, or by name as the kButton, kStatic
// and kEdit rows are; each row names one of them.
constexpr uint16_t kComboBox = 0x85;          // the system's combo box class atom
constexpr uint32_t kVerticalBar = 0x00200000; // WS_VSCROLL
constexpr uint32_t kAutoRadio = 0x9;          // BS_AUTORADIOBUTTON
constexpr uint32_t kOwnerDrawn = 0xB;         // BS_OWNERDRAW
constexpr uint32_t kFlat = 0x8000;            // BS_FLAT: no 3-D look
constexpr uint32_t kDropDownList = 0x3;       // CBS_DROPDOWNLIST, unsorted

TEST(TorvinTemplate, Template7AsLaidOut)
{
    // Style sets shared by repeated controls. A row matches only when every style bit is equal, so
    // a control that gains or loses any bit fails the test.
    constexpr uint32_t kSwatch = kChild | kTabStop | kOwnerDrawn | kFlat;
    constexpr uint32_t kNumberField = kChild | kTabStop | kBorder | kDigitsOnly | kScrollsAcross;
    constexpr uint32_t kCheckBox = kChild | kTabStop | kAutoCheckBox;
    constexpr uint32_t kText = kChild | kGroup;
    // A row's position is checked as well as its values: swapping two rows fails just as changing
    // a value does. Rows for controls without an id use kNoId.
    const DialogItem expected[] = {
        {kChild | kTabStop | kDefaultButton, 0, 198, 155, 50, 14, 1, kButton, "", "OK"},
        {kChild | kTabStop, 0, 252, 155, 50, 14, 2, kButton, "", "Cancel"},
        {kCheckBox, 0, 7, 7, 130, 10, TORVIN_ANTI_ALIAS_BOX, kButton, "", "Fiix Anti-aliasing"},
        {kSwatch, 0, 182, 92, 24, 18, TORVIN_FLAG_SWATCH, kButton, "", ""},
        {kText, 0, 6, 26, 62, 8, kNoId, kStatic, "", "Fill Color:"},
        {kText, 0, 6, 51, 62, 8, kNoId, kStatic, "", "Color Palette:"},
        {kText, 0, 127, 26, 50, 8, kNoId, kStatic, "", "Tolerance:"},
        {kNumberField, 0, 182, 26, 40, 14, TORVIN_TOLERANCE_FIELD, kEdit, "", ""},
        {kCheckBox, 0, 7, 73, 60, 10, TORVIN_JOIN_BOX, kButton, "", "Join Areas <="},
        {kCheckBox, 0, 7, 92, 60, 10, TORVIN_FLAG_BOX, kButton, "", "Flag Areas <="},
        {kNumberField, 0, 72, 73, 40, 14, TORVIN_JOIN_SIZE_FIELD, kEdit, "", ""},
        {kNumberField, 0, 72, 92, 40, 14, TORVIN_FLAG_SIZE_FIELD, kEdit, "", ""},
        {kSwatch, 0, 72, 26, 24, 18, TORVIN_FILL_SWATCH, kButton, "", ""},
        {kText, 0, 127, 92, 45, 8, kNoId, kStatic, "", "Flag Color:"},
        {kChild | kAutoRadio, 0, 72, 114, 51, 10, TORVIN_PIXEL_COUNT_RADIO, kButton, "", "Pixel Count"},
        {kChild | kAutoRadio, 0, 72, 126, 71, 10, TORVIN_HEIGHT_WIDTH_RADIO, kButton, "", "Height and Width"},
        {kText, 0, 6, 114, 54, 8, kNoId, kStatic, "", "Measure size by:"},
        {kText, 0, 7, 145, 45, 8, TORVIN_VERSION_TEXT, kStatic, "", "Torvin vX.xx"},
        {kChild | kTabStop | kVerticalBar | kDropDownList, 0, 72, 49, 220, 30, TORVIN_PALETTE_BOX, kComboBox, "",
         ""},
    };
    DialogTemplate dialog;
    // ASSERT stops the test when the template cannot be read from the built module, because every
    // later check would only compare against an empty template.
    ASSERT_TRUE(ReadModuleDialog(std::string(KORVANE_WINDOWS_DIST) + "/Torvin.8bf", TORVIN_DIALOG_ID, dialog));
    EXPECT_EQ(dialog.caption, "Torvin");
    EXPECT_EQ(dialog.style, kModalDialogStyle);
    EXPECT_EQ(dialog.exStyle, 0u);
    // Packing the frame's four values into one vector makes a failure print all of them together.
    EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}), (std::vector<int>{0, 0, 309, 176}));
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_EQ(dialog.face, "MS Shell Dlg");
    // The two lists must have the same length and equal items in the same order, so an added,
    // dropped or moved control fails here.
    EXPECT_EQ(dialog.items, std::vector<DialogItem>(std::begin(expected), std::end(expected)));
}

} // namespace
