// One page from files to files, as `pihost run` does it: the modules and their settings and
// the image are read, the document is prepared as a host would, each filter of the chain
// runs on the result of the one before (in memory), and the outputs are written whole or
// not at all. The outcome is one exit status and, on standard error, one message saying
// what went wrong.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "ColourSpaces.h"
#include "Document.h"
#include "ExitStatus.h"
#include "FilterRun.h"
#include "SafeOutput.h"

namespace pihost {

class ProgressBar;

// What a document's transparency becomes: composited over white paper (what a colourist
// expects to flat), or kept as a layer's transparency plane, as a host hands a layer over.
enum class Transparency { OverWhite, Layer };

// One filter of a chain with the settings it plays back.
struct FilterStep {
    std::string modulePath;
    std::vector<std::string> settings; // NAME=VALUE, played back over the settings file
    std::string settingsPath;          // a saved recording to play back; empty: none
    std::string saveSettingsPath;      // where the recording goes; empty: nowhere
    bool wantsDialog = false;
};

struct FileJob {
    std::vector<FilterStep> steps; // in the order they run; at least one
    std::string inputPath;
    std::string outputPath;
    DocumentMode mode = DocumentMode::RGB;
    Transparency transparency = Transparency::OverWhite;
    BufferLayout layout;
    std::string presetsFolder; // UTF-8; what the presets suites answer (empty: none)
    RGBColor foreground{0, 0, 0};
    RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
    std::string hostProfile = "full"; // a name of HostProfiles()
};

struct JobServices {
    std::ostream& out; // the recorded settings and the result lines
    std::ostream& err; // messages
    InterruptCheck interrupted;
    ProgressBar* progress = nullptr;
    std::function<bool(Components&)> pickColour;
    bool isQuiet = false; // notes (such as how transparency was handled) are not printed
};

ExitStatus RunFileJob(const FileJob& job, JobServices& services);
// What a run checks before it reads the page: every step's module loads and its settings
// read. A batch asks once, rather than have every page fail alike.
ExitStatus CheckFileJobSteps(const FileJob& job, JobServices& services);

} // namespace pihost
