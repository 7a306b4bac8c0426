/*
 * Loads a plug-in module with dlopen, finds its entry point with dlsym, and reads resources
 * through a function the module exports. Load opens and then looks up the entry, stopping at the
 * first failure with the reason in error. ReadResource needs an opened library and copies the
 * bytes the module returns. The destructor closes the library if one was opened.
 */
#include <dlfcn.h>

#include <cstddef>

#include "host/PluginModule.h"

namespace pihost {

PluginModule::~PluginModule()
{
    if (library_ != nullptr)
        dlclose(library_);
}

bool PluginModule::Load(const std::string& path, const std::string& entryName, std::string& error)
{
    return Open(path, error) && FindEntry(entryName, error);
}

bool PluginModule::Open(const std::string& path, std::string& error)
{
    // A bare file name would make dlopen search the library path instead of the folder.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol during the load, so a missing one fails here rather than
    // partway through a filter; RTLD_LOCAL keeps the module's symbols out of later lookups.
    library_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        // dlerror names the file first; the caller names it already.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load the module";
        // Example: with where "./a.so" the prefix "./a.so: " is where.size() + 2 characters long,
        // and only that prefix is removed.
        if (error.compare(0, where.size() + 2, where + ": ") == 0)
            error.erase(0, where.size() + 2);
        return false;
    }
    return true;
}

bool PluginModule::FindEntry(const std::string& entryName, std::string& error)
{
    entry_ = reinterpret_cast<PluginMainProc>(dlsym(library_, entryName.c_str()));
    if (entry_ == nullptr) {
        error = "the module exports no " + entryName;
        return false;
    }
    return true;
}

bool PluginModule::ReadResource(const char* type, int id, std::vector<uint8_t>& bytes) const
{
    using ResourceProc = const unsigned char* (*)(const char*, int, std::size_t*);
    if (library_ == nullptr)
        return false;
    // A module without this exported function has no resources; the function returns the bytes and
    // reports their count through its third argument.
    const auto find = reinterpret_cast<ResourceProc>(dlsym(library_, "KorvaneResource"));
    std::size_t size = 0;
    const unsigned char* data = find != nullptr ? find(type, id, &size) : nullptr;
    if (data == nullptr)
        return false;
    bytes.assign(data, data + size);
    return true;
}

} // namespace pihost
