/*
 * Runs a batch of pages, each in its own child process of this same executable. RunBatch builds a
 * Batch, whose Run first plans the pages: inputs come from files, folders or @lists, every output
 * goes into one folder, and each page gets a log file. Planning refuses to start when outputs
 * collide or overwrite inputs. Run then keeps up to the job count of children running, reports
 * each child's captured messages and status as it ends, and advances the progress bar by the
 * number of ended pages. An interrupt stops new starts and interrupts the running children, and a
 * summary gives each page's outcome.
 */
#include "Batch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "ImageFile.h"
#include "ProgressBar.h"
#include "System.h"
#include "TextFile.h"

namespace pihost {
namespace {

namespace fs = std::filesystem;

// 64 << 10 is 65536 bytes, the most of one page's log that is passed on.
constexpr size_t kMaxPageMessageBytes = size_t(64) << 10;

// Paths stay UTF-8 strings and become filesystem paths only through these two helpers, so
// non-ASCII names keep their characters.
fs::path PathOf(const std::string& utf8) { return fs::u8path(utf8); }
std::string Utf8Of(const fs::path& path) { return path.u8string(); }

// `name` in `folder`, joined with the separator the folder is written with, so that a
// printed path uses one kind; only Windows has two.
std::string Joined(const std::string& folder, const std::string& name)
{
    // On Windows, Joined("C:\\out", "a.png") gives "C:\\out\\a.png" while "C:/out" gives
    // "C:/out/a.png"; elsewhere a slash is always used.
    constexpr bool hasTwo = fs::path::preferred_separator == '\\';
    if (folder.empty())
        return name;
    const char last = folder.back();
    if (last == '/' || (hasTwo && last == '\\'))
        return folder + name;
    const bool usesBackslash = hasTwo && folder.find('/') == std::string::npos;
    return folder + (usesBackslash ? "\\" : "/") + name;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& pages, std::string& error)
{
    std::error_code code;
    std::vector<std::string> found;
    // An error while opening or advancing the listing ends the loop and is reported below.
    for (fs::directory_iterator entry(PathOf(folder), code), end; !code && entry != end; entry.increment(code)) {
        const fs::path name = entry->path().filename();
        // Hidden files include the temporary files of outputs being written.
        if (Utf8Of(name).rfind('.', 0) == 0 || !IsImageFileName(Utf8Of(name)) || !entry->is_regular_file(code))
            continue;
        // A failing is_regular_file check sets code, which also ends the listing with an error.
        found.push_back(Joined(folder, Utf8Of(name)));
    }
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    if (found.empty()) {
        error = folder + " holds no PNG, BMP or TIFF files";
        return false;
    }
    // Sorted so that a folder's pages run in name order; they are appended after the pages of
    // earlier inputs.
    std::sort(found.begin(), found.end());
    pages.insert(pages.end(), found.begin(), found.end());
    return true;
}

bool ReadList(const std::string& listPath, std::vector<std::string>& pages, std::string& error)
{
    std::string text;
    if (!ReadTextFile(listPath, kMaxListFileBytes, text, error)) {
        error = "cannot read " + listPath + ": " + error;
        return false;
    }
    std::istringstream lines(text);
    const size_t before = pages.size();
    // Lines keep their surrounding blanks as page names; only the carriage return of a CRLF line
    // ending is removed.
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line of blanks is as empty as it looks.
        if (line.find_first_not_of(" \t") != std::string::npos)
            pages.push_back(line);
    }
    // A list that adds no pages is an error, even when other inputs gave some.
    if (pages.size() == before) {
        error = listPath + " lists no pages";
        return false;
    }
    return true;
}

// A page on its way: the child that runs it and the file that collects its messages.
struct Page {
    std::string input;
    std::string output;
    std::string logPath;
    std::unique_ptr<ChildProcess> child;
    // hasStarted without hasEnded marks a running child; a page whose child could not start has
    // both flags set.
    bool hasStarted = false;
    bool hasEnded = false;
    // Start sets -1 with a reason when the child cannot be launched; Report prints the reason for
    // -1 and the exit status otherwise.
    int status = 0;
    std::string reason; // how a child that did not exit ended
};

// Holds the job and the services by reference, so both must outlive Run. PlanPages fills pages_
// once and it is not resized afterwards, which keeps the Page references taken in Run valid.
class Batch {
public:
    Batch(const BatchJob& job, BatchServices& services) : job_(job), services_(services) {}
    ExitStatus Run();

private:
    ExitStatus Fail(ExitStatus status, const std::string& message)
    {
        services_.err << "pihost: " << message << "\n";
        return status;
    }
    // Without an interrupt callback the batch cannot be interrupted.
    bool Interrupted() const { return services_.interrupted && services_.interrupted(); }
    ExitStatus PlanPages();
    void Start(Page& page);
    void Report(Page& page);
    void ShowProgress()
    {
        if (services_.progress != nullptr)
            services_.progress->ShowCount(int32_t(ended_), int32_t(pages_.size()));
    }

    const BatchJob& job_;
    BatchServices& services_;
    std::vector<Page> pages_;
    std::string program_;
    // Counts pages reported, including those that failed to start; it ends the main loop and feeds
    // the progress bar.
    size_t ended_ = 0;
};

// Every page's output is known before the first starts: two pages may not write one file,
// and no output may replace an input.
ExitStatus Batch::PlanPages()
{
    std::vector<std::string> inputs;
    std::string error;
    if (!ListBatchPages(job_.inputs, inputs, error))
        return Fail(kInputError, error);
    std::error_code code;
    // create_directories succeeds for an existing folder, and IsFolder then catches a file of that
    // name.
    fs::create_directories(PathOf(job_.outputFolder), code);
    if (code || !IsFolder(job_.outputFolder))
        return Fail(kWriteError, "cannot make the output folder " + job_.outputFolder +
                                     (code ? ": " + code.message() : std::string(": a file has that name")));
    // A folder that takes no files would fail every page, after all the work.
    if (!inputs.empty()) {
        // Only the first page's output is probed, since every output lies in the same folder.
        const std::string probe = BatchOutputPath(job_.outputFolder, inputs.front());
        if (!CanCreateBeside(probe, error))
            return Fail(kWriteError, "cannot write into the output folder " + job_.outputFolder + ": " + error +
                                         "; nothing was run");
    }
    std::map<std::string, std::string> inputOf;
    for (const std::string& input : inputs) {
        const std::string output = BatchOutputPath(job_.outputFolder, input);
        // Outputs are keyed by path text, so a/p.png and b/p.png both map to out/p.png and stop
        // the batch before anything runs.
        const auto [earlier, isNew] = inputOf.emplace(output, input);
        if (!isNew)
            return Fail(kUsageError, earlier->second + " and " + input + " would both be written to " + output +
                                         "; nothing was run");
        if (IsSameFile(output, input))
            return Fail(kUsageError, "the output " + output + " is the input page " + input +
                                         "; give another output folder (nothing was run)");
        Page page;
        page.input = input;
        page.output = output;
        // Log names join this process's id and the page index, for example pihost-4242-0.log, so
        // concurrent batches use different files.
        page.logPath = Utf8Of(PathOf(TemporaryFolder()) / PathOf("pihost-" + std::to_string(ProcessId()) + "-" +
                                                                   std::to_string(pages_.size()) + ".log"));
        pages_.push_back(std::move(page));
    }
    return kSuccess;
}

void Batch::Start(Page& page)
{
    // Each child runs this executable in run mode on one page with the first module, the caller's
    // run options and --quiet.
    std::vector<std::string> arguments{program_, "run", job_.firstModule, page.input, page.output};
    arguments.insert(arguments.end(), job_.runOptions.begin(), job_.runOptions.end());
    arguments.push_back("--quiet");
    // Set before the attempt, so a page whose child fails to start counts as started and ended,
    // and Run does not count it as running.
    page.hasStarted = true;
    page.child = std::make_unique<ChildProcess>();
    RemoveFile(page.logPath); // one left by an earlier process of the same id
    std::string error;
    if (!page.child->Start(arguments, page.logPath, error)) {
        page.hasEnded = true;
        page.status = -1;
        page.reason = "could not start pihost: " + error;
        // A failed start is reported at once and counts toward ended_ like any finished page.
        Report(page);
    }
}

// Passes on what the page's run said (its reason, when it failed) and counts it.
void Batch::Report(Page& page)
{
    std::string error;
    std::string said;
    // A page says a few lines; a runaway one is cut to what a terminal can show.
    std::error_code code;
    // A missing log means nothing was said; an unreadable or oversized log is replaced by one
    // line.
    if (fs::exists(PathOf(page.logPath), code) && !ReadTextFile(page.logPath, kMaxPageMessageBytes, said, error))
        said = "pihost: the messages of " + page.input + " are not shown: " + error + "\n";
    RemoveFile(page.logPath);
    const bool hasFailed = page.status != kSuccess;
    if (!said.empty() || hasFailed) {
        // The progress bar is ended before the messages are written so that they do not mix;
        // ShowProgress draws it again after the count.
        if (services_.progress != nullptr)
            services_.progress->End();
        services_.err << said;
        // A cancelled page is not called failed.
        if (hasFailed && page.status != kCancelled)
            services_.err << "pihost: " << page.input << " failed"
                          << (page.status == -1 ? ": " + page.reason : " (exit status " + std::to_string(page.status) + ")")
                          << "\n";
    }
    ++ended_;
    ShowProgress();
}

ExitStatus Batch::Run()
{
    ExitStatus status = PlanPages();
    if (status != kSuccess)
        return status;
    program_ = ExecutablePath();
    // A job count of 0 or less means one per hardware thread, and at least one when
    // hardware_concurrency answers 0.
    const size_t jobs = size_t(job_.jobs > 0 ? job_.jobs : std::max(1u, std::thread::hardware_concurrency()));
    ShowProgress();
    size_t next = 0, running = 0;
    bool isCancelled = false;
    while (ended_ < pages_.size()) {
        // Once cancelled, the batch does not ask about interrupts again.
        if (!isCancelled && Interrupted()) {
            // Pages not started stay so; running ones cancel and leave nothing behind.
            isCancelled = true;
            for (Page& page : pages_)
                if (page.hasStarted && !page.hasEnded)
                    page.child->Interrupt();
        }
        // Fills the free slots; a page that ends on start frees its slot at once, so the next page
        // is tried in the same pass.
        while (!isCancelled && running < jobs && next < pages_.size()) {
            Page& page = pages_[next++];
            Start(page);
            if (!page.hasEnded)
                ++running;
        }
        // After a cancel the loop waits only until the running children end, even though ended_ is
        // still below the page count.
        if (isCancelled && running == 0)
            break;
        bool hasNews = false;
        for (Page& page : pages_)
            if (page.hasStarted && !page.hasEnded && page.child->HasEnded(page.status, page.reason)) {
                page.hasEnded = true;
                --running;
                hasNews = true;
                Report(page);
            }
        // Sleeps 20 ms only in a pass where nothing ended, so a burst of finished pages is
        // reported without delay.
        if (!hasNews)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (services_.progress != nullptr)
        services_.progress->End();

    size_t written = 0;
    for (const Page& page : pages_) {
        // A page counts as written only when its child ended with kSuccess; outcome lines follow
        // planning order.
        const bool isWritten = page.hasEnded && page.status == kSuccess;
        written += isWritten ? 1 : 0;
        services_.out << (isWritten ? "written: " + page.output
                          : !page.hasEnded ? "not run: " + page.input
                          : page.status == kCancelled ? "cancelled: " + page.input
                                                       : "failed: " + page.input)
                      << "\n";
    }
    services_.out << "pages: " << written << " of " << pages_.size() << " written" << std::endl;
    // A cancel takes precedence over page failures in the exit status.
    if (isCancelled)
        return Fail(kCancelled, "cancelled; " + std::to_string(written) + " of " + std::to_string(pages_.size()) +
                                    " pages were written, each in full, the others not at all");
    if (written < pages_.size())
        return Fail(kPageFailed, std::to_string(pages_.size() - written) + " of " + std::to_string(pages_.size()) +
                                     " pages failed; the others were written");
    return kSuccess;
}

} // namespace

bool ListBatchPages(const std::vector<std::string>& inputs, std::vector<std::string>& pages, std::string& error)
{
    for (const std::string& input : inputs) {
        // A lone "@" is not a list and falls through to the folder or page cases.
        const bool isList = input.size() > 1 && input[0] == '@';
        // Inputs that are neither lists nor folders are taken as pages unchecked; the comma
        // expression adds the page and yields false, so the loop goes on.
        if (isList ? !ReadList(input.substr(1), pages, error)
                   : IsFolder(input) ? !ListFolder(input, pages, error) : (pages.push_back(input), false))
            return false;
    }
    // This covers an empty input list; the helpers already fail on an empty folder or list.
    if (pages.empty()) {
        error = "no input pages";
        return false;
    }
    return true;
}

std::string BatchOutputPath(const std::string& outputFolder, const std::string& input)
{
    // Only the input's file name is kept, so dir/a.png with the folder out becomes out/a.png.
    return Joined(outputFolder, Utf8Of(PathOf(input).filename()));
}

ExitStatus RunBatch(const BatchJob& job, BatchServices& services)
{
    // The Batch lives only for this call, so its references to the job and the services end with
    // it.
    return Batch(job, services).Run();
}

} // namespace pihost
