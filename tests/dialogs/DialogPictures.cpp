// dialog-pictures: pictures of the modules' dialogs as Wine draws them, for the README.
//
//   dialog-pictures FOLDER
//
// Each picture opens its dialog through a host step, saves FOLDER/<name>.png and closes the
// dialog again. A main dialog is opened by the parameters step: DialogRun does that.
#include <cstdio>
#include <functional>
#include <string>

#include "HostSteps.h"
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

const Picture kPictures[] = {
    {"torvin-about", "Torvin.8bf", dialogs::RunAboutStep},
    {"sarvel-about", "Sarvel.8bf", dialogs::RunAboutStep},
    {"torvin-dialog", "Torvin.8bf", OpenTorvinDialog},
    {"sarvel-dialog", "Sarvel.8bf", RunParametersStep},
};

void Take(const Picture& picture, const std::string& folder)
{
    dialogs::RemovePreferences(); // every dialog shows its defaults
    const dialogs::LoadedFilter filter(dialogs::DistModule(picture.module));
    dialogs::StepThread step([&] { picture.openDialog(filter.Entry()); });
    const dialogs::Dialog dialog = step.WaitForDialog();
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
