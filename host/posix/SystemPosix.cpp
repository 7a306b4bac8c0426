/*
 * Implements the host's system services on POSIX: arguments, terminal detection, an interrupt flag
 * raised by SIGINT and SIGTERM, a file wrapper over raw descriptors, and path queries through
 * stat. The interrupt flag is shared. The signal handler and RequestInterrupt set it, and Read and
 * Write check it before retrying a call that EINTR cut short. SystemFile holds one descriptor at a
 * time. SyncAndClose gives the descriptor up before syncing, so a later Close or the destructor
 * does nothing. Texts pass to the filter unchanged.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/System.h"

namespace pihost {
namespace {

std::atomic<bool> gInterrupted{false};
// The handler stores into the flag asynchronously, so the atomic must not hide a lock that the
// interrupted thread might hold.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) { gInterrupted.store(true); }

// Reads errno, so it must run before any other call that could change errno.
std::string Reason() { return std::strerror(errno); }

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

bool IsStandardErrorTerminal() { return isatty(STDERR_FILENO) == 1; }

void InstallInterruptHandler()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call that waits on something outside (a pipe, a terminal, a pipe's
    // reader) returns EINTR, so that no wait outlasts Ctrl-C or a termination request.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool IsInterruptRequested() { return gInterrupted.load(); }
void RequestInterrupt() { gInterrupted.store(true); }

SystemFile::~SystemFile() { Close(); }

void SystemFile::Close()
{
    if (handle_ != kNone)
        close(int(handle_));
    handle_ = kNone;
}

bool SystemFile::OpenForReading(const std::string& path, std::string& error)
{
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason();
        return false;
    }
    struct stat info {};
    // Opening a folder for reading succeeds, so the type is checked afterwards. If fstat itself
    // fails, the descriptor is kept.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        error = "it is a folder";
        return false;
    }
    handle_ = fd;
    return true;
}

bool SystemFile::CreateNew(const std::string& path, std::string& error)
{
    // O_EXCL makes the call fail when the path already exists, so no existing file is overwritten;
    // the process umask narrows 0666.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Reason();
        return false;
    }
    handle_ = fd;
    return true;
}

bool SystemFile::OpenForWriting(const std::string& path, std::string& error)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason();
        return false;
    }
    handle_ = fd;
    return true;
}

bool SystemFile::Read(uint8_t* data, size_t size, size_t& read, std::string& error)
{
    for (;;) {
        // A single read: read may come back smaller than size, and zero means the end of the file.
        const ssize_t n = ::read(int(handle_), data, size);
        if (n >= 0) {
            read = size_t(n);
            return true;
        }
        // Retries only an interruption with no interrupt request behind it. Once a request is
        // pending, EINTR is reported as the error.
        if (errno != EINTR || IsInterruptRequested()) {
            error = Reason();
            return false;
        }
    }
}

bool SystemFile::Write(const uint8_t* data, size_t size, std::string& error)
{
    // Loops because write may take only part of the data. Example: 100 bytes with 60 accepted go
    // round again with the last 40.
    while (size > 0) {
        const ssize_t n = ::write(int(handle_), data, size);
        if (n < 0 && errno == EINTR && !IsInterruptRequested())
            continue;
        if (n <= 0) {
            error = n < 0 ? Reason() : "nothing could be written";
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool SystemFile::SyncAndClose(std::string& error)
{
    const int fd = int(handle_);
    // Cleared before fsync and close, so the descriptor is never closed twice, whatever they
    // report.
    handle_ = kNone;
    // Some file systems report a failed write only here, so both results count.
    const bool synced = fsync(fd) == 0 || errno == EINVAL; // EINVAL: a device that cannot sync
    if (!synced)
        error = Reason();
    const bool closed = close(fd) == 0;
    // The first failure's reason wins: a close error replaces the message only when the sync
    // succeeded.
    if (synced && !closed)
        error = Reason();
    return synced && closed;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& error)
{
    struct stat target {};
    // Gives the new file the permission bits of the file it replaces. With no target, the new file
    // keeps its own mode.
    if (stat(to.c_str(), &target) == 0)
        chmod(from.c_str(), target.st_mode & 07777);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = Reason();
        return false;
    }
    return true;
}

// The result is ignored, so a missing file is not an error.
void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True for anything that exists but is neither a regular file nor a folder, such as a device or a
// pipe. A path that cannot be examined is not special.
bool IsSpecialFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    // Device and inode together identify a file, so two hard links match. If either path cannot be
    // examined, the answer is false.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

// The filter takes UTF-8 as it is. Nothing can fail here, so error is not touched.
bool FilterTextFromUtf8(const std::string& text, bool, std::string& filterText, std::string&)
{
    filterText = text;
    return true;
}

std::string Utf8FromFilterText(const std::string& filterText) { return filterText; }

} // namespace pihost
