#include <windows.h>

#include "host/PluginModule.h"

namespace pihost {

PluginModule::~PluginModule()
{
    if (library_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(library_));
}

bool PluginModule::Load(const std::string& path, const std::string& entryName, std::string& error)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? size_t(length) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        error = "cannot load the module (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    library_ = module;
    entry_ = reinterpret_cast<PluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(module, entryName.c_str())));
    if (entry_ == nullptr) {
        error = "the module exports no " + entryName;
        return false;
    }
    return true;
}

} // namespace pihost
