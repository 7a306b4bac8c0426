// Template 2109, Sarvel's main dialog, as the built Windows module carries it: the ids the
// dialog procedure addresses, classes, styles, positions, sizes, texts, font and frame, in
// template order, which is the tab order.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "sarvel/SarvelDialogResources.h"

using namespace templates;

namespace {

constexpr uint32_t kBothSides = 0x8;       // TBS_BOTH (horizontal: TBS_HORZ is 0)
constexpr uint32_t kNoTicks = 0x10;        // TBS_NOTICKS
constexpr uint32_t kRightAligned = 0x1000; // WS_EX_RIGHT

TEST(SarvelTemplate, Template2109AsLaidOut)
{
    const DialogItem expected[] = {
        {kChild | kTabStop | kDefaultButton, 0, 252, 77, 50, 14, 1, kButton, "", "OK"},
        {kChild | kTabStop, 0, 191, 77, 50, 14, 2, kButton, "", "Cancel"},
        {kChild | kTabStop | kBorder | kDigitsOnly | kScrollsAcross, kRightAligned, 78, 7, 30, 12,
         SARVEL_DEPTH_FIELD_ID, kEdit, "", ""},
        {kChild | kTabStop | kAutoCheckBox, 0, 7, 46, 129, 10, SARVEL_WHITE_BOX_ID, kButton, "",
         "Paint too deep pixels white."},
        {kChild | kGroup, 0, 7, 8, 68, 12, kNoId, kStatic, "", "Black Pixel Depth:"},
        {kChild | kTabStop | kBothSides | kNoTicks, 0, 126, 7, 174, 15, SARVEL_DEPTH_SLIDER_ID, 0,
         "msctls_trackbar32", ""},
        {kChild | kGroup, 0, 7, 28, 295, 8, kNoId, kStatic, "", "Low pixel depth is faster for large black areas."},
    };
    DialogTemplate dialog;
    ASSERT_TRUE(ReadModuleDialog(std::string(KORVANE_WINDOWS_DIST) + "/Sarvel.8bf", SARVEL_DIALOG_ID, dialog));
    EXPECT_EQ(dialog.caption, "Sarvel");
    EXPECT_EQ(dialog.style, kModalDialogStyle);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}), (std::vector<int>{0, 0, 309, 98}));
    EXPECT_EQ(dialog.pointSize, 12);
    EXPECT_EQ(dialog.face, "MS Shell Dlg");
    EXPECT_EQ(dialog.items, std::vector<DialogItem>(std::begin(expected), std::end(expected)));
}

} // namespace
