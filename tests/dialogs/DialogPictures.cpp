// dialog-pictures: pictures of the modules' dialogs as Wine draws them, for the README.
//
//   dialog-pictures FOLDER
//
// Each picture opens its dialog through a host step, saves FOLDER/<name>.png and closes the
// dialog again. A main dialog is opened by the parameters step (Close Gaps' by the start
// step, on a page): DialogRun does that.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "HostSteps.h"
#include "closegaps/CloseGapsDialogResources.h"
#include "closegaps/CloseGapsDialogRules.h"
#include "host/Document.h"
#include "host/PresetsFolder.h"
#include "hostapi/FourCC.h"
#include "Screenshot.h"
#include "StepThread.h"
#include "TestSupport.h"

namespace {

struct Picture {
    const char* name;
    const char* module;
    std::function<void(PluginMainProc)> openDialog;
    // Whether the dialog shows what it is pictured for; null: as soon as it opens.
    std::function<bool(const dialogs::Dialog&)> isReady = nullptr;
};

// The parameters step of a run started from the host's menu, which shows the main dialog.
void RunParametersStep(PluginMainProc entry)
{
    dialogs::DialogRun run;
    run.Run(entry);
}

// Torvin's main dialog over the presets folder that pihost ships, on settings played back
// as a recorded action would: the shipped flats chosen, small areas flagged.
void OpenTorvinDialog(PluginMainProc entry)
{
    dialogs::DialogRun run;
    run.options.presetsFolder = pihost::AbsoluteFolder(KORVANE_WINDOWS_DIST "/Presets");
    run.playsBack = true;
    run.descriptor.items = {
        pihost::DescriptorItem::Text(hostapi::FourCC("PltF"),
                                     run.options.presetsFolder + "\\Color Swatches\\Korvane Flats.aco"),
        pihost::DescriptorItem::Flag(hostapi::FourCC("FlaG"), true),
    };
    run.Run(entry);
}

// A small comic page drawn with gaps a colourist meets: panel borders cut short of each
// other, a head whose outline is broken, a balloon left open at its tail.
pihost::Document GappedPage()
{
    pihost::Document page;
    page.width = 420;
    page.height = 300;
    page.pixels.assign(size_t(page.width) * page.height * 3, 255);
    const auto ink = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < page.width && y < page.height)
            for (int k = 0; k < 3; ++k)
                page.pixels[(size_t(y) * page.width + x) * 3 + k] = 0;
    };
    // Thick strokes: rectangles' sides and circles, each cut by the gaps listed.
    const auto box = [&](int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t gapX, int32_t gapY) {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                const bool isSide = x < left + 3 || x >= right - 3 || y < top + 3 || y >= bottom - 3;
                const bool isGap = (x >= gapX && x < gapX + 5 && y < top + 3) || (y >= gapY && y < gapY + 4 && x >= right - 3);
                if (isSide && !isGap)
                    ink(x, y);
            }
    };
    const auto ring = [&](int32_t cx, int32_t cy, int32_t radius, int32_t gapFromDegrees, int32_t gapToDegrees) {
        for (int32_t y = cy - radius - 3; y <= cy + radius + 3; ++y)
            for (int32_t x = cx - radius - 3; x <= cx + radius + 3; ++x) {
                const double distance = std::hypot(double(x - cx), double(y - cy));
                const double degrees = std::atan2(double(y - cy), double(x - cx)) * 180 / 3.14159265358979 + 180;
                if (distance >= radius - 1.5 && distance <= radius + 1.5 &&
                    (degrees < gapFromDegrees || degrees > gapToDegrees))
                    ink(x, y);
            }
    };
    box(10, 10, 200, 140, 90, 60);
    box(210, 10, 410, 140, 300, -10);
    box(10, 150, 410, 290, 160, 200);
    ring(100, 80, 40, 300, 306);
    ring(290, 70, 35, 60, 66);
    ring(290, 70, 10, 200, 230);
    ring(300, 220, 45, 95, 101);
    return page;
}

// Close Gaps' dialog, opened by the start step on the gapped page.
void OpenCloseGapsDialog(PluginMainProc entry)
{
    dialogs::DialogRun run;
    run.document = GappedPage();
    run.Run(entry);
}

// Close Gaps' dialog once its preview is drawn: the closures are found on a worker thread.
bool IsPreviewDrawn(const dialogs::Dialog& dialog)
{
    const std::string finding = kFindingGapsText;
    return dialog.Text(kCloseGapsCountId) != std::wstring(finding.begin(), finding.end());
}

const Picture kPictures[] = {
    {"torvin-about", "Torvin.8bf", dialogs::RunAboutStep},
    {"sarvel-about", "Sarvel.8bf", dialogs::RunAboutStep},
    {"torvin-dialog", "Torvin.8bf", OpenTorvinDialog},
    {"sarvel-dialog", "Sarvel.8bf", RunParametersStep},
    {"closegaps-about", "CloseGaps.8bf", dialogs::RunAboutStep},
    {"closegaps-dialog", "CloseGaps.8bf", OpenCloseGapsDialog, IsPreviewDrawn},
};

void Take(const Picture& picture, const std::string& folder)
{
    dialogs::RemovePreferences(); // every dialog shows its defaults
    const dialogs::LoadedFilter filter(dialogs::DistModule(picture.module));
    dialogs::StepThread step([&] { picture.openDialog(filter.Entry()); });
    const dialogs::Dialog dialog = step.WaitForDialog();
    if (picture.isReady)
        dialogs::WaitUntil([&] { return picture.isReady(dialog); }, "the dialog to be ready");
    dialogs::SaveScreenshot(dialog.Window(), folder + "/" + picture.name + ".png");
    dialog.PressKey(VK_ESCAPE);
    step.Join();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog-pictures FOLDER\n");
        return 1;
    }
    int failed = 0;
    // The gapped page too, for the README's picture of the flatting pass.
    std::string error;
    if (!pihost::WriteDocument(std::string(argv[1]) + "/gapped-page.png", GappedPage(), error)) {
        std::fprintf(stderr, "dialog-pictures: gapped-page.png: %s\n", error.c_str());
        failed = 1;
    }
    for (const Picture& picture : kPictures) {
        try {
            Take(picture, argv[1]);
            std::printf("dialog-pictures: %s/%s.png\n", argv[1], picture.name);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "dialog-pictures: %s: %s\n", picture.name, e.what());
            failed = 1;
        }
    }
    return failed;
}
