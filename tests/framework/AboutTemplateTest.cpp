// Template 2101 as both built Windows modules carry it, read back from the module files by
// a resource reader of this test's own: ids, classes, positions, sizes, styles, texts and
// font, as the About box code and the hosts rely on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "framework/AboutBoxResources.h"

namespace {

using namespace templates;

const std::string kWindowsDist = KORVANE_WINDOWS_DIST;

TEST(AboutTemplate, BothModulesCarryTemplate2101AsLaidOut)
{
    const DialogTemplate expected = ModalDialog("About Plug-In", 309, 98, 10, {
        {kDefaultPushButton, 252, 78, 50, 14, 1, kButton, "OK"},
        {kLeftText, 12, 9, 281, 22, 1002, kStatic, "Product name"},
        {kLeftText, 12, 39, 281, 8, 1003, kStatic, "v1.X"},
        {kLeftText, 12, 54, 281, 8, 1004, kStatic, "Legal notice"},
        {kPushButton, 7, 78, 62, 14, 1001, kButton, KORVANE_MAKER_WEB_LABEL},
    });
    for (const char* module : {"Torvin.8bf", "Sarvel.8bf"}) {
        SCOPED_TRACE(module);
        ExpectModuleDialog(kWindowsDist + "/" + module, KORVANE_ABOUT_DIALOG_ID, expected);
    }
}

} // namespace
