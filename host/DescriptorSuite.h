// The host's descriptor suite: descriptors (Descriptor.h) kept in host handles, with the
// read and write procedures the plug-in interface defines. Readers hand the items out in
// stored order; every reader and writer is tracked so that a run can show the ones a
// filter left open.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Descriptor.h"
#include "HandleSuite.h"
#include "hostapi/PluginInterface.h"

namespace pihost {

// Error a get procedure answers when the current item has another type.
constexpr OSErr errWrongDescriptorType = -1703;
// What a pinned get answers when it had to bring the value within the bounds.
constexpr OSErr coercedParamErr = 2;

class DescriptorSuite {
public:
    explicit DescriptorSuite(HandleSuite& handles);
    ~DescriptorSuite();
    DescriptorSuite(const DescriptorSuite&) = delete;
    DescriptorSuite& operator=(const DescriptorSuite&) = delete;

    ReadDescriptorProcs* ReadProcs() { return &readProcs_; }
    WriteDescriptorProcs* WriteProcs() { return &writeProcs_; }

    // A host handle holding the descriptor, owned by the handle suite.
    Handle NewHandle(const Descriptor& descriptor);
    // The descriptor in a handle of the handle suite; false when it holds none.
    bool Read(Handle handle, Descriptor& descriptor) const;

    // True for a handle made by closing a writer (and not disposed since, unless reused).
    bool IsWritten(Handle handle) const { return written_.count(handle) != 0; }
    size_t OpenReaders() const { return readers_.size(); }
    size_t OpenWriters() const { return writers_.size(); }

    struct Reader;
    struct Writer;
    PIReadDescriptor OpenReader(Handle handle, DescriptorKeyID* keys);
    OSErr CloseReader(PIReadDescriptor token);
    Reader* FindReader(PIReadDescriptor token);
    PIWriteDescriptor OpenWriter();
    OSErr CloseWriter(PIWriteDescriptor token, Handle* result);
    Writer* FindWriter(PIWriteDescriptor token);
    HandleSuite& Handles() { return handles_; }

private:
    HandleSuite& handles_;
    ReadDescriptorProcs readProcs_{};
    WriteDescriptorProcs writeProcs_{};
    std::map<const void*, std::unique_ptr<Reader>> readers_;
    std::map<const void*, std::unique_ptr<Writer>> writers_;
    std::set<Handle> written_;
};

} // namespace pihost
