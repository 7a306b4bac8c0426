// A loaded filter module: a DLL on Windows, a shared object on Linux.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    // The two halves of Load, for a host that reads the entry's name from the module.
    bool Open(const std::string& path, std::string& error);
    bool FindEntry(const std::string& entryName, std::string& error);
    // The bytes of the module's resource of this type ("PIPL", "AETE") and id; false when
    // the module has none. Windows reads the resource section; a Linux module answers
    // through its KorvaneResource export.
    bool ReadResource(const char* type, int id, std::vector<uint8_t>& bytes) const;
    PluginMainProc Entry() const { return entry_; }
    void* NativeHandle() const { return library_; }

private:
    void* library_ = nullptr;
    PluginMainProc entry_ = nullptr;
};

} // namespace pihost
