// A loaded filter module: a DLL on Windows, a shared object on Linux.
#pragma once

#include <string>

#include "hostapi/PluginInterface.h"

namespace pihost {

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the module and finds the named entry point; false with a reason otherwise.
    bool Load(const std::string& path, const std::string& entryName, std::string& error);
    PluginMainProc Entry() const { return entry_; }
    void* NativeHandle() const { return library_; }

private:
    void* library_ = nullptr;
    PluginMainProc entry_ = nullptr;
};

} // namespace pihost
