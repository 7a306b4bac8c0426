// pihost: runs a filter module on an image file the way a host would.
//
//   pihost run MODULE INPUT OUTPUT [--mode rgb|cmyk] [--dialog] [--layout KIND]
//   pihost about MODULE
//
// The last line printed is "result: N", the filter's result code.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host/ColourPicker.h"
#include "host/Document.h"
#include "host/FilterRun.h"
#include "host/PluginModule.h"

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
    "  pihost about MODULE                       run the module's about step\n"
    "options of run:\n"
    "  --mode rgb|cmyk      document mode (default rgb; cmyk takes a 4-channel PNG as planes)\n"
    "  --dialog             ask for the filter's dialog (parameters step)\n"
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

int Run(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return Fail(kUsageError, std::string("run needs MODULE INPUT OUTPUT\n") + kUsage);
    const std::string& modulePath = args[0];
    const std::string& inputPath = args[1];
    const std::string& outputPath = args[2];

    pihost::DocumentMode mode = pihost::DocumentMode::RGB;
    pihost::RunOptions options;
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& option = args[i];
        auto value = [&](const char* what) -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (option == "--dialog") {
            options.wantsParameters = true;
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

    pihost::PluginModule module;
    if (!module.Load(modulePath, "PluginMain", error))
        return Fail(kFileError, "cannot load " + modulePath + ": " + error);

    ProgressBar bar;
    options.progress = [&bar](int32_t done, int32_t total) { bar.Show(done, total); };
    options.abort = [] { return gInterrupted != 0; };
    options.pickColour = pihost::PickSystemColour;
    std::signal(SIGINT, OnInterrupt);

    const pihost::RunResult run = pihost::RunFilter(module.Entry(), document, options);
    bar.End();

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

int About(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail(kUsageError, std::string("about needs MODULE\n") + kUsage);
    pihost::PluginModule module;
    std::string error;
    if (!module.Load(args[0], "PluginMain", error))
        return Fail(kFileError, "cannot load " + args[0] + ": " + error);
    const int16_t result = pihost::RunAbout(module.Entry());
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
    if (command == "--help" || command == "help") {
        std::cout << kUsage;
        return kSuccess;
    }
    return Fail(kUsageError, "unknown command " + command + "\n" + kUsage);
}
