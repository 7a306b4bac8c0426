/*
 * Loads a plug-in module with LoadLibraryExW, finds its entry point with GetProcAddress, and reads
 * resources from the module's resource section. Load stops at the first failure with the system's
 * message in error. The destructor frees a loaded library.
 */
#include <windows.h>

#include "WinText.h"
#include "host/PluginModule.h"

namespace pihost {

PluginModule::~PluginModule()
{
    if (library_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(library_));
}

bool PluginModule::Load(const std::string& path, const std::string& entryName, std::string& error)
{
    return Open(path, error) && FindEntry(entryName, error);
}

bool PluginModule::Open(const std::string& path, std::string& error)
{
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the module's own folder the first place searched for the
    // libraries it depends on.
    HMODULE module = LoadLibraryExW(WideFromUtf8(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    library_ = module;
    return true;
}

bool PluginModule::FindEntry(const std::string& entryName, std::string& error)
{
    entry_ = reinterpret_cast<PluginMainProc>(reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(library_), entryName.c_str())));
    if (entry_ == nullptr) {
        error = "the module exports no " + entryName;
        return false;
    }
    return true;
}

bool PluginModule::ReadResource(const char* type, int id, std::vector<uint8_t>& bytes) const
{
    const HMODULE module = static_cast<HMODULE>(library_);
    if (module == nullptr)
        return false;
    // The id is passed as an integer resource name, not as a string.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const auto* data = static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (data == nullptr)
        return false;
    // The resource memory belongs to the loaded module, so the bytes are copied out into the
    // caller's vector.
    bytes.assign(data, data + size);
    return true;
}

} // namespace pihost
