#include "FileJob.h"

#include <memory>
#include <ostream>
#include <set>
#include <utility>

#include "HostWindow.h"
#include "ImageFile.h"
#include "LoadedModule.h"
#include "PrintedText.h"
#include "ProgressBar.h"
#include "SettingsGuide.h"
#include "SettingsText.h"
#include "System.h"
#include "TextFile.h"
#include "hostapi/FourCC.h"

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

// A step of the chain as the run holds it: its module, the settings it plays back and what
// it recorded.
struct Step {
    explicit Step(const FilterStep& filterStep) : step(filterStep) {}
    const FilterStep& step;
    LoadedModule loaded;
    Descriptor descriptor;
    std::set<uint32_t> keysSet; // given with --set; the others come from the settings file
    bool playsBack = false;
    RunResult run;
};

class Job {
public:
    Job(const FileJob& job, JobServices& services) : job_(job), services_(services) {}
    ExitStatus Run();
    // `checksSettings`: every step's played-back settings are tried first (a batch, where
    // every page would fail alike); otherwise only numbers the module might keep otherwise.
    ExitStatus LoadSteps(bool checksSettings);

private:
    ExitStatus Fail(ExitStatus status, const std::string& message)
    {
        services_.err << "pihost: " << message << "\n";
        return status;
    }
    bool Interrupted() const { return services_.interrupted && services_.interrupted(); }
    bool IsChain() const { return job_.steps.size() > 1; }
    // How messages name a step: "the filter" alone, its place and menu name in a chain.
    std::string Name(const Step& step, size_t index) const
    {
        return IsChain() ? "step " + std::to_string(index + 1) + " (" + step.loaded.properties.menuName + ")"
                         : std::string("the filter");
    }
    ExitStatus LoadStep(const FilterStep& filterStep, bool checksSettings);
    void WarnOfStrangeKeys(const Step& step);
    ExitStatus CheckSettingsOf(const Step& step, size_t index, bool checksSettings);
    std::string Blame(const Step& step, const SettingProblem& problem) const;
    ExitStatus CheckOutputs();
    ExitStatus ReadImage(Document& document);
    void ConvertPresetsFolder();
    ExitStatus RunStep(Step& step, size_t index, Document& document);
    ExitStatus WriteOutputs(std::shared_ptr<const Document> document);

    const FileJob& job_;
    JobServices& services_;
    std::vector<std::unique_ptr<Step>> steps_;
    std::string presetsFolder_; // as every step's filter receives it
};

// An output may not replace an input (nothing of it would be left to compare or to run
// again), and no two outputs may be one file. A saved recording may replace the settings
// played back: that is how a recording is brought up to date.
ExitStatus Job::CheckOutputs()
{
    struct File {
        std::string path;
        std::string what;
    };
    std::vector<File> modules, settings;
    for (const std::unique_ptr<Step>& step : steps_) {
        modules.push_back({step->step.modulePath, "module"});
        if (!step->step.settingsPath.empty())
            settings.push_back({step->step.settingsPath, "--settings file"});
    }
    const File image{job_.inputPath, "input image"};
    struct Output {
        File file;
        std::vector<File> inputs;
    };
    std::vector<Output> outputs{{{job_.outputPath, "output"}, {image}}};
    outputs[0].inputs.insert(outputs[0].inputs.end(), modules.begin(), modules.end());
    outputs[0].inputs.insert(outputs[0].inputs.end(), settings.begin(), settings.end());
    for (const std::unique_ptr<Step>& step : steps_)
        if (!step->step.saveSettingsPath.empty()) {
            outputs.push_back({{step->step.saveSettingsPath, "--save-settings file"}, {image}});
            outputs.back().inputs.insert(outputs.back().inputs.end(), modules.begin(), modules.end());
        }
    for (size_t i = 0; i < outputs.size(); ++i) {
        const File& output = outputs[i].file;
        for (const File& input : outputs[i].inputs)
            if (IsSameFile(output.path, input.path))
                return Fail(kUsageError, "the " + output.what + " " + output.path + " is the " + input.what +
                                             "; give another file name (nothing was changed)");
        for (size_t j = 0; j < i; ++j)
            if (output.path == outputs[j].file.path || IsSameFile(output.path, outputs[j].file.path))
                return Fail(kUsageError, "the " + outputs[j].file.what + " and the " + output.what + " are one file, " +
                                             output.path);
        std::string error;
        if (!CanCreateBeside(output.path, error))
            return Fail(kWriteError, "cannot write " + output.path + ": " + error);
    }
    return kSuccess;
}

// Loads a step's module and reads what it plays back: a saved recording, then the --set
// values over it.
ExitStatus Job::LoadStep(const FilterStep& filterStep, bool checksSettings)
{
    steps_.push_back(std::make_unique<Step>(filterStep));
    Step& step = *steps_.back();
    std::string error;
    if (!LoadModule(filterStep.modulePath, step.loaded, error))
        return Fail(kInputError, "cannot load " + filterStep.modulePath + ": " + error);
    step.playsBack = !filterStep.settingsPath.empty() || !filterStep.settings.empty();
    const HostProfile* profile = FindHostProfile(job_.hostProfile);
    if (profile == nullptr)
        return Fail(kUsageError, "there is no host profile " + job_.hostProfile);
    if (step.playsBack && profile->behaviour.descriptors != DescriptorOffer::Full)
        return Fail(kUsageError, "the host of profile " + job_.hostProfile +
                                     " plays no settings back: --set and --settings need a profile with descriptors "
                                     "(the dialog opens on the filter's remembered settings instead)");
    if (!filterStep.settingsPath.empty()) {
        std::string text;
        if (!ReadTextFile(filterStep.settingsPath, kMaxSettingsFileBytes, text, error))
            return Fail(kInputError, "cannot read " + filterStep.settingsPath + ": " + error);
        if (!ParseSettingsFile(text, step.descriptor, error))
            return Fail(kInputError, filterStep.settingsPath + ": " + error);
        WarnOfStrangeKeys(step);
    }
    if (!filterStep.settings.empty() && !step.loaded.hasTerminology)
        return Fail(kUsageError, filterStep.modulePath + " declares no scripting terminology, so --set has no names");
    for (const std::string& setting : filterStep.settings) {
        if (!ApplySetting(step.loaded.terminology, setting, step.descriptor, error))
            return Fail(kUsageError, error);
        if (const TerminologyParameter* parameter = step.loaded.terminology.Find(setting.substr(0, setting.find('='))))
            step.keysSet.insert(parameter->key);
    }
    return CheckSettingsOf(step, steps_.size() - 1, checksSettings);
}

// A settings file may hold keys the module does not declare, or values of another type:
// the filter is handed them as they are, but a file of another module, or edited by hand,
// should not pass unnoticed.
void Job::WarnOfStrangeKeys(const Step& step)
{
    if (!step.loaded.hasTerminology)
        return;
    const std::string& path = step.step.settingsPath;
    const std::string module = step.loaded.properties.menuName;
    std::vector<std::string> unknown;
    for (const DescriptorItem& item : step.descriptor.items) {
        const TerminologyParameter* parameter = step.loaded.terminology.FindKey(item.key);
        if (parameter == nullptr) {
            unknown.push_back(CodeText(item.key));
            continue;
        }
        const uint32_t wanted = parameter->type;
        const bool fits = item.type == wanted ||
                          (wanted == hostapi::FourCC("Clr ") && item.type == typeObject) ||
                          (wanted == hostapi::FourCC("Pth ") && (item.type == typeChar || item.type == typeAlias));
        if (!fits)
            services_.err << "pihost: warning: " << path << ": " << CodeText(item.key) << " (" << parameter->name
                          << ") holds a value of type " << CodeText(item.type) << ", but " << module
                          << " takes " << CodeText(wanted) << " there\n";
    }
    if (!unknown.empty() && unknown.size() == step.descriptor.items.size()) {
        services_.err << "pihost: warning: " << path << ": none of its keys is a setting of " << module
                      << " (is it another module's settings file?): ";
        for (size_t i = 0; i < unknown.size(); ++i)
            services_.err << (i == 0 ? "" : ", ") << unknown[i];
        services_.err << "\n";
        return;
    }
    for (const std::string& key : unknown)
        services_.err << "pihost: warning: " << path << ": " << key << " is not a setting of " << module
                      << "; the filter is handed it all the same\n";
}

// "tolerance=101 (from FILE) is outside 0 to 100, ..."
std::string Job::Blame(const Step& step, const SettingProblem& problem) const
{
    std::string text = problem.parameter->name + "=" + std::to_string(problem.value);
    if (step.keysSet.count(problem.parameter->key) == 0 && !step.step.settingsPath.empty())
        text += " (from " + step.step.settingsPath + ")";
    return text + " " + problem.reason;
}

// A whole number outside 0 to 65535 is the kind a module may keep in fewer bits, and so
// run with another value than the one given; pihost asks before the page is read. A batch
// asks about every setting, since every page would fail alike. With the dialog the user
// settles the values, so nothing is asked.
ExitStatus Job::CheckSettingsOf(const Step& step, size_t index, bool checksSettings)
{
    if (!step.playsBack || step.step.wantsDialog)
        return kSuccess;
    bool isAsked = checksSettings;
    for (const DescriptorItem& item : step.descriptor.items)
        isAsked = isAsked || (item.type == typeInteger && (item.integer < 0 || item.integer > 65535));
    SettingProblem problem;
    if (!isAsked || CheckSettings(step.loaded, step.descriptor, problem))
        return kSuccess;
    const std::string where = IsChain() ? Name(step, index) + ": " : std::string();
    if (problem.parameter == nullptr)
        return Fail(kPluginError, where + "the filter refuses the settings played back (it answers " +
                                      std::to_string(filterBadParameters) + ", filterBadParameters); nothing was run");
    // A number the module would change is pihost's refusal; one it refuses is the filter's.
    return Fail(problem.isRefused ? kPluginError : kUsageError, where + Blame(step, problem) + "; nothing was run");
}

ExitStatus Job::ReadImage(Document& document)
{
    std::string error;
    switch (ReadDocument(job_.inputPath, job_.mode, services_.interrupted, document, error)) {
    case IoStatus::Done: break;
    case IoStatus::Interrupted:
        return Fail(kCancelled, "cancelled while reading " + job_.inputPath + "; " + job_.outputPath + " was not written");
    case IoStatus::Failed:
        // A wait that Ctrl-C broke off (a pipe that never delivers) fails; it is a cancel.
        if (Interrupted())
            return Fail(kCancelled, "cancelled while reading " + job_.inputPath + "; " + job_.outputPath +
                                        " was not written");
        return Fail(kInputError, "cannot read " + job_.inputPath + ": " + error);
    }
    if (!document.hasTransparency || job_.transparency == Transparency::Layer)
        return kSuccess;
    if (HasTransparentPixels(document)) {
        MatColours(document, 255);
        if (!services_.isQuiet)
            services_.err << "pihost: " << job_.inputPath
                          << " has transparent pixels; they are composited over white"
                             " (--transparency layer hands the filter a layer instead)\n";
    }
    DropTransparency(document);
    return kSuccess;
}

// Runs one filter on the document, prints what it recorded and its result.
// The filters open what the presets suites answer in the system's code page. A folder that
// cannot be named there is not offered; the run goes on without it.
void Job::ConvertPresetsFolder()
{
    std::string error;
    if (!job_.presetsFolder.empty() && !FilterTextFromUtf8(job_.presetsFolder, true, presetsFolder_, error))
        services_.err << "pihost: the presets folder is not offered to the filter: " << error << "\n";
}

ExitStatus Job::RunStep(Step& step, size_t index, Document& document)
{
    std::string error;
    FilterCaseHandling handling;
    if (!AcceptsDocument(step.loaded.properties, document, handling, error))
        return Fail(kInputError, IsChain() ? Name(step, index) + ": " + error : error);
    // A layer's data is prepared as the module asks; a flat image goes as it is.
    if (document.hasTransparency &&
        (!IsInputHandlingOffered(handling.input) || (handling.output != 1 && handling.output != 9)))
        return Fail(kInputError, "the module asks for a layer prepared in a way pihost does not offer (filter case "
                                     "handling " + std::to_string(handling.input) + ", " +
                                     std::to_string(handling.output) + ")");
    if (Interrupted())
        return Fail(kCancelled, "cancelled; " + job_.outputPath + " was not written");

    RunOptions options;
    const HostBehaviour& host = FindHostProfile(job_.hostProfile)->behaviour;
    // A host that calls the parameters step shows the dialog there.
    const bool showsDialog = step.step.wantsDialog || host.callsParametersEveryRun;
    options.wantsParameters = showsDialog;
    options.layout = job_.layout;
    options.filterCase = FilterCaseOf(document);
    if (options.filterCase > 2)
        options.outLayerPlanes = int16_t(document.ColourPlanes());
    options.inputHandling = handling.input;
    options.outputHandling = handling.output;
    options.offersDescriptors = true;
    if (step.playsBack)
        options.descriptor = &step.descriptor;
    options.playInfo = showsDialog ? plugInDialogDisplay : plugInDialogDontDisplay;
    options.foreground = job_.foreground;
    options.background = job_.background;
    options.presetsFolder = presetsFolder_;
    options.pickColour = services_.pickColour;
    options.abort = services_.interrupted;
    options.host = host;
    // Only a run that may show the filter's dialog needs the host's window.
    std::unique_ptr<HostWindow> window;
    if (showsDialog) {
        window = std::make_unique<HostWindow>();
        if (window->IsMissingDisplay())
            return Fail(kNoDisplay, "no display is available to show " +
                                        (IsChain() ? Name(step, index) + "'s" : std::string("the filter's")) +
                                        " dialog; " + job_.outputPath + " was not written");
        options.parentWindow = window->Handle();
    }
    if (services_.progress != nullptr)
        options.progress = [this](int32_t done, int32_t total) { services_.progress->Show(done, total); };

    step.run = RunFilter(step.loaded.module.Entry(), document, options);
    if (services_.progress != nullptr)
        services_.progress->End();
    if (IsChain())
        services_.out << "step " << index + 1 << ": " << step.loaded.properties.menuName << "\n";
    if (step.run.hasRecorded)
        services_.out << DescribeSettings(step.loaded.terminology, step.run.recorded);

    // The filter may answer 0 after an abort (its work simply stopped): the host knows.
    ExitStatus status = kSuccess;
    if (step.run.result == userCanceledErr || step.run.abortAnswered || Interrupted())
        status = Fail(kCancelled, "cancelled; " + job_.outputPath + " was not written");
    else if (step.run.result != noErr) {
        // The module says only that a setting is wrong; pihost finds which, and its range.
        std::string blamed;
        if (step.run.result == filterBadParameters && step.playsBack)
            if (const SettingProblem problem = FindRefusedSetting(step.loaded, step.descriptor); problem.parameter)
                blamed = ": " + Blame(step, problem);
        status = Fail(kPluginError, Name(step, index) + " answered " + std::to_string(step.run.result) + " (" +
                                        ResultName(step.run.result) + ")" + blamed + "; " + job_.outputPath +
                                        " was not written");
    }
    services_.out << "result: " << step.run.result << std::endl;
    return status;
}

// Every output is written in full before any replaces its target.
ExitStatus Job::WriteOutputs(std::shared_ptr<const Document> document)
{
    SafeOutput image(job_.outputPath);
    std::string error;
    switch (WriteDocument(image, std::move(document), services_.interrupted, error)) {
    case IoStatus::Done: break;
    case IoStatus::Interrupted: return Fail(kCancelled, "cancelled while writing; " + job_.outputPath + " was not written");
    case IoStatus::Failed:
        if (Interrupted())
            return Fail(kCancelled, "cancelled while writing; " + job_.outputPath + " was not written");
        return Fail(kWriteError, "cannot write " + job_.outputPath + ": " + error);
    }
    std::vector<std::pair<std::unique_ptr<SafeOutput>, const std::string*>> settings;
    for (size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = *steps_[i];
        const std::string& path = step.step.saveSettingsPath;
        if (path.empty())
            continue;
        if (!step.run.hasRecorded) {
            services_.err << "pihost: " << (IsChain() ? Name(step, i) : std::string("the filter"))
                          << " recorded no settings; " << path << " was not written\n";
            continue;
        }
        settings.emplace_back(std::make_unique<SafeOutput>(path), &path);
        const std::string text = FormatSettingsFile(step.run.recorded);
        if (settings.back().first->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), {}, error) !=
                IoStatus::Done ||
            !settings.back().first->Finish(error))
            return Fail(kWriteError, "cannot write " + path + ": " + error + "; " + job_.outputPath +
                                         " was not written either");
    }
    if (Interrupted())
        return Fail(kCancelled, "cancelled while writing; " + job_.outputPath + " was not written");
    if (!image.Commit(error))
        return Fail(kWriteError, "cannot write " + job_.outputPath + ": " + error);
    for (auto& [output, path] : settings)
        if (!output->Commit(error))
            return Fail(kWriteError, "cannot write " + *path + ": " + error + " (" + job_.outputPath + " was written)");
    return kSuccess;
}

ExitStatus Job::LoadSteps(bool checksSettings)
{
    for (const FilterStep& step : job_.steps)
        if (const ExitStatus status = LoadStep(step, checksSettings); status != kSuccess)
            return status;
    return kSuccess;
}

ExitStatus Job::Run()
{
    // Everything that can be checked before the page is read is checked for every step,
    // so a mistake in the last step's settings costs no filter run.
    ExitStatus status = LoadSteps(false);
    if (status != kSuccess || (status = CheckOutputs()) != kSuccess)
        return status;
    auto document = std::make_shared<Document>();
    if ((status = ReadImage(*document)) != kSuccess)
        return status;
    ConvertPresetsFolder();
    for (size_t i = 0; i < steps_.size(); ++i)
        if ((status = RunStep(*steps_[i], i, *document)) != kSuccess)
            return status;
    return WriteOutputs(std::move(document));
}

} // namespace

ExitStatus RunFileJob(const FileJob& job, JobServices& services)
{
    return Job(job, services).Run();
}

ExitStatus CheckFileJobSteps(const FileJob& job, JobServices& services)
{
    return Job(job, services).LoadSteps(true);
}

} // namespace pihost
