// The host steps a dialog test plays, through the stand-in host's library and as pihost
// plays them: a module loaded as pihost loads it, the about step, and a filter run that asks
// for the dialog, with what the host keeps afterwards (parameter block, recorded descriptor)
// left for the test to look at. Each step makes the host's window on the calling thread,
// the step's thread, which owns the dialogs as a host's main window does.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/FilterRun.h"
#include "host/PluginModule.h"

namespace dialogs {

// A filter module loaded as the stand-in host loads it; throws DriverError when it cannot be.
class LoadedFilter {
public:
    explicit LoadedFilter(const std::string& path);

    PluginMainProc Entry() const { return module_.Entry(); }
    HMODULE Handle() const { return static_cast<HMODULE>(module_.NativeHandle()); }
    // Another export of the module; throws when it has none of that name.
    FARPROC Export(const char* name) const;

private:
    pihost::PluginModule module_;
};

// The about step over the host's window; answers the step's result.
int16_t RunAboutStep(PluginMainProc entry);

// A filter run as a user starts it from the host's menu: the parameters step with the
// dialog wanted, then, when the dialog is confirmed, the filtering steps on a small white
// page. Set the fields before Run; read them after.
struct DialogRun {
    DialogRun();

    pihost::Document document;
    pihost::RunOptions options;         // the dialog wanted; the host offers descriptors
    std::vector<char> parameterBlock;   // the block the host keeps for the filter, in and out
    bool playsBack = false;             // whether `descriptor` is played back
    pihost::Descriptor descriptor;
    // What the host's colour picker answers, one colour per call; once they are used up it
    // answers "cancelled". `picks` counts the calls.
    std::vector<pihost::Components> pickedColours;
    int picks = 0;

    pihost::RunResult result;

    void Run(PluginMainProc entry);
};

} // namespace dialogs
