// The few services of the operating system the stand-in host needs, behind one seam:
// posix/SystemPosix.cpp and win/SystemWin.cpp. Every path and text here is UTF-8; the
// Windows side converts to the system's wide form, so any path works there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pihost {

// The command line as UTF-8 texts, program name first. Windows reads the wide command
// line (the narrow `argv` has lost what the code page cannot hold); elsewhere `argv`.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether standard error goes to a terminal (a progress bar may redraw its line).
bool IsStandardErrorTerminal();

// Ctrl-C (and, on POSIX, a termination request) sets the interruption flag instead of
// ending the process, so that the host can cancel the filter and remove what it wrote.
void InstallInterruptHandler();
bool IsInterruptRequested();
// For tests: as if the user had pressed Ctrl-C.
void RequestInterrupt();

// An open file, read or written in blocks. Closing is checked: a write that the system
// had buffered can fail there (a full disk over the network, for example).
class SystemFile {
public:
    SystemFile() = default;
    ~SystemFile(); // closes without reporting
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    bool OpenForReading(const std::string& path, std::string& error);
    // Creates a new file; fails when one exists under that name.
    bool CreateNew(const std::string& path, std::string& error);
    // Opens an existing file (a device, a pipe) for writing.
    bool OpenForWriting(const std::string& path, std::string& error);
    // Reads up to `size` bytes; `read` 0 at the end of the file.
    bool Read(uint8_t* data, size_t size, size_t& read, std::string& error);
    // Writes all `size` bytes or reports why not.
    bool Write(const uint8_t* data, size_t size, std::string& error);
    // Writes what the system still holds to the disk, then closes.
    bool SyncAndClose(std::string& error);
    // Closes without a report, for a file that is given up.
    void Close();
    bool IsOpen() const { return handle_ != kNone; }

private:
    static constexpr intptr_t kNone = -1;
    intptr_t handle_ = kNone;
};

// Renames `from` over `to` in one step (the old `to`, if any, is replaced). An existing
// `to` lends its access rights to the file that replaces it.
bool RenameOver(const std::string& from, const std::string& to, std::string& error);
void RemoveFile(const std::string& path);
bool IsFolder(const std::string& path);
// True for an existing path that is neither a plain file nor a folder (a device such as
// /dev/full, a pipe): it cannot be replaced by renaming, only written to.
bool IsSpecialFile(const std::string& path);
// True when both paths name one existing file (also through links or other spellings).
bool IsSameFile(const std::string& a, const std::string& b);
// The process id, for names of temporary files.
unsigned long ProcessId();

// Texts handed to a filter in a descriptor are narrow in the system's code page, which is
// how the filters open paths. UTF-8 on POSIX; the ANSI code page on Windows, where a path
// the code page cannot hold is handed over in its short (8.3) form if it has one.
bool FilterTextFromUtf8(const std::string& text, bool isPath, std::string& filterText, std::string& error);
std::string Utf8FromFilterText(const std::string& filterText);

} // namespace pihost
