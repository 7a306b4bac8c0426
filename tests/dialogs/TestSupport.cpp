/*
 * Provides file and path helpers for the dialog tests under Wine: UTF-8 to wide text, paths to
 * built modules and to a per-test work folder, the preferences files in the roaming
 * application-data folder, and whole-file reads and writes. Every preferences path is built from
 * RoamingFolder, and RemovePreferences deletes all three so a test starts without saved settings.
 * AddressRecorder names a shell script as Wine's browser for as long as it lives, and reads the
 * log it is given back line by line.
 */
#include "TestSupport.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <fstream>

#include "DialogDriver.h"

namespace dialogs {
namespace {

// A Windows command line word: quoted, so that a path with blanks stays one argument.
std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

constexpr const wchar_t* kBrowserKey = L"Software\\Wine\\WineBrowser";

} // namespace

std::wstring WideFromUtf8(const std::string& text)
{
    // The first call only measures the wide length; an empty text gives 0 and so an empty result.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), wide.data(), length);
    return wide;
}

std::string DistModule(const std::string& fileName) { return KORVANE_WINDOWS_DIST "/" + fileName; }

std::string TestModule(const std::string& fileName) { return KORVANE_TEST_MODULES "/" + fileName; }

std::string WorkFolder(const std::string& name)
{
    const std::string folder = KORVANE_DIALOG_WORK "/" + name;
    // The base folder is created first because CreateDirectoryW makes one level only; either call
    // fails harmlessly when the folder exists.
    CreateDirectoryW(WideFromUtf8(KORVANE_DIALOG_WORK).c_str(), nullptr);
    CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(WideFromUtf8(folder + "/*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Only files are deleted, so subfolders and their contents survive from earlier runs.
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((WideFromUtf8(folder + "/") + entry.cFileName).c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    return folder;
}

std::wstring RoamingFolder()
{
    PWSTR path = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path) != S_OK)
        throw DriverError("the prefix has no roaming application-data folder");
    std::wstring folder(path);
    // SHGetKnownFolderPath allocates the path with the COM allocator, so it is freed here once
    // copied.
    CoTaskMemFree(path);
    return folder;
}

// No separator is added, so the name continues the folder's last component: a folder ending in
// "Roaming" gives "RoamingTorvin Prefs" in its parent.
std::wstring TorvinPrefsPath() { return RoamingFolder() + L"Torvin Prefs"; }

std::wstring SarvelPrefsPath() { return RoamingFolder() + L"\\Sarvel Prefs"; }
std::wstring CloseGapsPrefsPath() { return RoamingFolder() + L"\\Close Gaps Prefs"; }

void RemovePreferences()
{
    // A file that does not exist makes DeleteFileW fail, which is ignored.
    DeleteFileW(TorvinPrefsPath().c_str());
    DeleteFileW(SarvelPrefsPath().c_str());
    DeleteFileW(CloseGapsPrefsPath().c_str());
}

std::string FileBytes(const std::wstring& path)
{
    std::string bytes;
    // Sharing read and write lets the file be read while a module still holds it open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // A missing file reads as empty, which the tests compare with "" for no file.
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file, so the result holds exactly these bytes.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool isWritten = file != INVALID_HANDLE_VALUE &&
                           WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                           written == bytes.size();
    // The handle is closed before throwing, so a failed write leaves no open file behind.
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!isWritten)
        throw DriverError("cannot write a file for the test");
}

AddressRecorder::AddressRecorder(const std::string& logPath) : logPath_(logPath)
{
    // The old log is removed so that Addresses reports only what reaches this recorder.
    DeleteFileW(WideFromUtf8(logPath_).c_str());
    // Wine starts the browser as a Unix program, with the address as its last argument.
    const std::wstring command =
        WideFromUtf8(Quoted("/bin/sh") + " " + Quoted(KORVANE_DIALOG_SOURCE "/record-address.sh") + " " + Quoted(logPath_));
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw DriverError("cannot open the registry key of Wine's browser");
    // The size counts the terminating null, as REG_SZ values need.
    const LSTATUS set = RegSetValueExW(key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                       DWORD((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (set != ERROR_SUCCESS)
        throw DriverError("cannot name the recorder as Wine's browser");
}

// Deleting the value on destruction leaves Wine's browser setting as it was before the recorder,
// unless the value existed before.
AddressRecorder::~AddressRecorder() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kBrowserKey, L"Browsers"); }

std::vector<std::string> AddressRecorder::Addresses() const
{
    std::vector<std::string> addresses;
    // A log not yet written opens as a failed stream and yields no addresses.
    std::ifstream log(logPath_);
    for (std::string line; std::getline(log, line);)
        addresses.push_back(line);
    return addresses;
}

std::vector<std::string> AddressRecorder::WaitForAddresses(size_t count) const
{
    std::vector<std::string> addresses;
    // Polls the log until it holds at least `count` lines, then returns all of them, possibly more
    // than `count`.
    WaitUntil([&] { return (addresses = Addresses()).size() >= count; }, "the browser to be given the address");
    return addresses;
}

} // namespace dialogs
