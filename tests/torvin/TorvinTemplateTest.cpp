// Template 7, the main dialog, as the built Windows module carries it: every control's id,
// class, style, text, place and size in tab order, and the dialog's frame, size and font.
#include <gtest/gtest.h>

#include <string>

#include "../framework/DialogTemplate.h"
#include "torvin/TorvinDialogIds.h"

namespace {

using namespace templates;

// Further item styles: WS_CHILD | WS_VISIBLE and, as noted, WS_TABSTOP (0x10000), WS_BORDER
// (0x800000) and WS_VSCROLL (0x200000), with the control's own style in the low word.
constexpr uint32_t kAutoCheckBox = 0x50010003;            // BS_AUTOCHECKBOX, tab stop
constexpr uint32_t kSwatch = 0x5001800B;                  // BS_OWNERDRAW | BS_FLAT, tab stop
constexpr uint32_t kNumberField = 0x50812080;             // ES_NUMBER | ES_AUTOHSCROLL, border, tab stop
constexpr uint32_t kAutoRadio = 0x50000009;               // BS_AUTORADIOBUTTON, no tab stop
constexpr uint32_t kDropDownList = 0x50210003;            // CBS_DROPDOWNLIST unsorted, scroll bar, tab stop
constexpr uint32_t kNoId = 0xFFFFFFFF;

TEST(TorvinTemplate, Template7IsLaidOutControlByControl)
{
    const DialogTemplate expected = ModalDialog("Torvin", 309, 176, 9, {
        {kDefaultPushButton, 198, 155, 50, 14, 1, kButton, "OK"},
        {kPushButton, 252, 155, 50, 14, 2, kButton, "Cancel"},
        {kAutoCheckBox, 7, 7, 130, 10, 1000, kButton, "Fiix Anti-aliasing"},
        {kSwatch, 182, 92, 24, 18, 1001, kButton, ""},
        {kLeftText, 6, 26, 62, 8, kNoId, kStatic, "Fill Color:"},
        {kLeftText, 6, 51, 62, 8, kNoId, kStatic, "Color Palette:"},
        {kLeftText, 127, 26, 50, 8, kNoId, kStatic, "Tolerance:"},
        {kNumberField, 182, 26, 40, 14, 1005, kEdit, ""},
        {kAutoCheckBox, 7, 73, 60, 10, 1002, kButton, "Join Areas <="},
        {kAutoCheckBox, 7, 92, 60, 10, 1003, kButton, "Flag Areas <="},
        {kNumberField, 72, 73, 40, 14, 1006, kEdit, ""},
        {kNumberField, 72, 92, 40, 14, 1007, kEdit, ""},
        {kSwatch, 72, 26, 24, 18, 1008, kButton, ""},
        {kLeftText, 127, 92, 45, 8, kNoId, kStatic, "Flag Color:"},
        {kAutoRadio, 72, 114, 51, 10, 1009, kButton, "Pixel Count"},
        {kAutoRadio, 72, 126, 71, 10, 1010, kButton, "Height and Width"},
        {kLeftText, 6, 114, 54, 8, kNoId, kStatic, "Measure size by:"},
        {kLeftText, 7, 145, 45, 8, 1014, kStatic, "Torvin vX.xx"},
        {kDropDownList, 72, 49, 220, 30, 1013, kComboBox, ""},
    });
    ExpectModuleDialog(std::string(KORVANE_WINDOWS_DIST) + "/Torvin.8bf", TORVIN_DIALOG_ID, expected);
}

} // namespace
