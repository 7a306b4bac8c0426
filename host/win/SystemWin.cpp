/*
 * Implements the host's system services on Windows: arguments read from the wide command line,
 * console detection, an interrupt flag raised by Ctrl-C and Ctrl-Break, a file wrapper over
 * handles, path queries, and conversion of texts to the code page the filter reads. The console
 * handler's thread sets the interrupt flag and IsInterruptRequested reads it. SystemFile keeps one
 * handle in an intptr_t, with kNone when closed. SyncAndClose gives the handle up before flushing,
 * so a later Close does nothing. Text crosses into and out of UTF-16 through WideFromUtf8 and
 * Utf8FromWide.
 */
#include <windows.h>

#include <shellapi.h>

#include <atomic>

#include "WinText.h"
#include "host/System.h"

namespace pihost {
namespace {

std::atomic<bool> gInterrupted{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    // Other events, such as closing the console, pass on to the next handler in the process's
    // list.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    gInterrupted.store(true);
    // TRUE claims the event, so the process is not ended by it and only the flag records the
    // request.
    return TRUE;
}

std::string LastError() { return SystemErrorText(GetLastError()); }

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

// argv is ignored: the wide command line keeps characters that a narrow argv in the code page
// could lose.
std::vector<std::string> CommandLineArguments(int, char**)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool IsStandardErrorTerminal()
{
    DWORD mode = 0;
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // GetConsoleMode succeeds only on a console handle, so standard error redirected to a file or
    // a pipe counts as no terminal.
    return GetConsoleMode(error, &mode) != 0;
}

// Adds the handler to the process's list, where it stays.
void InstallInterruptHandler() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }
bool IsInterruptRequested() { return gInterrupted.load(); }
void RequestInterrupt() { gInterrupted.store(true); }

SystemFile::~SystemFile() { Close(); }

void SystemFile::Close()
{
    if (handle_ != kNone)
        CloseHandle(AsHandle(handle_));
    handle_ = kNone;
}

bool SystemFile::OpenForReading(const std::string& path, std::string& error)
{
    // Sharing read, write and delete lets other processes keep using or even remove the file while
    // it is read. The sequential-scan flag asks the system to read ahead.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

bool SystemFile::CreateNew(const std::string& path, std::string& error)
{
    // Share mode 0 keeps every other open out until the handle is closed. CREATE_NEW fails when
    // the path exists.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

bool SystemFile::OpenForWriting(const std::string& path, std::string& error)
{
    // OPEN_EXISTING writes into a file that is already there without truncating it.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

bool SystemFile::Read(uint8_t* data, size_t size, size_t& read, std::string& error)
{
    DWORD got = 0;
    // ReadFile's count is a DWORD, so a request is capped at 2^30 bytes and a larger size comes
    // back as a short read.
    const DWORD want = size > (1u << 30) ? DWORD(1u << 30) : DWORD(size);
    if (!ReadFile(AsHandle(handle_), data, want, &got, nullptr)) {
        error = LastError();
        return false;
    }
    read = got;
    return true;
}

bool SystemFile::Write(const uint8_t* data, size_t size, std::string& error)
{
    while (size > 0) {
        // The same cap inside a loop: 3 × 2^30 bytes go out as three writes of 2^30.
        const DWORD part = size > (1u << 30) ? DWORD(1u << 30) : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), data, part, &written, nullptr)) {
            error = LastError();
            return false;
        }
        // A successful write of nothing would otherwise repeat forever, so it counts as a failure.
        if (written == 0) {
            error = "nothing could be written";
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SystemFile::SyncAndClose(std::string& error)
{
    const HANDLE file = AsHandle(handle_);
    // Cleared before the flush, so the handle is never closed twice, whatever happens.
    handle_ = kNone;
    const bool flushed = FlushFileBuffers(file) != 0;
    if (!flushed)
        error = LastError();
    const bool closed = CloseHandle(file) != 0;
    // The flush's error keeps priority over the close's.
    if (flushed && !closed)
        error = LastError();
    return flushed && closed;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& error)
{
    // Replaces an existing target in one call. Write-through returns only once the move has been
    // flushed to disk.
    if (!MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastError();
        return false;
    }
    return true;
}

// The result is ignored, so a missing file is not an error.
void RemoveFile(const std::string& path) { DeleteFileW(WideFromUtf8(path).c_str()); }

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsSpecialFile(const std::string& path)
{
    // Access 0 opens for queries only, and backup semantics lets a folder be opened too. Anything
    // not on disk, such as a pipe, a console or a device, is special. A path that cannot be opened
    // is not.
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type != FILE_TYPE_DISK;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    // Opens with query access only and closes the handle before the identities are compared.
    const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    // The volume serial number and the 64-bit file index identify one file, so hard links and
    // differently spelt paths to it match.
    return identify(a, first) && identify(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

bool FilterTextFromUtf8(const std::string& text, bool isPath, std::string& filterText, std::string& error)
{
    // On a system whose code page is UTF-8 the filter reads UTF-8 already.
    if (GetACP() == CP_UTF8) {
        filterText = text;
        return true;
    }
    // The exact characters or nothing: a best-fit '?' would make another path.
    const auto narrow = [](const std::wstring& wide, std::string& out) {
        if (wide.empty()) {
            out.clear();
            return true;
        }
        BOOL lossy = FALSE;
        // This measuring call also sets lossy when any character has no exact form.
        // WC_NO_BEST_FIT_CHARS keeps look-alike substitutes from passing as exact.
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                             nullptr, 0, nullptr, &lossy);
        if (size <= 0 || lossy)
            return false;
        // The second call fills a buffer of exactly the measured size.
        out.assign(size_t(size), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), out.data(), size,
                            nullptr, nullptr);
        return true;
    };
    const std::wstring wide = WideFromUtf8(text);
    if (narrow(wide, filterText))
        return true;
    // A path that still cannot be represented is tried once more by its short name, which may
    // avoid the unrepresentable characters.
    if (isPath) {
        const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
        std::wstring shortPath(length, L'\0');
        // The first call gives the size with the terminating zero, and the second the length
        // without it. Example: a 20-character short path measures 21 and returns 20.
        if (length > 0 && GetShortPathNameW(wide.c_str(), shortPath.data(), length) == length - 1) {
            shortPath.resize(length - 1);
            if (narrow(shortPath, filterText))
                return true;
        }
    }
    // Names the code page by number. For a path, it adds that no short name helped either.
    error = "\"" + text + "\" holds characters that the system's code page (" + std::to_string(GetACP()) +
            ") cannot represent" + (isPath ? ", and the file has no short name that avoids them" : "") +
            "; the filter reads texts in that code page";
    return false;
}

std::string Utf8FromFilterText(const std::string& filterText)
{
    // Empty text and a UTF-8 system need no conversion.
    if (filterText.empty() || GetACP() == CP_UTF8)
        return filterText;
    // Measures first, then converts into a buffer of that length. A measure of zero gives empty
    // text.
    const int length = MultiByteToWideChar(CP_ACP, 0, filterText.data(), int(filterText.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, filterText.data(), int(filterText.size()), wide.data(), length);
    return Utf8FromWide(wide.c_str(), int(wide.size()));
}

} // namespace pihost
