// The shared object's stand-in for the system's load notification: the module keeps the
// base address it was loaded at as its handle.
#include <dlfcn.h>

#include "framework/PluginEntry.h"

namespace {

__attribute__((constructor)) void OnModuleLoad()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OnModuleLoad), &info) != 0)
        SetModuleHandle(info.dli_fbase);
}

} // namespace
