#include "SafeOutput.h"

#include <atomic>
#include <utility>

namespace pihost {
namespace {

// Blocks small enough that an interruption is noticed within a moment on a slow disk.
constexpr size_t kBlockBytes = size_t(1) << 20;

// A name no file system refuses: every one takes 32 bytes, and any longer name of the
// temporary file would be refused where the output's own name only just fits.
constexpr size_t kShortNameBytes = 32;

// A hidden name beside the target, unique within the process and between processes. It
// carries the target's name when that keeps it short, and is short without it otherwise.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = target.substr(nameStart);
    const std::string tag = std::to_string(ProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    std::string temporary = "." + name + "." + tag;
    if (temporary.size() > kShortNameBytes)
        temporary = ".pihost-" + tag;
    return target.substr(0, nameStart) + temporary;
}

} // namespace

SafeOutput::SafeOutput(std::string target) : target_(std::move(target)) {}

SafeOutput::~SafeOutput() { Discard(); }

bool SafeOutput::Create(std::string& error)
{
    if (IsSpecialFile(target_)) {
        isDevice_ = file_.OpenForWriting(target_, error);
        return isDevice_;
    }
    // A name left by a process that was killed is skipped, never reused.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(target_);
        if (file_.CreateNew(name, error)) {
            temporary_ = name;
            return true;
        }
        SystemFile probe;
        std::string ignored;
        if (!probe.OpenForReading(name, ignored))
            return false; // not a name clash: the folder refuses new files
    }
    return false;
}

IoStatus SafeOutput::Write(const uint8_t* data, size_t size, const InterruptCheck& interrupted, std::string& error)
{
    if (!file_.IsOpen() && !isFinished_ && !Create(error))
        return IoStatus::Failed;
    while (size > 0) {
        if (interrupted && interrupted())
            return IoStatus::Interrupted;
        const size_t block = size < kBlockBytes ? size : kBlockBytes;
        if (!file_.Write(data, block, error))
            return IoStatus::Failed;
        data += block;
        size -= block;
    }
    return IoStatus::Done;
}

bool SafeOutput::Finish(std::string& error)
{
    if (!file_.IsOpen() && !Create(error)) // an empty output is still a file
        return false;
    isFinished_ = file_.SyncAndClose(error);
    return isFinished_;
}

bool SafeOutput::Commit(std::string& error)
{
    if (!isFinished_) {
        error = "the file was not finished";
        return false;
    }
    if (isDevice_)
        return true;
    if (!RenameOver(temporary_, target_, error))
        return false;
    temporary_.clear();
    return true;
}

void SafeOutput::Discard()
{
    file_.Close(); // Windows removes no open file
    if (temporary_.empty())
        return;
    RemoveFile(temporary_);
    temporary_.clear();
}

bool CanCreateBeside(const std::string& target, std::string& error)
{
    if (IsFolder(target)) {
        error = "it is a folder";
        return false;
    }
    if (IsSpecialFile(target))
        return true; // written directly; whether it takes the bytes shows when they come
    SafeOutput probe(target);
    return probe.Write(nullptr, 0, {}, error) == IoStatus::Done;
}

} // namespace pihost
