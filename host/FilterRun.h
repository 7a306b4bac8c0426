// RunFilter plays one filter run against a document, in the host's order of steps:
// parameters (when settings are asked for), prepare, start, continue while data is still
// requested, finish. Callbacks are bare function pointers without context, so the run in
// progress is reached through the one "current host" pointer (CurrentHost.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ColourSpaces.h"
#include "Descriptor.h"
#include "Document.h"
#include "HostProfile.h"
#include "hostapi/PluginInterface.h"

namespace pihost {

// How the host lays out the buffers it delivers.
enum class BufferKind { Interleaved, PaddedRows, Planar };

struct BufferLayout {
    BufferKind kind = BufferKind::Interleaved;
    int32_t rowPadding = 0;   // extra bytes after each row (PaddedRows)
    bool reportZeroSteps = false; // report column and plane distances as 0 where allowed
};

struct RunOptions {
    // Call the parameters step (the user asked for the dialog; a host that calls it every
    // run does so anyway).
    bool wantsParameters = false;
    BufferLayout layout;

    int16_t filterCase = 1;
    int16_t planesField = -1;      // value of `planes`; -1: the document's plane count
    int16_t outLayerPlanes = 0;    // for filter cases above 2
    // How the filter case's data is prepared (the module's filter case info): input 1
    // straight, 2 to 4 matted and 6 to 8 zapped over black, grey or white; output 1
    // straight, 9 masked by the transparency the layer had before.
    uint8_t inputHandling = 1;
    uint8_t outputHandling = 1;

    // Services a host may lack; tests switch them off.
    bool offersAdvanceState = true;
    bool offersHandleProcs = true;
    bool offersColorServices = true;

    // The host played: the services it offers and how they behave (a profile's, HostProfile.h).
    HostBehaviour host;
    // Changes the record once it is made, before the first step: tests put fields out of
    // range with it.
    std::function<void(FilterRecord&)> editRecord;

    // The host's window, the parent of the filter's dialogs (platformData); 0 for none.
    intptr_t parentWindow = 0;

    RGBColor foreground{0, 0, 0};
    RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};

    // The host's presets folder that the file-list and path suites answer, as narrow text
    // in the system's code page; empty answers an empty path.
    std::string presetsFolder;

    // The colour picker: gets the starting RGB colour, answers false when cancelled.
    // Without one the picker always answers cancelled.
    std::function<bool(Components&)> pickColour;
    std::function<void(int32_t done, int32_t total)> progress;
    std::function<bool()> abort;

    // The parameter block the host keeps for the filter between runs (in and out).
    std::vector<char>* parameterBlock = nullptr;

    // Scripting: whether the host offers descriptor procedures (when asked for, and always
    // when a descriptor is played back; without them a run depends on the parameter block
    // alone), the descriptor played back (none when null) and the playback's dialog request.
    bool offersDescriptors = false;
    const Descriptor* descriptor = nullptr;
    int16_t playInfo = plugInDialogDontDisplay;
};

struct StepCall {
    int16_t selector;
    int16_t result;
};

struct RunResult {
    int16_t result = 0;
    bool abortAnswered = false; // abortProc answered true: the user cancelled the run
    std::vector<StepCall> steps;
    size_t leakedHandles = 0; // handles the filter left behind, besides the parameter block

    // The descriptor the filter handed back for recording, if any, and its recordInfo.
    bool hasRecorded = false;
    Descriptor recorded;
    int16_t recordInfo = 0;
    size_t openDescriptorTokens = 0; // readers and writers the filter did not close
};

RunResult RunFilter(PluginMainProc entry, Document& document, const RunOptions& options);

// The about step alone, outside any run, with `parentWindow` as the About box's parent.
int16_t RunAbout(PluginMainProc entry, intptr_t parentWindow = 0);

} // namespace pihost
