// pihost: runs a filter module on an image file the way a host would.
//
//   pihost run MODULE INPUT OUTPUT [options]
//   pihost info MODULE
//   pihost about MODULE
//
// This file only reads the command line; the work is the host library's (FileJob.h).
#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "host/ColourPicker.h"
#include "host/ExitStatus.h"
#include "host/FileJob.h"
#include "host/FilterRun.h"
#include "host/HostWindow.h"
#include "host/LoadedModule.h"
#include "host/PresetsFolder.h"
#include "host/ProgressBar.h"
#include "host/SettingsText.h"
#include "host/System.h"

namespace {

using pihost::ExitStatus;
using pihost::FileJob;

// An option of `run`: its name, the name of the value it takes (none for a switch), its
// help text, and what it does to the job (false: the value is not one it takes).
struct Option {
    const char* name;
    const char* value;
    const char* help;
    std::function<bool(FileJob&, const std::string&)> apply;
};

const std::vector<Option>& Options()
{
    static const std::vector<Option> options = {
        {"--set", "NAME=VALUE",
         "play a setting back (with --dialog, the dialog opens on it); NAME is a name of the module's "
         "terminology or its four-character key (repeatable)",
         [](FileJob& job, const std::string& v) { job.settings.push_back(v); return true; }},
        {"--settings", "FILE", "play back the settings saved by --save-settings",
         [](FileJob& job, const std::string& v) { job.settingsPath = v; return true; }},
        {"--save-settings", "FILE", "save the settings the filter recorded (only when the run succeeds)",
         [](FileJob& job, const std::string& v) { job.saveSettingsPath = v; return true; }},
        {"--mode", "rgb|cmyk", "document mode (default rgb; cmyk takes a 4-channel PNG as planes; a CMYK TIFF is CMYK anyway)",
         [](FileJob& job, const std::string& v) {
             job.mode = v == "cmyk" ? pihost::DocumentMode::CMYK : pihost::DocumentMode::RGB;
             return v == "rgb" || v == "cmyk";
         }},
        {"--transparency", "white|layer",
         "an image with transparency: composite it over white (default), or hand the filter a layer "
         "with its transparency plane, as a host does, and keep the transparency in OUTPUT",
         [](FileJob& job, const std::string& v) {
             job.transparency = v == "layer" ? pihost::Transparency::Layer : pihost::Transparency::OverWhite;
             return v == "white" || v == "layer";
         }},
        {"--dialog", nullptr, "show the filter's dialog (parameters step); Cancel writes nothing",
         [](FileJob& job, const std::string&) { job.wantsDialog = true; return true; }},
        {"--presets", "DIR",
         "the host's presets folder, where a filter finds the swatch files of DIR/Color Swatches "
         "(default: Presets beside pihost)",
         [](FileJob& job, const std::string& v) {
             job.presetsFolder = pihost::AbsoluteFolder(v);
             return !v.empty();
         }},
        {"--foreground", "R,G,B", "the host's foreground colour, 0..255 each (default 0,0,0)",
         [](FileJob& job, const std::string& v) { return pihost::ParseHostColour(v, job.foreground); }},
        {"--background", "R,G,B", "the host's background colour, 0..255 each (default 255,255,255)",
         [](FileJob& job, const std::string& v) { return pihost::ParseHostColour(v, job.background); }},
        {"--layout", "interleaved|padded|planar", "how the host lays out the buffers it delivers (default interleaved)",
         [](FileJob& job, const std::string& v) {
             job.layout = {};
             if (v == "padded") {
                 job.layout.kind = pihost::BufferKind::PaddedRows;
                 job.layout.rowPadding = 13;
             } else if (v == "planar") {
                 job.layout.kind = pihost::BufferKind::Planar;
             }
             return v == "interleaved" || v == "padded" || v == "planar";
         }},
    };
    return options;
}

// `text` in lines of at most `width` characters, each after `indent`.
std::string Wrapped(const std::string& text, const std::string& indent, size_t width = 88)
{
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + indent + line + "\n";
}

std::string Usage()
{
    std::ostringstream out;
    out << "usage:\n"
           "  pihost run MODULE INPUT OUTPUT [options]  filter INPUT (PNG, TIFF, BMP) into OUTPUT (PNG, TIFF)\n"
           "  pihost info MODULE                       list the module's properties and terminology\n"
           "  pihost about MODULE                      run the module's about step\n"
           "  pihost --help                            show this text\n"
           "options of run:\n";
    for (const Option& option : Options()) {
        std::string head = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
        out << head << "\n" << Wrapped(option.help, "      ");
    }
    out << "OUTPUT appears only when everything succeeded; until then an existing OUTPUT is kept.\n"
           "exit status:\n";
    for (const pihost::ExitStatusLine& line : pihost::kExitStatusLines)
        out << "  " << line.status << (line.status < 10 ? "    " : "  ") << line.meaning << "\n";
    return out.str();
}

bool IsHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

ExitStatus UsageError(const std::string& message)
{
    std::cerr << "pihost: " << message << "\n" << Usage();
    return pihost::kUsageError;
}

ExitStatus Run(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return UsageError("run needs MODULE INPUT OUTPUT");
    FileJob job;
    job.presetsFolder = pihost::DefaultPresetsFolder();
    job.modulePath = args[0];
    job.inputPath = args[1];
    job.outputPath = args[2];
    for (size_t i = 3; i < args.size(); ++i) {
        const Option* option = nullptr;
        for (const Option& candidate : Options())
            if (args[i] == candidate.name)
                option = &candidate;
        if (option == nullptr)
            return UsageError("unknown option " + args[i]);
        std::string value;
        if (option->value != nullptr) {
            if (i + 1 == args.size())
                return UsageError(std::string(option->name) + " takes " + option->value);
            value = args[++i];
        }
        if (!option->apply(job, value))
            return UsageError(std::string(option->name) + " takes " + option->value + ", not \"" + value + "\"");
    }
    if (job.transparency == pihost::Transparency::Layer && job.mode == pihost::DocumentMode::CMYK)
        return UsageError("--transparency layer takes RGB documents only");

    pihost::ProgressBar progress(pihost::IsStandardErrorTerminal());
    pihost::JobServices services{std::cout, std::cerr, pihost::IsInterruptRequested, &progress,
                                 pihost::PickSystemColour};
    pihost::InstallInterruptHandler();
    return pihost::RunFileJob(job, services);
}

ExitStatus Info(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return UsageError("info needs MODULE");
    pihost::LoadedModule loaded;
    std::string error;
    if (!pihost::LoadModule(args[0], loaded, error)) {
        std::cerr << "pihost: cannot load " << args[0] << ": " << error << "\n";
        return pihost::kInputError;
    }
    std::cout << pihost::DescribePropertyList(loaded.properties);
    if (loaded.hasTerminology)
        std::cout << pihost::DescribeTerminology(loaded.terminology);
    return pihost::kSuccess;
}

ExitStatus About(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return UsageError("about needs MODULE");
    pihost::PluginModule module;
    std::string error;
    if (!module.Load(args[0], "PluginMain", error)) {
        std::cerr << "pihost: cannot load " << args[0] << ": " << error << "\n";
        return pihost::kInputError;
    }
    // The About box is modal over the host's window and returns when it is closed.
    const pihost::HostWindow window;
    const int16_t result = pihost::RunAbout(module.Entry(), window.Handle());
    std::cout << "result: " << result << std::endl;
    return result == 0 ? pihost::kSuccess : pihost::kPluginError;
}

ExitStatus Main(std::vector<std::string> args)
{
    if (args.size() < 2)
        return UsageError("no command");
    const std::string command = args[1];
    args.erase(args.begin(), args.begin() + 2);
    for (const std::string& argument : args)
        if (IsHelp(argument)) {
            std::cout << Usage();
            return pihost::kSuccess;
        }
    if (IsHelp(command) || command == "help") {
        std::cout << Usage();
        return pihost::kSuccess;
    }
    if (command == "run")
        return Run(args);
    if (command == "about")
        return About(args);
    if (command == "info")
        return Info(args);
    return UsageError("unknown command " + command);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Main(pihost::CommandLineArguments(argc, argv));
    } catch (const std::bad_alloc&) {
        std::cerr << "pihost: not enough memory; nothing was written\n";
        return pihost::kInputError;
    }
}
