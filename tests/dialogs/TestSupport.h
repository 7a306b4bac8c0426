// What the dialog tests need of the Wine prefix around them: where the modules and the work
// files are, the roaming folder of the preferences files, and a stand-in browser that
// records the web addresses the modules open.
#pragma once

#include <string>
#include <vector>

namespace dialogs {

// UTF-8 text as the wide text a dialog shows.
std::wstring WideFromUtf8(const std::string& text);

// The build folders are compiled in as Unix paths; Wine maps them to drive Z:, where the
// test program runs, so Windows file calls take them as they stand.
std::string DistModule(const std::string& fileName); // a deliverable of the Windows build
std::string TestModule(const std::string& fileName); // a module built only for these tests
// A folder of its own for `name`, emptied first.
std::string WorkFolder(const std::string& name);

// The user's roaming application-data folder of the prefix (C:\users\<user>\AppData\Roaming)
// and the preferences files of the filters beside and in it. Every test of the prefix
// shares them.
std::wstring RoamingFolder();
std::wstring TorvinPrefsPath(); // the folder's text and the name, with no separator
std::wstring SarvelPrefsPath();
std::wstring CloseGapsPrefsPath();
// Removes every filter's preferences file, so that a test starts from the defaults.
void RemovePreferences();
// The bytes of a file; empty when there is none.
std::string FileBytes(const std::wstring& path);
// Creates or replaces a file holding `bytes`; throws DriverError when it cannot.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Wine hands a web address to the programs named in HKCU\Software\Wine\WineBrowser
// "Browsers". While the recorder lives, that is a script that appends each address as a
// line to a log file.
class AddressRecorder {
public:
    explicit AddressRecorder(const std::string& logPath);
    ~AddressRecorder();
    AddressRecorder(const AddressRecorder&) = delete;
    AddressRecorder& operator=(const AddressRecorder&) = delete;

    std::vector<std::string> Addresses() const;
    // Waits until at least `count` addresses are recorded (the browser starts on its own
    // time) and returns all of them; throws DriverError after kWaitLimit.
    std::vector<std::string> WaitForAddresses(size_t count) const;

private:
    std::string logPath_;
};

} // namespace dialogs
