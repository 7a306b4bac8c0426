// The host's scripting descriptors as pihost keeps them: ordered lists of (key, type,
// value) items, and the bytes a descriptor handle holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

} // namespace pihost
