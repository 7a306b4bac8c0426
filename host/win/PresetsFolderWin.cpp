/*
 * Places the presets folder beside the running program and makes a folder absolute with
 * GetFullPathNameW. Texts are converted between UTF-8 and UTF-16 on the way in and out.
 */
#include <windows.h>

#include <string>

#include "host/PresetsFolder.h"
#include "WinText.h"

namespace pihost {

std::string DefaultPresetsFolder()
{
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &program[0], DWORD(program.size()));
    // A length equal to the buffer size means the name was cut short, so no folder is given.
    if (length == 0 || length >= program.size())
        return std::string();
    program.resize(length);
    program.erase(program.find_last_of(L"\\/") + 1);
    return Utf8FromWide((program + L"Presets").c_str());
}

std::string AbsoluteFolder(const std::string& folder)
{
    if (folder.empty())
        return folder;
    const std::wstring wide = WideFromUtf8(folder);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    // The first call reports the size including the terminating zero, and the second returns the
    // length without it. If the two do not match, the input is returned unchanged.
    if (size == 0 || GetFullPathNameW(wide.c_str(), size, &full[0], nullptr) != size - 1)
        return folder;
    full.resize(size - 1);
    return Utf8FromWide(full.c_str());
}

} // namespace pihost
