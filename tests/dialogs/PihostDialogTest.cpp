// pihost.exe with --dialog, as a person runs it under Wine: the filter's dialog opens on the
// saved or default settings, the run uses and records what is set there, the next dialog
// opens on it, and Cancel ends the run with -128, exit status 3 and no output image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProgram.h"
#include "DialogTest.h"
#include "host/Document.h"
#include "sarvel/SarvelDialogResources.h"

namespace dialogs {
namespace {

// A red area, a black band 50 pixels wide and a white area: the depth and the box decide
// how much of the band takes a colour.
void WritePage(const std::string& path)
{
    pihost::Document page;
    page.width = 60;
    page.height = 8;
    page.pixels.assign(size_t(page.width) * page.height * 3, 0xFF);
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < 55; ++x) {
            uint8_t* pixel = page.Pixel(x, y);
            pixel[0] = x < 5 ? 0xFF : 0;
            pixel[1] = pixel[2] = 0;
        }
    std::string error;
    if (!pihost::WriteDocument(path, page, error))
        throw DriverError("cannot write the page: " + error);
}

TEST(PihostDialog, SarvelRunsWithWhatItsDialogSetsAndCancelWritesNothing)
{
    RemovePreferences();
    const std::string folder = CurrentTestFolder();
    const std::string page = folder + "/page.png";
    WritePage(page);
    const std::string pihost = DistModule("pihost.exe");
    const std::string sarvel = DistModule("Sarvel.8bf");
    const auto image = [&](const std::string& name) { return FileBytes(WideFromUtf8(folder + "/" + name)); };

    {
        SCOPED_TRACE("the first dialog opens on the defaults and OK runs with what it shows");
        ChildProgram program(pihost, {"run", sarvel, page, folder + "/dialog.png", "--dialog"},
                             folder + "/dialog.txt");
        const Dialog dialog = program.WaitForDialog();
        EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), L"256");
        EXPECT_FALSE(dialog.IsChecked(kSarvelWhiteBoxId));
        dialog.SetText(kSarvelDepthFieldId, L"2");
        dialog.SetChecked(kSarvelWhiteBoxId, true);
        dialog.Click(IDOK);
        EXPECT_EQ(program.Wait(), 0u) << program.Output() << program.Errors();
        EXPECT_EQ(program.Output(), "Paint Remainder White=true\r\nMaximum Depth=2\r\nresult: 0\r\n")
            << program.Errors();
        EXPECT_FALSE(image("dialog.png").empty());
    }
    // The image is the one those settings give when played back, not the defaults' one.
    const auto playBack = [&](const char* name, const char* depth, const char* white) {
        ChildProgram program(pihost, {"run", sarvel, page, folder + "/" + name + ".png", "--set", depth, "--set", white},
                             folder + "/" + name + ".txt");
        EXPECT_EQ(program.Wait(), 0u) << program.Output() << program.Errors();
        return image(std::string(name) + ".png");
    };
    EXPECT_TRUE(image("dialog.png") == playBack("set", "Maximum Depth=2", "Paint Remainder White=true"));
    EXPECT_FALSE(image("dialog.png") == playBack("defaults", "Maximum Depth=256", "Paint Remainder White=false"));

    {
        SCOPED_TRACE("the next dialog opens on them; Cancel ends the run without an image");
        ChildProgram program(pihost, {"run", sarvel, page, folder + "/cancel.png", "--dialog"},
                             folder + "/cancel.txt");
        const Dialog dialog = program.WaitForDialog();
        EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), L"2");
        EXPECT_TRUE(dialog.IsChecked(kSarvelWhiteBoxId));
        dialog.Click(IDCANCEL);
        EXPECT_EQ(program.Wait(), 3u) << program.Output() << program.Errors();
        EXPECT_EQ(program.Output(), "result: -128\r\n") << program.Errors();
        EXPECT_EQ(GetFileAttributesW(WideFromUtf8(folder + "/cancel.png").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    {
        SCOPED_TRACE("played-back settings with the dialog shown open it on them");
        ChildProgram program(pihost, {"run", sarvel, page, folder + "/replay.png", "--dialog", "--set",
                                      "Maximum Depth=5"},
                             folder + "/replay.txt");
        const Dialog dialog = program.WaitForDialog();
        EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), L"5");
        EXPECT_TRUE(dialog.IsChecked(kSarvelWhiteBoxId)); // from the saved settings
        dialog.Click(IDOK);
        EXPECT_EQ(program.Wait(), 0u) << program.Output() << program.Errors();
        EXPECT_EQ(FileBytes(SarvelPrefsPath()), "1400002156 1 5 W ");
    }
    RemovePreferences();
}

} // namespace
} // namespace dialogs
