// Template 2101 as both built Windows modules carry it, read back from the module files:
// ids, classes, positions, sizes, styles, texts and font, as the About box code and the
// hosts rely on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "framework/AboutBoxResources.h"

using namespace templates;

namespace {

const std::string kWindowsDist = KORVANE_WINDOWS_DIST;

constexpr uint32_t kDefaultPushButton = kChild | kTabStop | kDefaultButton, kPushButton = kChild | kTabStop,
                   kLeftText = kChild | kGroup;

TEST(AboutTemplate, BothModulesCarryTemplate2101AsLaidOut)
{
    const DialogItem expected[] = {
        {kDefaultPushButton, 0, 252, 78, 50, 14, 1, kButton, "", "OK"},
        {kLeftText, 0, 12, 9, 281, 22, 1002, kStatic, "", "Product name"},
        {kLeftText, 0, 12, 39, 281, 8, 1003, kStatic, "", "v1.X"},
        {kLeftText, 0, 12, 54, 281, 8, 1004, kStatic, "", "Legal notice"},
        {kPushButton, 0, 7, 78, 62, 14, 1001, kButton, "", KORVANE_MAKER_WEB_LABEL},
    };
    for (const char* module : {"Torvin.8bf", "Sarvel.8bf"}) {
        SCOPED_TRACE(module);
        DialogTemplate dialog;
        ASSERT_TRUE(ReadModuleDialog(kWindowsDist + "/" + module, KORVANE_ABOUT_DIALOG_ID, dialog));
        EXPECT_EQ(dialog.caption, "About Plug-In");
        EXPECT_EQ(dialog.style, kModalDialogStyle);
        EXPECT_EQ(dialog.exStyle, 0u);
        EXPECT_EQ(dialog.x, 0);
        EXPECT_EQ(dialog.y, 0);
        EXPECT_EQ(dialog.cx, 309);
        EXPECT_EQ(dialog.cy, 98);
        EXPECT_EQ(dialog.pointSize, 10);
        EXPECT_EQ(dialog.face, "MS Shell Dlg");
        EXPECT_EQ(dialog.items, std::vector<DialogItem>(std::begin(expected), std::end(expected)));
    }
}

} // namespace
