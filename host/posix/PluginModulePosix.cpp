#include <dlfcn.h>

#include "host/PluginModule.h"

namespace pihost {

PluginModule::~PluginModule()
{
    if (library_ != nullptr)
        dlclose(library_);
}

bool PluginModule::Load(const std::string& path, const std::string& entryName, std::string& error)
{
    // A bare file name would make dlopen search the library path instead of the folder.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    library_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load the module";
        return false;
    }
    entry_ = reinterpret_cast<PluginMainProc>(dlsym(library_, entryName.c_str()));
    if (entry_ == nullptr) {
        error = "the module exports no " + entryName;
        return false;
    }
    return true;
}

} // namespace pihost
