// Shell services over the Windows shell. The component-object environment is the host's
// business: these calls neither start nor end it.
#include "framework/ShellServices.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "WideText.h"

namespace {

// The roaming application-data folder's known-folder id.
constexpr GUID kRoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};

} // namespace

std::string RoamingAppDataFolder()
{
    PWSTR wide = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(kRoamingAppData, 0, nullptr, &wide)))
        folder = NarrowFromWide(wide, CP_UTF8);
    // The shell's text is released whether or not the call succeeded.
    CoTaskMemFree(wide);
    return FitShellPathBuffer(folder);
}

std::string AppDataFolder()
{
    char buffer[kShellPathBufferSize] = {};
    if (!SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_APPDATA, TRUE))
        return std::string();
    return std::string(buffer);
}

void OpenWebAddress(const char* address)
{
    ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}

const char* FolderSeparator() { return "\\"; }
