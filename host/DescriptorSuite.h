// The host's scripting descriptors: ordered lists of (key, type, value) items kept in host
// handles, with the read and write procedures the plug-in interface defines. Readers hand
// the items out in stored order; every reader and writer is tracked so that a run can show
// the ones a filter left open.
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "HandleSuite.h"
#include "hostapi/PluginInterface.h"

namespace pihost {

struct Descriptor;

struct DescriptorItem {
    uint32_t key = 0;
    uint32_t type = 0;          // typeInteger, typeBoolean, typeChar, typeObject, ...
    int32_t integer = 0;        // long; also the count of putCount
    bool boolean = false;       // bool
    double number = 0;          // doub, UntF
    uint32_t code = 0;          // UntF unit, enum type, class of 'type' and Objc
    uint32_t enumValue = 0;     // enum
    std::string bytes;          // TEXT and alis contents, obj  reference bytes
    std::shared_ptr<Descriptor> object; // Objc

    static DescriptorItem Integer(uint32_t key, int32_t value);
    static DescriptorItem Flag(uint32_t key, bool value);
    static DescriptorItem Text(uint32_t key, std::string value);
    static DescriptorItem Object(uint32_t key, uint32_t objectClass, Descriptor value);
};

struct Descriptor {
    std::vector<DescriptorItem> items;

    const DescriptorItem* Find(uint32_t key) const;
    // Replaces the item with the same key, or appends.
    void Set(DescriptorItem item);
};

bool operator==(const Descriptor& a, const Descriptor& b);
bool operator==(const DescriptorItem& a, const DescriptorItem& b);

// How deep objects may nest in a descriptor pihost keeps: far beyond what a filter records,
// and shallow enough that reading one can never exhaust the stack.
constexpr int kMaxObjectDepth = 16;

// The bytes a descriptor handle holds, and back; false for bytes that are not a descriptor
// (or that nest objects deeper than kMaxObjectDepth).
std::vector<char> SerializeDescriptor(const Descriptor& descriptor);
bool ParseDescriptor(const std::vector<char>& bytes, Descriptor& descriptor);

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
