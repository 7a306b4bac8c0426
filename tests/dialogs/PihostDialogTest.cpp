// pihost.exe with --dialog, as a person runs it under Wine: the filter's dialog opens on the
// saved or default settings, the run uses and records what is set there, the next dialog
// opens on it, and Cancel ends the run with -128, the cancelled exit status and no output image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "DialogTest.h"
#include "host/Document.h"
#include "host/ExitStatus.h"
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
    const auto image = [&](const std::string& name) { return FileBytes(WideFromUtf8(folder + "/" + name + ".png")); };
    // pihost.exe run Sarvel.8bf page.png NAME.png OPTIONS..., its output in NAME.txt.
    const auto start = [&](const std::string& name, const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"run", DistModule("Sarvel.8bf"), page, folder + "/" + name + ".png"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return std::make_unique<ChildProgram>(DistModule("pihost.exe"), arguments, folder + "/" + name + ".txt");
    };
    const auto expectShows = [](const Dialog& dialog, const wchar_t* depth, bool isWhiteBoxChecked) {
        EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), depth);
        EXPECT_EQ(dialog.IsChecked(kSarvelWhiteBoxId), isWhiteBoxChecked);
    };

    {
        SCOPED_TRACE("the first dialog opens on the defaults and OK runs with what it shows");
        const auto program = start("dialog", {"--dialog"});
        const Dialog dialog = program->WaitForDialog();
        expectShows(dialog, L"256", false);
        dialog.SetText(kSarvelDepthFieldId, L"2");
        dialog.SetChecked(kSarvelWhiteBoxId, true);
        dialog.Click(IDOK);
        EXPECT_EQ(program->Wait(), 0u) << program->Errors();
        EXPECT_EQ(program->Output(), "Paint Remainder White=true\r\nMaximum Depth=2\r\nresult: 0\r\n")
            << program->Errors();
        EXPECT_FALSE(image("dialog").empty());
    }
    // The image is the one those settings give when played back, not the defaults' one.
    const auto playBack = [&](const char* name, const char* depth, const char* white) {
        const auto program = start(name, {"--set", depth, "--set", white});
        EXPECT_EQ(program->Wait(), 0u) << program->Errors();
        return image(name);
    };
    EXPECT_TRUE(image("dialog") == playBack("set", "Maximum Depth=2", "Paint Remainder White=true"));
    EXPECT_FALSE(image("dialog") == playBack("defaults", "Maximum Depth=256", "Paint Remainder White=false"));

    {
        SCOPED_TRACE("the next dialog opens on them; Cancel ends the run without an image");
        const auto program = start("cancel", {"--dialog"});
        const Dialog dialog = program->WaitForDialog();
        expectShows(dialog, L"2", true);
        dialog.Click(IDCANCEL);
        EXPECT_EQ(program->Wait(), DWORD(pihost::kCancelled)) << program->Errors();
        EXPECT_EQ(program->Output(), "result: -128\r\n") << program->Errors();
        EXPECT_EQ(GetFileAttributesW(WideFromUtf8(folder + "/cancel.png").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    {
        SCOPED_TRACE("played-back settings with the dialog shown open it on them");
        const auto program = start("replay", {"--dialog", "--set", "Maximum Depth=5"});
        const Dialog dialog = program->WaitForDialog();
        expectShows(dialog, L"5", true); // the box as saved
        dialog.Click(IDOK);
        EXPECT_EQ(program->Wait(), 0u) << program->Errors();
        EXPECT_EQ(FileBytes(SarvelPrefsPath()), "1400002156 1 5 W ");
    }
    RemovePreferences();
}

// Hosts that call the parameters step before every run and keep nothing between runs, or
// play nothing back: the dialog opens in every run on the remembered settings, OK gives the
// pixels those settings give in the full host, and Cancel ends the run as it does there.
TEST(PihostDialog, HostsThatShowTheDialogInEveryRun)
{
    const std::string folder = CurrentTestFolder();
    const std::string page = folder + "/page.png";
    WritePage(page);
    const auto image = [&](const std::string& name) { return FileBytes(WideFromUtf8(folder + "/" + name + ".png")); };
    const auto start = [&](const std::string& module, const std::string& name, const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"run", DistModule(module), page, folder + "/" + name + ".png"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return std::make_unique<ChildProgram>(DistModule("pihost.exe"), arguments, folder + "/" + name + ".txt");
    };
    for (const char* profile : {"minimal", "dialog-every-run", "no-descriptors", "null-descriptor-procs"}) {
        SCOPED_TRACE(profile);
        RemovePreferences();
        // Two hosts show the dialog in every run; the others when asked for it.
        std::vector<std::string> options{"--host", profile};
        if (std::string(profile) != "minimal" && std::string(profile) != "dialog-every-run")
            options.push_back("--dialog");
        for (const char* module : {"Sarvel.8bf", "Torvin.8bf"}) {
            SCOPED_TRACE(module);
            const std::string name = std::string(profile) + "-" + module;
            const auto program = start(module, name, options);
            program->WaitForDialog().Click(IDOK);
            EXPECT_EQ(program->Wait(), 0u) << program->Errors();
            const auto full = start(module, name + "-full", {"--dialog"});
            full->WaitForDialog().Click(IDOK);
            EXPECT_EQ(full->Wait(), 0u) << full->Errors();
            EXPECT_FALSE(image(name).empty());
            EXPECT_TRUE(image(name) == image(name + "-full"));
        }
        {
            SCOPED_TRACE("the dialog opens on the remembered settings; Cancel writes nothing");
            const auto confirm = start("Sarvel.8bf", std::string(profile) + "-set", options);
            Dialog dialog = confirm->WaitForDialog();
            dialog.SetText(kSarvelDepthFieldId, L"2");
            dialog.Click(IDOK);
            EXPECT_EQ(confirm->Wait(), 0u) << confirm->Errors();
            const auto cancel = start("Sarvel.8bf", std::string(profile) + "-cancel", options);
            dialog = cancel->WaitForDialog();
            EXPECT_EQ(dialog.Text(kSarvelDepthFieldId), L"2");
            dialog.Click(IDCANCEL);
            EXPECT_EQ(cancel->Wait(), DWORD(pihost::kCancelled)) << cancel->Errors();
            EXPECT_EQ(cancel->Output(), "result: -128\r\n") << cancel->Errors();
        }
    }
    RemovePreferences();
}

} // namespace
} // namespace dialogs
