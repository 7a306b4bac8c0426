/*
 * Implements the host steps. LoadedFilter loads a module through pihost's loader with PluginMain
 * as its entry and turns any failure into DriverError. RunAboutStep and DialogRun::Run each create
 * the host's window on the calling thread for the length of the call, so it owns whatever dialog
 * the step shows. Run connects the parameter block, the descriptor to play back and the colour
 * picker to the options before it runs the filter.
 */
#include "HostSteps.h"

#include "DialogDriver.h"
#include "host/HostWindow.h"

namespace dialogs {

LoadedFilter::LoadedFilter(const std::string& path)
{
    std::string error;
    if (!module_.Load(path, "PluginMain", error))
        throw DriverError("cannot load " + path + ": " + error);
}

FARPROC LoadedFilter::Export(const char* name) const
{
    FARPROC found = GetProcAddress(Handle(), name);
    if (found == nullptr)
        throw DriverError(std::string("the module exports no ") + name);
    return found;
}

int16_t RunAboutStep(PluginMainProc entry)
{
    const pihost::HostWindow window;
    return pihost::RunAbout(entry, window.Handle());
}

DialogRun::DialogRun()
{
    document.width = document.height = 16;
    document.pixels.assign(size_t(16) * 16 * 3, 0xFF);
    options.wantsParameters = true;
    options.offersDescriptors = true;
    options.playInfo = plugInDialogDisplay;
}

void DialogRun::Run(PluginMainProc entry)
{
    options.parameterBlock = &parameterBlock;
    options.descriptor = playsBack ? &descriptor : nullptr;
    options.pickColour = [this](pihost::Components& rgb) {
        // Counts every call, including calls after the list runs out: with two colours, calls 0
        // and 1 get them and call 2 onward answers cancelled.
        const size_t call = size_t(picks++);
        if (call >= pickedColours.size())
            return false;
        rgb = pickedColours[call];
        return true;
    };
    const pihost::HostWindow window;
    options.parentWindow = window.Handle();
    result = pihost::RunFilter(entry, document, options);
}

} // namespace dialogs
