#include "FileJob.h"

#include <memory>
#include <ostream>
#include <utility>

#include "HostWindow.h"
#include "ImageFile.h"
#include "LoadedModule.h"
#include "ProgressBar.h"
#include "SettingsText.h"
#include "System.h"

namespace pihost {
namespace {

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

class Job {
public:
    Job(const FileJob& job, JobServices& services) : job_(job), services_(services) {}
    ExitStatus Run();

private:
    ExitStatus Fail(ExitStatus status, const std::string& message)
    {
        services_.err << "pihost: " << message << "\n";
        return status;
    }
    bool Interrupted() const { return services_.interrupted && services_.interrupted(); }
    ExitStatus CheckOutputs();
    ExitStatus ReadSettings(const LoadedModule& loaded, Descriptor& descriptor, bool& playsBack);
    ExitStatus ReadImage(Document& document);
    ExitStatus WriteOutputs(std::shared_ptr<const Document> document, const RunResult& run);

    const FileJob& job_;
    JobServices& services_;
};

// An output may not replace an input (nothing of it would be left to compare or to run
// again), and two outputs may not be one file. The saved settings may replace the settings
// played back: that is how a recording is brought up to date.
ExitStatus Job::CheckOutputs()
{
    struct File {
        const std::string& path;
        const char* what;
    };
    const File image{job_.inputPath, "input image"}, module{job_.modulePath, "module"},
        settings{job_.settingsPath, "--settings file"};
    struct Output {
        File file;
        std::vector<File> inputs;
    };
    std::vector<Output> outputs{{{job_.outputPath, "output"}, {image, module, settings}}};
    if (!job_.saveSettingsPath.empty())
        outputs.push_back({{job_.saveSettingsPath, "--save-settings file"}, {image, module}});
    for (const Output& output : outputs) {
        for (const File& input : output.inputs)
            if (!input.path.empty() && IsSameFile(output.file.path, input.path))
                return Fail(kUsageError, std::string("the ") + output.file.what + " " + output.file.path + " is the " +
                                             input.what + "; give another file name (nothing was changed)");
        std::string error;
        if (!CanCreateBeside(output.file.path, error))
            return Fail(kWriteError, "cannot write " + output.file.path + ": " + error);
    }
    if (outputs.size() == 2 &&
        (job_.outputPath == job_.saveSettingsPath || IsSameFile(job_.outputPath, job_.saveSettingsPath)))
        return Fail(kUsageError, "the output and the --save-settings file are one file");
    return kSuccess;
}

// The settings played back: a saved recording, then the --set values over it.
ExitStatus Job::ReadSettings(const LoadedModule& loaded, Descriptor& descriptor, bool& playsBack)
{
    playsBack = !job_.settingsPath.empty() || !job_.settings.empty();
    std::string error;
    if (!job_.settingsPath.empty()) {
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(job_.settingsPath, {}, bytes, error) != IoStatus::Done)
            return Fail(kInputError, "cannot read " + job_.settingsPath + ": " + error);
        if (!ParseSettingsFile(std::string(bytes.begin(), bytes.end()), descriptor, error))
            return Fail(kInputError, job_.settingsPath + ": " + error);
    }
    if (!job_.settings.empty() && !loaded.hasTerminology)
        return Fail(kUsageError, "the module declares no scripting terminology, so --set has no names");
    for (const std::string& setting : job_.settings)
        if (!ApplySetting(loaded.terminology, setting, descriptor, error))
            return Fail(kUsageError, error);
    return kSuccess;
}

ExitStatus Job::ReadImage(Document& document)
{
    std::string error;
    switch (ReadDocument(job_.inputPath, job_.mode, services_.interrupted, document, error)) {
    case IoStatus::Done: break;
    case IoStatus::Interrupted:
        return Fail(kCancelled, "cancelled while reading " + job_.inputPath + "; " + job_.outputPath + " was not written");
    case IoStatus::Failed: return Fail(kInputError, "cannot read " + job_.inputPath + ": " + error);
    }
    if (!document.hasTransparency || job_.transparency == Transparency::Layer)
        return kSuccess;
    if (HasTransparentPixels(document)) {
        MatColours(document, 255);
        services_.err << "pihost: " << job_.inputPath
                      << " has transparent pixels; they are composited over white"
                         " (--transparency layer hands the filter a layer instead)\n";
    }
    DropTransparency(document);
    return kSuccess;
}

// Both outputs are written in full before either replaces its target.
ExitStatus Job::WriteOutputs(std::shared_ptr<const Document> document, const RunResult& run)
{
    SafeOutput image(job_.outputPath);
    std::string error;
    switch (WriteDocument(image, std::move(document), services_.interrupted, error)) {
    case IoStatus::Done: break;
    case IoStatus::Interrupted: return Fail(kCancelled, "cancelled while writing; " + job_.outputPath + " was not written");
    case IoStatus::Failed: return Fail(kWriteError, "cannot write " + job_.outputPath + ": " + error);
    }
    std::unique_ptr<SafeOutput> settings;
    if (!job_.saveSettingsPath.empty() && run.hasRecorded) {
        settings = std::make_unique<SafeOutput>(job_.saveSettingsPath);
        const std::string text = FormatSettingsFile(run.recorded);
        if (settings->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), {}, error) != IoStatus::Done ||
            !settings->Finish(error))
            return Fail(kWriteError, "cannot write " + job_.saveSettingsPath + ": " + error + "; " +
                                         job_.outputPath + " was not written either");
    } else if (!job_.saveSettingsPath.empty()) {
        services_.err << "pihost: the filter recorded no settings; " << job_.saveSettingsPath << " was not written\n";
    }
    if (Interrupted())
        return Fail(kCancelled, "cancelled while writing; " + job_.outputPath + " was not written");
    if (!image.Commit(error))
        return Fail(kWriteError, "cannot write " + job_.outputPath + ": " + error);
    if (settings && !settings->Commit(error))
        return Fail(kWriteError, "cannot write " + job_.saveSettingsPath + ": " + error + " (" + job_.outputPath +
                                     " was written)");
    return kSuccess;
}

ExitStatus Job::Run()
{
    LoadedModule loaded;
    std::string error;
    if (!LoadModule(job_.modulePath, loaded, error))
        return Fail(kInputError, "cannot load " + job_.modulePath + ": " + error);
    Descriptor descriptor;
    bool playsBack = false;
    ExitStatus status = ReadSettings(loaded, descriptor, playsBack);
    if (status == kSuccess)
        status = CheckOutputs();
    auto document = std::make_shared<Document>();
    if (status == kSuccess)
        status = ReadImage(*document);
    if (status != kSuccess)
        return status;
    FilterCaseHandling handling;
    if (!AcceptsDocument(loaded.properties, *document, handling, error))
        return Fail(kInputError, error);
    // A layer's data is prepared as the module asks; a flat image goes as it is.
    if (document->hasTransparency &&
        (!IsInputHandlingOffered(handling.input) || (handling.output != 1 && handling.output != 9)))
        return Fail(kInputError, "the module asks for a layer prepared in a way pihost does not offer (filter case "
                                     "handling " + std::to_string(handling.input) + ", " +
                                     std::to_string(handling.output) + ")");
    if (Interrupted())
        return Fail(kCancelled, "cancelled; " + job_.outputPath + " was not written");

    RunOptions options;
    options.wantsParameters = job_.wantsDialog;
    options.layout = job_.layout;
    options.filterCase = FilterCaseOf(*document);
    if (options.filterCase > 2)
        options.outLayerPlanes = int16_t(document->ColourPlanes());
    options.inputHandling = handling.input;
    options.outputHandling = handling.output;
    options.offersDescriptors = true;
    if (playsBack)
        options.descriptor = &descriptor;
    options.playInfo = job_.wantsDialog ? plugInDialogDisplay : plugInDialogDontDisplay;
    options.foreground = job_.foreground;
    options.background = job_.background;
    // The filter opens what the suites answer in the system's code page.
    if (!job_.presetsFolder.empty() && !FilterTextFromUtf8(job_.presetsFolder, true, options.presetsFolder, error))
        services_.err << "pihost: the presets folder is not offered to the filter: " << error << "\n";
    options.pickColour = services_.pickColour;
    options.abort = services_.interrupted;
    // Only a run that may show the filter's dialog needs the host's window.
    std::unique_ptr<HostWindow> window;
    if (job_.wantsDialog) {
        window = std::make_unique<HostWindow>();
        options.parentWindow = window->Handle();
    }
    if (services_.progress != nullptr)
        options.progress = [this](int32_t done, int32_t total) { services_.progress->Show(done, total); };

    const RunResult run = RunFilter(loaded.module.Entry(), *document, options);
    if (services_.progress != nullptr)
        services_.progress->End();
    if (run.hasRecorded)
        services_.out << DescribeSettings(loaded.terminology, run.recorded);

    // The filter may answer 0 after an abort (its work simply stopped): the host knows.
    if (run.result == userCanceledErr || run.abortAnswered || Interrupted())
        status = Fail(kCancelled, "cancelled; " + job_.outputPath + " was not written");
    else if (run.result != noErr)
        status = Fail(kPluginError, "the filter answered " + std::to_string(run.result) + " (" +
                                        ResultName(run.result) + "); " + job_.outputPath + " was not written");
    else
        status = WriteOutputs(std::move(document), run);
    services_.out << "result: " << run.result << std::endl;
    return status;
}

} // namespace

ExitStatus RunFileJob(const FileJob& job, JobServices& services)
{
    return Job(job, services).Run();
}

} // namespace pihost
