#include <windows.h>

#include <string>

#include "host/PresetsFolder.h"

namespace pihost {
namespace {

// A wide path in the system's code page; its short form when the code page cannot hold the
// long one, and empty when neither fits.
std::string CodePagePath(const std::wstring& path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::wstring form = path;
        if (attempt == 1) {
            form.assign(MAX_PATH, L'\0');
            const DWORD length = GetShortPathNameW(path.c_str(), &form[0], MAX_PATH);
            if (length == 0 || length >= MAX_PATH)
                return std::string();
            form.resize(length);
        }
        BOOL usedDefault = FALSE;
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, form.c_str(), -1, nullptr, 0, nullptr,
                                             &usedDefault);
        if (size <= 0 || usedDefault)
            continue;
        std::string narrow(size_t(size), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, form.c_str(), -1, &narrow[0], size, nullptr, nullptr);
        narrow.resize(size_t(size) - 1);
        return narrow;
    }
    return std::string();
}

} // namespace

std::string DefaultPresetsFolder()
{
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &program[0], DWORD(program.size()));
    if (length == 0 || length >= program.size())
        return std::string();
    program.resize(length);
    program.erase(program.find_last_of(L"\\/") + 1);
    return CodePagePath(program + L"Presets");
}

std::string AbsoluteFolder(const std::string& folder)
{
    if (folder.empty())
        return folder;
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full, length) : folder;
}

} // namespace pihost
