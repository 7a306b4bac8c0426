// The host's handle procedures. Every handle handed out is tracked, so a run can check
// that the plug-in released what it should and the host can free what it owns.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "hostapi/PluginInterface.h"

namespace pihost {

class HandleSuite {
public:
    HandleSuite();
    ~HandleSuite();
    HandleSuite(const HandleSuite&) = delete;
    HandleSuite& operator=(const HandleSuite&) = delete;

    HandleProcs* Procs() { return &procs_; }
    // The same procedures as a host that forgets sizes plays them: getSize answers 0 for
    // every handle, setSize answers "no error" and changes nothing.
    HandleProcs* ForgetfulProcs() { return &forgetfulProcs_; }

    Handle New(int32_t size);
    void Dispose(Handle handle);
    int32_t Size(Handle handle) const;
    OSErr SetSize(Handle handle, int32_t size);
    bool Owns(Handle handle) const;
    size_t LiveCount() const { return blocks_.size(); }

    // Copy of a handle's bytes, or an empty vector for an unknown handle.
    std::vector<char> Bytes(Handle handle) const;
    Handle FromBytes(const std::vector<char>& bytes);

private:
    struct Block {
        char* data; // first field, so a Handle dereferences to the data
        int32_t size;
        std::vector<char> storage;
    };
    HandleProcs procs_{};
    HandleProcs forgetfulProcs_{};
    std::map<Handle, std::unique_ptr<Block>> blocks_;
};

} // namespace pihost
