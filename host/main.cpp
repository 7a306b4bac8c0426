// pihost: runs a filter module on an image file the way a host would.
//
//   pihost run MODULE INPUT OUTPUT [--set NAME=VALUE]... [--settings FILE]
//              [--save-settings FILE] [--mode rgb|cmyk] [--dialog] [--layout KIND]
//              [--presets DIR] [--foreground R,G,B] [--background R,G,B]
//   pihost info MODULE
//   pihost about MODULE
//
// The last line printed is "result: N", the filter's result code.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/ColourPicker.h"
#include "host/Document.h"
#include "host/FilterRun.h"
#include "host/HostWindow.h"
#include "host/ModuleResources.h"
#include "host/PluginModule.h"
#include "host/PresetsFolder.h"
#include "host/SettingsText.h"

namespace {

enum ExitCode : int {
    kSuccess = 0,
    kUsageError = 1,
    kFileError = 1,
    kPluginError = 3,
};

constexpr const char* kUsage =
    "usage:\n"
    "  pihost run MODULE INPUT OUTPUT [options]   filter INPUT into OUTPUT (PNG)\n"
    "  pihost info MODULE                        list the module's properties and terminology\n"
    "  pihost about MODULE                       run the module's about step\n"
    "options of run:\n"
    "  --set NAME=VALUE     play a setting back (with --dialog, the dialog opens on it); NAME\n"
    "                       is a name of the module's terminology or its four-character key\n"
    "                       (repeatable)\n"
    "  --settings FILE      play back the settings saved by --save-settings\n"
    "  --save-settings FILE save the settings the filter recorded\n"
    "  --mode rgb|cmyk      document mode (default rgb; cmyk takes a 4-channel PNG as planes)\n"
    "  --dialog             show the filter's dialog (parameters step); Cancel writes nothing\n"
    "  --presets DIR        the host's presets folder, where a filter finds the swatch files\n"
    "                       of DIR/Color Swatches (default: Presets beside pihost)\n"
    "  --foreground R,G,B   the host's foreground colour, 0..255 each (default 0,0,0)\n"
    "  --background R,G,B   the host's background colour, 0..255 each (default 255,255,255)\n"
    "  --layout interleaved|padded|planar\n"
    "                       how the host lays out the buffers it delivers (default interleaved)\n";

volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) { gInterrupted = 1; }

int Fail(ExitCode code, const std::string& message)
{
    std::cerr << "pihost: " << message << "\n";
    return code;
}

const char* ResultName(int16_t result)
{
    switch (result) {
    case 0: return "noErr";
    case -128: return "userCanceledErr";
    case -108: return "memFullErr";
    case -50: return "paramErr";
    case -109: return "nilHandleErr";
    case -30100: return "filterBadParameters";
    case -30101: return "filterBadMode";
    default: return "unknown error";
    }
}

// A progress bar on standard error, redrawn only when its width changes.
class ProgressBar {
public:
    void Show(int32_t done, int32_t total)
    {
        if (total <= 0)
            return;
        const int filled = int(int64_t(std::min(done, total)) * kWidth / total);
        if (filled == shown_)
            return;
        shown_ = filled;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, ' ').c_str(), int(int64_t(done) * 100 / total));
        std::fflush(stderr);
    }
    void End()
    {
        if (shown_ >= 0)
            std::fputc('\n', stderr);
    }

private:
    static constexpr int kWidth = 40;
    int shown_ = -1;
};

// A module as a host sees it: loaded, its property list and terminology read, its entry
// point found by the name the property list gives.
struct LoadedModule {
    pihost::PluginModule module;
    pihost::PropertyList properties;
    pihost::Terminology terminology;
    bool hasTerminology = false;
};

bool LoadModule(const std::string& path, LoadedModule& loaded, std::string& error)
{
    if (!loaded.module.Open(path, error))
        return false;
    std::vector<uint8_t> bytes;
    if (!loaded.module.ReadResource("PIPL", 16000, bytes)) {
        error = "the module has no PIPL resource 16000";
        return false;
    }
    if (!pihost::ParsePropertyList(bytes, loaded.properties, error))
        return false;
    if (loaded.properties.kind != hostapi::FourCC("8BFM")) {
        error = "the module is not a filter (kind " + pihost::CodeText(loaded.properties.kind) + ")";
        return false;
    }
    if (loaded.properties.entryPoint.empty()) {
        error = "the module's PIPL names no 64-bit entry point (8664)";
        return false;
    }
    if (loaded.properties.hasTerminology) {
        if (!loaded.module.ReadResource("AETE", loaded.properties.terminologyResource, bytes)) {
            error = "the module has no AETE resource " +
                    std::to_string(loaded.properties.terminologyResource);
            return false;
        }
        if (!pihost::ParseTerminology(bytes, loaded.terminology, error))
            return false;
        loaded.hasTerminology = true;
    }
    return loaded.module.FindEntry(loaded.properties.entryPoint, error);
}

bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return bool(in) || in.eof();
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return Fail(kUsageError, std::string("run needs MODULE INPUT OUTPUT\n") + kUsage);
    const std::string& modulePath = args[0];
    const std::string& inputPath = args[1];
    const std::string& outputPath = args[2];

    pihost::DocumentMode mode = pihost::DocumentMode::RGB;
    pihost::RunOptions options;
    std::vector<std::string> settings;
    std::string settingsPath;
    std::string saveSettingsPath;
    options.presetsFolder = pihost::DefaultPresetsFolder();
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& option = args[i];
        auto value = [&](const char* what) -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (option == "--dialog") {
            options.wantsParameters = true;
        } else if (option == "--set") {
            const std::string* v = value("set");
            if (v == nullptr)
                return Fail(kUsageError, "--set takes NAME=VALUE");
            settings.push_back(*v);
        } else if (option == "--settings" || option == "--save-settings") {
            const std::string* v = value("file");
            if (v == nullptr)
                return Fail(kUsageError, option + " takes a file name");
            (option == "--settings" ? settingsPath : saveSettingsPath) = *v;
        } else if (option == "--presets") {
            const std::string* v = value("folder");
            if (v == nullptr || v->empty())
                return Fail(kUsageError, "--presets takes a folder");
            options.presetsFolder = pihost::AbsoluteFolder(*v);
        } else if (option == "--foreground" || option == "--background") {
            const std::string* v = value("colour");
            RGBColor& colour = option == "--foreground" ? options.foreground : options.background;
            if (v == nullptr || !pihost::ParseHostColour(*v, colour))
                return Fail(kUsageError, option + " takes R,G,B with each from 0 to 255");
        } else if (option == "--mode") {
            const std::string* v = value("mode");
            if (v == nullptr || (*v != "rgb" && *v != "cmyk"))
                return Fail(kUsageError, "--mode takes rgb or cmyk");
            mode = *v == "cmyk" ? pihost::DocumentMode::CMYK : pihost::DocumentMode::RGB;
        } else if (option == "--layout") {
            const std::string* v = value("layout");
            if (v == nullptr)
                return Fail(kUsageError, "--layout takes interleaved, padded or planar");
            if (*v == "interleaved") {
                options.layout.kind = pihost::BufferKind::Interleaved;
            } else if (*v == "padded") {
                options.layout.kind = pihost::BufferKind::PaddedRows;
                options.layout.rowPadding = 13;
            } else if (*v == "planar") {
                options.layout.kind = pihost::BufferKind::Planar;
            } else {
                return Fail(kUsageError, "--layout takes interleaved, padded or planar");
            }
        } else {
            return Fail(kUsageError, "unknown option " + option + "\n" + kUsage);
        }
    }

    pihost::Document document;
    std::string error;
    if (!pihost::ReadDocument(inputPath, mode, document, error))
        return Fail(kFileError, "cannot read " + inputPath + ": " + error);

    LoadedModule loaded;
    if (!LoadModule(modulePath, loaded, error))
        return Fail(kFileError, "cannot load " + modulePath + ": " + error);
    if (!loaded.properties.SupportsMode(document.imageMode))
        return Fail(kUsageError, "the module does not filter documents of this mode");
    const pihost::FilterCaseHandling& handling = loaded.properties.filterCases[options.filterCase - 1];
    if (loaded.properties.hasFilterCases && (handling.input == 0 || handling.output == 0))
        return Fail(kUsageError, "the module cannot filter this kind of document");

    // The settings played back: a saved descriptor, then the --set values over it.
    pihost::Descriptor descriptor;
    const bool playsBack = !settingsPath.empty() || !settings.empty();
    if (!settingsPath.empty()) {
        std::string text;
        if (!ReadTextFile(settingsPath, text))
            return Fail(kFileError, "cannot read " + settingsPath);
        if (!pihost::ParseSettingsFile(text, descriptor, error))
            return Fail(kFileError, settingsPath + ": " + error);
    }
    if (!settings.empty() && !loaded.hasTerminology)
        return Fail(kUsageError, "the module declares no scripting terminology, so --set has no names");
    for (const std::string& setting : settings)
        if (!pihost::ApplySetting(loaded.terminology, setting, descriptor, error))
            return Fail(kUsageError, error);
    options.offersDescriptors = true;
    if (playsBack)
        options.descriptor = &descriptor;
    options.playInfo = options.wantsParameters ? plugInDialogDisplay : plugInDialogDontDisplay;
    const PluginMainProc entry = loaded.module.Entry();

    // Only a run that may show the filter's dialog needs the host's window.
    std::unique_ptr<pihost::HostWindow> window;
    if (options.wantsParameters) {
        window = std::make_unique<pihost::HostWindow>();
        options.parentWindow = window->Handle();
    }

    ProgressBar bar;
    options.progress = [&bar](int32_t done, int32_t total) { bar.Show(done, total); };
    options.abort = [] { return gInterrupted != 0; };
    options.pickColour = pihost::PickSystemColour;
    std::signal(SIGINT, OnInterrupt);

    const pihost::RunResult run = pihost::RunFilter(entry, document, options);
    bar.End();

    if (run.hasRecorded) {
        std::cout << pihost::DescribeSettings(loaded.terminology, run.recorded);
        if (!saveSettingsPath.empty()) {
            std::ofstream out(saveSettingsPath, std::ios::binary | std::ios::trunc);
            out << pihost::FormatSettingsFile(run.recorded);
            if (!out) {
                std::cout << "result: " << run.result << std::endl;
                return Fail(kFileError, "cannot write " + saveSettingsPath);
            }
        }
    } else if (!saveSettingsPath.empty()) {
        std::cerr << "pihost: the filter recorded no settings; " << saveSettingsPath
                  << " was not written\n";
    }

    if (run.result == 0 && !pihost::WriteDocument(outputPath, document, error)) {
        std::cout << "result: " << run.result << std::endl;
        return Fail(kFileError, "cannot write " + outputPath + ": " + error);
    }
    if (run.result != 0)
        std::cerr << "pihost: the filter answered " << run.result << " (" << ResultName(run.result)
                  << "); " << outputPath << " was not written\n";
    std::cout << "result: " << run.result << std::endl;
    return run.result == 0 ? kSuccess : kPluginError;
}

int Info(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail(kUsageError, std::string("info needs MODULE\n") + kUsage);
    LoadedModule loaded;
    std::string error;
    if (!LoadModule(args[0], loaded, error))
        return Fail(kFileError, "cannot load " + args[0] + ": " + error);
    std::cout << pihost::DescribePropertyList(loaded.properties);
    if (loaded.hasTerminology)
        std::cout << pihost::DescribeTerminology(loaded.terminology);
    return kSuccess;
}

int About(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail(kUsageError, std::string("about needs MODULE\n") + kUsage);
    pihost::PluginModule module;
    std::string error;
    if (!module.Load(args[0], "PluginMain", error))
        return Fail(kFileError, "cannot load " + args[0] + ": " + error);
    // The About box is modal over the host's window and returns when it is closed.
    const pihost::HostWindow window;
    const int16_t result = pihost::RunAbout(module.Entry(), window.Handle());
    std::cout << "result: " << result << std::endl;
    return result == 0 ? kSuccess : kPluginError;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Fail(kUsageError, std::string("no command\n") + kUsage);
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "run")
        return Run(args);
    if (command == "about")
        return About(args);
    if (command == "info")
        return Info(args);
    if (command == "--help" || command == "help") {
        std::cout << kUsage;
        return kSuccess;
    }
    return Fail(kUsageError, "unknown command " + command + "\n" + kUsage);
}
