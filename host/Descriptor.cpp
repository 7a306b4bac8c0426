/*
 * Builds descriptor items, finds and replaces them by key, compares them, and turns a descriptor
 * into the bytes a descriptor handle holds and back again. Writing and reading follow the same
 * layout: the 'PiDs' mark, the item count, then for each item its key, its type and a payload
 * chosen by the type. A nested object is written as a whole descriptor of its own, mark included,
 * inside a length-prefixed block.
 */
#include "Descriptor.h"

#include <cstring>

#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

namespace pihost {

// Each factory sets only the fields its type uses, and the rest keep their defaults, which
// operator== compares too.
DescriptorItem DescriptorItem::Integer(uint32_t key, int32_t value)
{
    DescriptorItem item;
    item.key = key;
    item.type = typeInteger;
    item.integer = value;
    return item;
}

DescriptorItem DescriptorItem::Flag(uint32_t key, bool value)
{
    DescriptorItem item;
    item.key = key;
    item.type = typeBoolean;
    item.boolean = value;
    return item;
}

DescriptorItem DescriptorItem::Text(uint32_t key, std::string value)
{
    DescriptorItem item;
    item.key = key;
    item.type = typeChar;
    item.bytes = std::move(value);
    return item;
}

DescriptorItem DescriptorItem::Object(uint32_t key, uint32_t objectClass, Descriptor value)
{
    DescriptorItem item;
    item.key = key;
    item.type = typeObject;
    item.code = objectClass;
    item.object = std::make_shared<Descriptor>(std::move(value));
    return item;
}

// A linear scan that returns the first item with the key. A descriptor parsed from bytes can hold
// the same key twice, and then the later item is never found.
const DescriptorItem* Descriptor::Find(uint32_t key) const
{
    for (const DescriptorItem& item : items)
        if (item.key == key)
            return &item;
    return nullptr;
}

// An item whose key already exists is replaced where it stands, so the serialised order stays the
// same; a new key is appended.
void Descriptor::Set(DescriptorItem item)
{
    for (DescriptorItem& existing : items)
        if (existing.key == item.key) {
            existing = std::move(item);
            return;
        }
    items.push_back(std::move(item));
}

bool operator==(const DescriptorItem& a, const DescriptorItem& b)
{
    // Every field is compared, including those the item's type does not use.
    if (a.key != b.key || a.type != b.type || a.integer != b.integer || a.boolean != b.boolean ||
        a.number != b.number || a.code != b.code || a.enumValue != b.enumValue || a.bytes != b.bytes)
        return false;
    // Two items without an object are equal, one with and one without are not, and two with
    // objects compare those objects in depth.
    if (!a.object || !b.object)
        return !a.object && !b.object;
    return *a.object == *b.object;
}

bool operator==(const Descriptor& a, const Descriptor& b) { return a.items == b.items; }

// The serialised form, what a descriptor handle holds:
// 'PiDs', item count, then per item: key, type and a payload that depends on the type.

namespace {

constexpr uint32_t kMagic = hostapi::FourCC("PiDs");

class Out {
public:
    void U32(uint32_t v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void Bytes(const std::string& s)
    {
        U32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // Copies the value's bytes as they lie in memory, so the layout follows the machine's byte
    // order and double format.
    void Raw(const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    }
    std::vector<char> bytes;
};

class In {
public:
    explicit In(const std::vector<char>& b) : bytes(b) {}
    bool U32(uint32_t& v) { return Raw(&v, 4); }
    bool F64(double& v) { return Raw(&v, 8); }
    bool Bytes(std::string& s)
    {
        uint32_t n = 0;
        // at never passes the size, so size - at cannot wrap, and a length longer than what is
        // left fails without reading anything.
        if (!U32(n) || n > bytes.size() - at)
            return false;
        s.assign(bytes.data() + at, n);
        at += n;
        return true;
    }
    bool Raw(void* p, size_t n)
    {
        if (n > bytes.size() - at)
            return false;
        std::memcpy(p, bytes.data() + at, n);
        at += n;
        return true;
    }
    bool AtEnd() const { return at == bytes.size(); }

private:
    const std::vector<char>& bytes;
    size_t at = 0;
};

void Write(Out& out, const Descriptor& d);

void WriteItem(Out& out, const DescriptorItem& item)
{
    out.U32(item.key);
    out.U32(item.type);
    switch (item.type) {
    case typeInteger: out.U32(uint32_t(item.integer)); break;
    case typeBoolean: out.U32(item.boolean ? 1 : 0); break;
    case typeFloat: out.F64(item.number); break;
    case typeUnitFloat: out.U32(item.code); out.F64(item.number); break;
    case typeEnumerated: out.U32(item.code); out.U32(item.enumValue); break;
    case typeClass: out.U32(item.code); break;
    case typeObject: {
        out.U32(item.code);
        Out nested;
        // An object item without an object is written as an empty descriptor, so it reads back
        // with an empty object rather than none.
        Write(nested, item.object ? *item.object : Descriptor{});
        out.Bytes(std::string(nested.bytes.begin(), nested.bytes.end()));
        break;
    }
    // Text and every type not listed above are written as a 32-bit length followed by the bytes,
    // which is what Read's default branch expects.
    default: out.Bytes(item.bytes); break; // text, alias, reference
    }
}

void Write(Out& out, const Descriptor& d)
{
    out.U32(kMagic);
    out.U32(uint32_t(d.items.size()));
    for (const DescriptorItem& item : d.items)
        WriteItem(out, item);
}

bool Read(In& in, Descriptor& d, int depth)
{
    uint32_t magic = 0, count = 0;
    // The depth is checked first, so nesting deeper than kMaxObjectDepth fails before any of its
    // bytes are read.
    if (depth > kMaxObjectDepth || !in.U32(magic) || magic != kMagic || !in.U32(count))
        return false;
    d.items.clear();
    // Items are appended one by one, so a count larger than the data fails when the bytes run out
    // instead of reserving room ahead.
    for (uint32_t i = 0; i < count; ++i) {
        DescriptorItem item;
        uint32_t value = 0;
        if (!in.U32(item.key) || !in.U32(item.type))
            return false;
        bool ok = true;
        switch (item.type) {
        case typeInteger: ok = in.U32(value); item.integer = int32_t(value); break;
        case typeBoolean: ok = in.U32(value); item.boolean = value != 0; break;
        case typeFloat: ok = in.F64(item.number); break;
        case typeUnitFloat: ok = in.U32(item.code) && in.F64(item.number); break;
        case typeEnumerated: ok = in.U32(item.code) && in.U32(item.enumValue); break;
        case typeClass: ok = in.U32(item.code); break;
        case typeObject: {
            std::string nested;
            ok = in.U32(item.code) && in.Bytes(nested);
            if (ok) {
                const std::vector<char> nestedBytes(nested.begin(), nested.end());
                In nestedIn(nestedBytes);
                item.object = std::make_shared<Descriptor>();
                // The nested block must be used up exactly: bytes left after its items fail the
                // whole read.
                ok = Read(nestedIn, *item.object, depth + 1) && nestedIn.AtEnd();
            }
            break;
        }
        default: ok = in.Bytes(item.bytes); break;
        }
        if (!ok)
            return false;
        d.items.push_back(std::move(item));
    }
    return true;
}

} // namespace

std::vector<char> SerializeDescriptor(const Descriptor& descriptor)
{
    Out out;
    Write(out, descriptor);
    return out.bytes;
}

bool ParseDescriptor(const std::vector<char>& bytes, Descriptor& descriptor)
{
    In in(bytes);
    Descriptor parsed;
    // Reading goes into a local descriptor, so the caller's descriptor is unchanged on any
    // failure, and trailing bytes also fail. For example, one integer item holding -1 takes 20
    // bytes (mark, count 1, key, type and 0xFFFFFFFF), and it reads back as -1.
    if (!Read(in, parsed, 0) || !in.AtEnd())
        return false;
    descriptor = std::move(parsed);
    return true;
}

} // namespace pihost
