// pihost: runs a filter module on an image file the way a host would.
//
//   pihost run MODULE INPUT OUTPUT [options] [--then MODULE [options]]...
//   pihost batch MODULE [options] [--then MODULE [options]]... --out FOLDER [--jobs N] INPUT...
//   pihost info MODULE
//   pihost about MODULE
//
// This file only reads the command line; the work is the host library's (FileJob.h, Batch.h).
#include <cstdlib>
#include <functional>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "host/Batch.h"
#include "host/ColourPicker.h"
#include "host/ExitStatus.h"
#include "host/FileJob.h"
#include "host/FilterRun.h"
#include "host/HostProfile.h"
#include "host/HostWindow.h"
#include "host/LoadedModule.h"
#include "host/PresetsFolder.h"
#include "host/ProgressBar.h"
#include "host/SettingsGuide.h"
#include "host/SettingsText.h"
#include "host/System.h"

namespace {

using pihost::ExitStatus;
using pihost::FileJob;
using pihost::FilterStep;

// What the command line asks for: the page job (for a batch, what every page shares) and
// the batch's own settings.
struct Command {
    // For run, the whole job; for a batch, the shared template of every page. Its steps always
    // hold at least the first module, which CommandOf pushes.
    FileJob job;
    bool isQuiet = false;
    pihost::BatchJob batch;
    std::vector<std::string> stepOptions; // a batch hands these on to each page's run
};

// Whom an option belongs to: the step it follows (the first module, or the last --then),
// the page (wherever it stands), or the batch.
enum class Scope { Step, Page, Batch };

// An option: its name, the name of the value it takes (none for a switch), its scope, its
// help text, and what it does (false: the value is not one it takes).
struct Option {
    // Matched exactly against a whole argument, so there are no abbreviations or `--name=value`
    // forms.
    const char* name;
    // Null marks a switch: ParseOptions then reads no value and passes an empty string to `apply`.
    const char* value;
    Scope scope;
    const char* help;
    // Receives the command, the last step so far, and the value. Returning false makes
    // ParseOptions report a usage error naming `accepts` or `value`.
    std::function<bool(Command&, FilterStep&, const std::string&)> apply;
    const char* accepts = nullptr; // what a refused value is told, when more than `value` says
};

const std::vector<Option>& Options()
{
    // A function-local static, built once on first use and never changed afterwards. ParseOptions
    // keeps a pointer into it across iterations.
    static const std::vector<Option> options = {
        {"--set", "NAME=VALUE", Scope::Step,
         "play a setting back (with --dialog, the dialog opens on it); NAME is a name of the module's "
         "terminology or its four-character key (repeatable)",
         [](Command&, FilterStep& step, const std::string& v) { step.settings.push_back(v); return true; }},
        {"--settings", "FILE", Scope::Step, "play back the settings saved by --save-settings",
         [](Command&, FilterStep& step, const std::string& v) { step.settingsPath = v; return true; }},
        {"--save-settings", "FILE", Scope::Step,
         "save the settings the filter recorded (only when the run succeeds; not in a batch)",
         [](Command&, FilterStep& step, const std::string& v) { step.saveSettingsPath = v; return true; }},
        {"--dialog", nullptr, Scope::Step,
         "show the filter's dialog (parameters step); Cancel writes nothing (not in a batch)",
         [](Command&, FilterStep& step, const std::string&) { step.wantsDialog = true; return true; }},
        {"--then", "MODULE", Scope::Step,
         "run MODULE next, on the result in memory; the step options after it are its own",
         [](Command& c, FilterStep&, const std::string& v) {
             // The new step gets no settings, no paths and no dialog. Step options that follow
             // land on it, because ParseOptions always passes `steps.back()`.
             c.job.steps.push_back({v, {}, {}, {}, false});
             return true;
         }},
        {"--mode", "rgb|cmyk", Scope::Page, "document mode (default rgb; cmyk takes a 4-channel PNG as planes; a CMYK TIFF is CMYK anyway)",
         [](Command& c, FilterStep&, const std::string& v) {
             // The mode is assigned before the value is checked. That is harmless, because a
             // refused value stops parsing with a usage error.
             c.job.mode = v == "cmyk" ? pihost::DocumentMode::CMYK : pihost::DocumentMode::RGB;
             return v == "rgb" || v == "cmyk";
         }},
        {"--transparency", "white|layer", Scope::Page,
         "an image with transparency: composite it over white (default), or hand the filter a layer "
         "with its transparency plane, as a host does, and keep the transparency in OUTPUT",
         [](Command& c, FilterStep&, const std::string& v) {
             // Any value other than "layer" is stored as OverWhite first; the return then refuses
             // anything but the two names.
             c.job.transparency = v == "layer" ? pihost::Transparency::Layer : pihost::Transparency::OverWhite;
             return v == "white" || v == "layer";
         }},
        {"--presets", "DIR", Scope::Page,
         "the host's presets folder, where a filter finds the swatch files of DIR/Color Swatches "
         "(default: Presets beside pihost)",
         [](Command& c, FilterStep&, const std::string& v) {
             // Stored as an absolute folder; only an empty value is refused here.
             c.job.presetsFolder = pihost::AbsoluteFolder(v);
             return !v.empty();
         }},
        {"--foreground", "R,G,B", Scope::Page, "the host's foreground colour, 0..255 each (default 0,0,0)",
         [](Command& c, FilterStep&, const std::string& v) { return pihost::ParseHostColour(v, c.job.foreground); }},
        {"--background", "R,G,B", Scope::Page, "the host's background colour, 0..255 each (default 255,255,255)",
         [](Command& c, FilterStep&, const std::string& v) { return pihost::ParseHostColour(v, c.job.background); }},
        {"--layout", "interleaved|padded|planar", Scope::Page,
         "how the host lays out the buffers it delivers (default interleaved)",
         [](Command& c, FilterStep&, const std::string& v) {
             // Resetting first makes the last --layout win outright. "interleaved" simply keeps
             // the default-constructed layout.
             c.job.layout = {};
             if (v == "padded") {
                 c.job.layout.kind = pihost::BufferKind::PaddedRows;
                 // Padded rows get this fixed padding; no option sets it.
                 c.job.layout.rowPadding = 13;
             } else if (v == "planar") {
                 c.job.layout.kind = pihost::BufferKind::Planar;
             }
             return v == "interleaved" || v == "padded" || v == "planar";
         }},
        {"--host", "PROFILE", Scope::Page,
         "the kind of host pihost plays, one of the host profiles below (default full)",
         [](Command& c, FilterStep&, const std::string& v) {
             // The name is stored even when unknown; the false return then turns it into a usage
             // error.
             c.job.hostProfile = v;
             return pihost::FindHostProfile(v) != nullptr;
         }},
        {"--quiet", nullptr, Scope::Page, "print only what went wrong: no progress, settings or result lines",
         [](Command& c, FilterStep&, const std::string&) { c.isQuiet = true; return true; }},
        {"--out", "FOLDER", Scope::Batch, "where the pages go, each under its input's file name (made if missing)",
         [](Command& c, FilterStep&, const std::string& v) { c.batch.outputFolder = v; return true; }},
        {"--jobs", "N", Scope::Batch, "pages at once, 1 to 1024 (default: one per processor)",
         [](Command& c, FilterStep&, const std::string& v) {
             // At most four digits keeps atoi within int (9999 at most). A sign, a space or an
             // empty value is refused before conversion.
             if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos)
                 return false;
             c.batch.jobs = std::atoi(v.c_str());
             return c.batch.jobs >= 1 && c.batch.jobs <= 1024;
         },
         "N, a whole number from 1 to 1024"},
    };
    return options;
}

// `text` in lines of at most `width` characters, each after `indent`.
std::string Wrapped(const std::string& text, const std::string& indent, size_t width = 88)
{
    // Splits on whitespace, so runs of spaces and line breaks in the help text collapse to single
    // spaces.
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
        if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last, unfinished line is always emitted, so empty text still yields `indent` and a
    // newline.
    return out + indent + line + "\n";
}

std::string Usage()
{
    std::ostringstream out;
    out << "usage:\n"
           "  pihost run MODULE INPUT OUTPUT [options] [--then MODULE [options]]...\n"
           "      filter INPUT (PNG, TIFF, BMP) into OUTPUT (PNG, TIFF) with MODULE, then each --then MODULE in turn\n"
           "  pihost batch MODULE [options] [--then MODULE [options]]... --out FOLDER [--jobs N] INPUT...\n"
           "      the same for many pages side by side; an INPUT is an image, a folder of images,\n"
           "      or @FILE listing one image a line\n"
           "  pihost info MODULE                       the module's settings, properties and terminology\n"
           "  pihost about MODULE                      run the module's about step\n"
           "  pihost --help                            show this text\n";
    const char* groups[] = {"options of each step (after its MODULE):\n", "options of the page:\n",
                            "options of batch:\n"};
    for (Scope scope : {Scope::Step, Scope::Page, Scope::Batch}) {
        // Indexing by `int(scope)` relies on the enum order Step, Page, Batch matching the three
        // headings.
        out << groups[int(scope)];
        for (const Option& option : Options())
            if (option.scope == scope) {
                std::string head =
                    std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
                // The name and value sit on their own line, and the help is wrapped below it under
                // a deeper indent.
                out << head << "\n" << Wrapped(option.help, "      ");
            }
    }
    out << "host profiles (--host): hosts that offer less than pihost, or misbehave\n"
        << pihost::DescribeHostProfiles("  ");
    out << "OUTPUT appears only when everything succeeded; until then an existing OUTPUT is kept.\n"
           "A batch goes on past a page that fails, and reports it.\n"
           "exit status:\n";
    for (const pihost::ExitStatusLine& line : pihost::kExitStatusLines)
        out << "  " << line.status << (line.status < 10 ? "    " : "  ") << line.meaning << "\n";
    return out.str();
}

bool IsHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// The mistake and where the help is: the whole help would bury the one line that matters.
ExitStatus UsageError(const std::string& message)
{
    std::cerr << "pihost: " << message << "\n"
              << "pihost: `pihost --help` lists the commands and options\n";
    return pihost::kUsageError;
}

// Reads the options from `args[first]` on. `run` takes no other arguments; a batch takes
// its inputs among them. The step and page options are kept for a batch's pages.
ExitStatus ParseOptions(const std::vector<std::string>& args, size_t first, bool isBatch, Command& command)
{
    // Options may appear in any order. Step options bind to whichever step is last at that point,
    // while page options apply to the job wherever they stand.
    for (size_t i = first; i < args.size(); ++i) {
        const Option* option = nullptr;
        for (const Option& candidate : Options())
            if (args[i] == candidate.name)
                option = &candidate;
        // In a batch, any unmatched argument not starting with "--" is an input. Inputs may
        // therefore be interleaved with options, but a file name beginning with "--" cannot be
        // given.
        if (option == nullptr && isBatch && args[i].rfind("--", 0) != 0) {
            command.batch.inputs.push_back(args[i]);
            continue;
        }
        // A batch option under run is reported as unknown to run rather than accepted and ignored.
        if (option == nullptr || (option->scope == Scope::Batch && !isBatch))
            return UsageError((isBatch ? "unknown option " : "unknown option of run ") + args[i]);
        std::string value;
        if (option->value != nullptr) {
            // The option is the last argument, so its value is missing.
            if (i + 1 == args.size())
                return UsageError(std::string(option->name) + " takes " + option->value);
            // The next argument is taken as the value unconditionally, even if it looks like an
            // option, e.g. `--set --quiet`.
            value = args[++i];
        }
        if (!option->apply(command, command.job.steps.back(), value))
            return UsageError(std::string(option->name) + " takes " +
                              (option->accepts != nullptr ? option->accepts : option->value) + ", not \"" + value + "\"");
        // Step and page options, including each --then and its module, are recorded in their
        // original order. Inputs are not recorded, since they `continue` above. For example,
        // `batch M --set a=1 --out F x.png --quiet` records `--set a=1 --quiet`.
        if (option->scope != Scope::Batch) {
            // After a value has been read, `i` points at the value, so the option's name is one
            // argument back.
            command.stepOptions.push_back(args[i - (option->value ? 1 : 0)]);
            if (option->value)
                command.stepOptions.push_back(value);
        }
    }
    // Checked only after every option is read, because --mode and --transparency may come in
    // either order.
    if (command.job.transparency == pihost::Transparency::Layer && command.job.mode == pihost::DocumentMode::CMYK)
        return UsageError("--transparency layer takes RGB documents only");
    return pihost::kSuccess;
}

// Standard output, or nowhere for --quiet.
std::ostream& Printed(bool isQuiet)
{
    // A stream with no buffer has badbit set, so everything written to it is discarded without any
    // output.
    static std::ostream nowhere(nullptr);
    return isQuiet ? nowhere : std::cout;
}

// A command whose first step is `module`, with the host's own presets folder.
Command CommandOf(const std::string& module)
{
    Command command;
    // Set before parsing so a --presets option can override it.
    command.job.presetsFolder = pihost::DefaultPresetsFolder();
    command.job.steps.push_back({module, {}, {}, {}, false});
    return command;
}

ExitStatus Run(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return UsageError("run needs MODULE INPUT OUTPUT");
    // The first three arguments are positional. Options start after OUTPUT, so `run M --quiet IN
    // OUT` is not accepted.
    Command command = CommandOf(args[0]);
    command.job.inputPath = args[1];
    command.job.outputPath = args[2];
    if (const ExitStatus status = ParseOptions(args, 3, false, command); status != pihost::kSuccess)
        return status;

    pihost::ProgressBar progress(pihost::IsStandardErrorTerminal());
    // With --quiet the progress bar is not handed on, and standard output goes nowhere. Errors
    // still reach standard error.
    pihost::JobServices services{Printed(command.isQuiet), std::cerr, pihost::IsInterruptRequested,
                                 command.isQuiet ? nullptr : &progress, pihost::PickSystemColour, command.isQuiet};
    // Installed only after parsing succeeded, so usage errors never involve the handler.
    pihost::InstallInterruptHandler();
    return pihost::RunFileJob(command.job, services);
}

ExitStatus Batch(const std::vector<std::string>& args)
{
    if (args.empty())
        return UsageError("batch needs MODULE, --out FOLDER and INPUT");
    Command command = CommandOf(args[0]);
    if (const ExitStatus status = ParseOptions(args, 1, true, command); status != pihost::kSuccess)
        return status;
    // Both are checked after parsing, because --out and the inputs may appear anywhere among the
    // options.
    if (command.batch.outputFolder.empty() || command.batch.inputs.empty())
        return UsageError("batch needs --out FOLDER and at least one INPUT");
    // Pages run side by side, unseen, into names of their own.
    for (const FilterStep& step : command.job.steps)
        if (step.wantsDialog || !step.saveSettingsPath.empty())
            return UsageError("--dialog and --save-settings take one page: use run (then --settings in the batch)");
    // --host only accepts names FindHostProfile finds, so a profile given on the command line is
    // always found here.
    if (pihost::FindHostProfile(command.job.hostProfile)->behaviour.callsParametersEveryRun)
        return UsageError("the host of profile " + command.job.hostProfile +
                          " shows the dialog in every run, which takes one page: use run");
    // The steps are checked once, up front, with output discarded, no interrupt check, no progress
    // bar and no colour picker. A problem with a step therefore ends the batch with its status
    // before any page runs.
    pihost::JobServices check{Printed(true), std::cerr, {}, nullptr, {}};
    if (const ExitStatus status = pihost::CheckFileJobSteps(command.job, check); status != pihost::kSuccess)
        return status;

    command.batch.firstModule = args[0];
    // Each page's run is handed the recorded step and page options, so every page repeats the same
    // steps and page settings.
    command.batch.runOptions = command.stepOptions;
    pihost::ProgressBar progress(pihost::IsStandardErrorTerminal());
    pihost::BatchServices services{Printed(command.isQuiet), std::cerr, pihost::IsInterruptRequested,
                                   command.isQuiet ? nullptr : &progress};
    pihost::InstallInterruptHandler();
    return pihost::RunBatch(command.batch, services);
}

ExitStatus Info(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return UsageError("info needs MODULE");
    pihost::LoadedModule loaded;
    std::string error;
    // The module is loaded only to describe it; no filter step runs.
    if (!pihost::LoadModule(args[0], loaded, error)) {
        std::cerr << "pihost: cannot load " << args[0] << ": " << error << "\n";
        return pihost::kInputError;
    }
    // The settings guide and property list are always printed; terminology is printed only when
    // the module has it.
    std::cout << pihost::DescribeSettingsGuide(loaded) << "\n" << pihost::DescribePropertyList(loaded.properties);
    if (loaded.hasTerminology)
        std::cout << pihost::DescribeTerminology(loaded.terminology);
    std::cout << "\nhost profiles pihost plays (--host):\n" << pihost::DescribeHostProfiles("  ");
    return pihost::kSuccess;
}

ExitStatus About(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return UsageError("about needs MODULE");
    pihost::PluginModule module;
    std::string error;
    // Loads the module with the entry point named "PluginMain"; a failure counts as an input
    // error, as in info.
    if (!module.Load(args[0], "PluginMain", error)) {
        std::cerr << "pihost: cannot load " << args[0] << ": " << error << "\n";
        return pihost::kInputError;
    }
    // The About box is modal over the host's window and returns when it is closed.
    const pihost::HostWindow window;
    // Checked before calling the module, so a missing display is reported as its own status rather
    // than as a plugin failure.
    if (window.IsMissingDisplay()) {
        std::cerr << "pihost: no display is available to show the About box of " << args[0] << "\n";
        return pihost::kNoDisplay;
    }
    const int16_t result = pihost::RunAbout(module.Entry(), window.Handle());
    std::cout << "result: " << result << std::endl;
    // The module's result is printed whatever it is. Any nonzero value maps to the plugin error
    // status.
    return result == 0 ? pihost::kSuccess : pihost::kPluginError;
}

ExitStatus Main(std::vector<std::string> args)
{
    if (args.size() < 2)
        return UsageError("no command");
    const std::string command = args[1];
    // Drops the program name and the command, so each command sees its own arguments from MODULE
    // on.
    args.erase(args.begin(), args.begin() + 2);
    // Any remaining argument equal to --help or -h prints the help, wherever it stands, even in
    // the place of an option's value.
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
    if (command == "batch")
        return Batch(args);
    if (command == "about")
        return About(args);
    if (command == "info")
        return Info(args);
    // Reached also by a misspelt command; the command is echoed back.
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
