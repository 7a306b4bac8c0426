/*
 * Implements the descriptor suite's read and write procedures as free functions and installs them
 * in the two procedure tables the constructor fills. Each procedure finds the suite through the
 * current host, then finds the reader or writer by its token. That token is the address of a
 * Reader or Writer, which the suite's maps keep until it is closed. A reader parses a descriptor
 * handle into its own copy; GetKey moves to the next item and each get checks that item's type. A
 * writer gathers items by key, and closing it serializes them into a new handle from the handle
 * suite, which is then remembered as written.
 */
#include "DescriptorSuite.h"

#include <cstring>

#include "CurrentHost.h"

namespace pihost {

// A reader's own parsed copy of the descriptor. current points into its items, which stay put
// because nothing changes the vector after OpenReader. current is null before the first GetKey and
// after the last item, so any get then answers errWrongDescriptorType.
struct DescriptorSuite::Reader {
    Descriptor descriptor;
    size_t next = 0;                 // index of the next item to hand out
    const DescriptorItem* current = nullptr;
    // Zero-terminated; GetKey overwrites the entries that match a handed-out key, so the array
    // must stay alive until the reader is closed.
    DescriptorKeyID* keys = nullptr; // the filter's writable key list
    // The error CloseRead answers. A type mismatch or a pinned get that moved its value sets it,
    // and a later error overwrites an earlier one.
    OSErr lastError = noErr;
};

struct DescriptorSuite::Writer {
    Descriptor descriptor;
    OSErr lastError = noErr;
};

namespace {

// The procedures are plain function pointers with no context argument, so they reach the suite
// through gCurrentHost, which must be set while a filter calls them.
DescriptorSuite& Suite() { return *gCurrentHost->descriptors; }
// Null for a token that is not open, including one already closed.
DescriptorSuite::Reader* R(PIReadDescriptor token) { return Suite().FindReader(token); }
DescriptorSuite::Writer* W(PIWriteDescriptor token) { return Suite().FindWriter(token); }

// The reader's current item when it has the wanted type; records the error otherwise.
const DescriptorItem* Current(PIReadDescriptor token, DescriptorTypeID type, OSErr& error)
{
    DescriptorSuite::Reader* reader = R(token);
    if (reader == nullptr) {
        error = paramErr;
        return nullptr;
    }
    // The mismatch is also kept for CloseRead, so a filter that ignores a get's error still sees
    // it when it closes the reader.
    if (reader->current == nullptr || reader->current->type != type) {
        error = errWrongDescriptorType;
        reader->lastError = error;
        return nullptr;
    }
    error = noErr;
    return reader->current;
}

PIReadDescriptor OpenRead(PIDescriptorHandle handle, DescriptorKeyID* keys)
{
    return Suite().OpenReader(handle, keys);
}
OSErr CloseRead(PIReadDescriptor token) { return Suite().CloseReader(token); }

Boolean GetKey(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type, int32_t* flags)
{
    DescriptorSuite::Reader* reader = R(token);
    // Past the last item the current item is cleared, so a get after a false GetKey fails instead
    // of reading the last item again.
    if (reader == nullptr || reader->next >= reader->descriptor.items.size()) {
        if (reader != nullptr)
            reader->current = nullptr;
        return false;
    }
    reader->current = &reader->descriptor.items[reader->next++];
    if (key != nullptr)
        *key = reader->current->key;
    if (type != nullptr)
        *type = reader->current->type;
    // No item carries flags, so every key reports 0.
    if (flags != nullptr)
        *flags = 0;
    // Mark the key as handed out, so the filter can see which keys were missing.
    if (reader->keys != nullptr)
        for (DescriptorKeyID* k = reader->keys; *k != 0; ++k)
            if (*k == reader->current->key) {
                *k = typeNull;
                // Only the first matching entry is marked; a key listed twice keeps its second
                // entry.
                break;
            }
    return true;
}

OSErr GetInteger(PIReadDescriptor token, int32_t* value)
{
    OSErr error;
    // On a type mismatch the output is left untouched and the error returned; a null value pointer
    // still has its type checked.
    if (const DescriptorItem* item = Current(token, typeInteger, error))
        if (value != nullptr)
            *value = item->integer;
    return error;
}

OSErr GetFloat(PIReadDescriptor token, double* value)
{
    OSErr error;
    if (const DescriptorItem* item = Current(token, typeFloat, error))
        if (value != nullptr)
            *value = item->number;
    return error;
}

OSErr GetUnitFloat(PIReadDescriptor token, DescriptorUnitID* unit, double* value)
{
    OSErr error;
    if (const DescriptorItem* item = Current(token, typeUnitFloat, error)) {
        if (unit != nullptr)
            *unit = item->code;
        if (value != nullptr)
            *value = item->number;
    }
    return error;
}

OSErr GetBoolean(PIReadDescriptor token, Boolean* value)
{
    OSErr error;
    if (const DescriptorItem* item = Current(token, typeBoolean, error))
        if (value != nullptr)
            *value = item->boolean ? 1 : 0;
    return error;
}

OSErr GetBytes(PIReadDescriptor token, DescriptorTypeID type, Handle* result)
{
    OSErr error;
    const DescriptorItem* item = Current(token, type, error);
    // With a null result only the type is checked: no handle is made, and the answer is noErr when
    // the type matched.
    if (item == nullptr || result == nullptr)
        return error;
    *result = Suite().Handles().FromBytes(
        std::vector<char>(item->bytes.begin(), item->bytes.end()));
    // The filter receives a new handle holding a copy of the item's bytes, so changing it leaves
    // the item as it is.
    return *result != nullptr ? noErr : memFullErr;
}

OSErr GetText(PIReadDescriptor token, Handle* text) { return GetBytes(token, typeChar, text); }
OSErr GetAlias(PIReadDescriptor token, Handle* alias) { return GetBytes(token, typeAlias, alias); }

OSErr GetEnumerated(PIReadDescriptor token, DescriptorEnumID* value)
{
    OSErr error;
    if (const DescriptorItem* item = Current(token, typeEnumerated, error))
        if (value != nullptr)
            *value = item->enumValue;
    return error;
}

OSErr GetClass(PIReadDescriptor token, DescriptorClassID* value)
{
    OSErr error;
    if (const DescriptorItem* item = Current(token, typeClass, error))
        if (value != nullptr)
            *value = item->code;
    return error;
}

OSErr GetSimpleReference(PIReadDescriptor token, PIDescriptorSimpleReference* reference)
{
    OSErr error;
    const DescriptorItem* item = Current(token, typeObjectReference, error);
    if (item == nullptr || reference == nullptr)
        return error;
    // A reference is stored as the raw bytes of the structure, as PutSimpleReference writes it, so
    // any other length is refused. Unlike a type mismatch, this refusal is not kept for CloseRead.
    if (item->bytes.size() != sizeof(PIDescriptorSimpleReference))
        return errWrongDescriptorType;
    std::memcpy(reference, item->bytes.data(), sizeof(PIDescriptorSimpleReference));
    return noErr;
}

OSErr GetObject(PIReadDescriptor token, DescriptorClassID* objectClass, PIDescriptorHandle* object)
{
    OSErr error;
    const DescriptorItem* item = Current(token, typeObject, error);
    if (item == nullptr)
        return error;
    if (objectClass != nullptr)
        *objectClass = item->code;
    if (object != nullptr) {
        *object = Suite().NewHandle(item->object ? *item->object : Descriptor{});
        if (*object == nullptr)
            return memFullErr;
    }
    return noErr;
}

OSErr GetCount(PIReadDescriptor token, uint32_t* count)
{
    int32_t value = 0;
    const OSErr error = GetInteger(token, &value);
    if (error == noErr && count != nullptr)
        *count = uint32_t(value);
    return error;
}

OSErr GetString(PIReadDescriptor token, Str255* value)
{
    OSErr error;
    const DescriptorItem* item = Current(token, typeChar, error);
    if (item == nullptr || value == nullptr)
        return error;
    // Pascal string: the length byte comes first and holds at most 255, so longer text is cut; 300
    // bytes give length 255 and only the first 255 bytes.
    const size_t length = item->bytes.size() < 255 ? item->bytes.size() : 255;
    (*value)[0] = uint8_t(length);
    std::memcpy(*value + 1, item->bytes.data(), length);
    return noErr;
}

// Brings `value` within the bounds given (a null bound is none). A value that had to be
// moved is reported as a host does: coercedParamErr, from the get and again from closing.
template <class T>
OSErr Pin(PIReadDescriptor token, const T* min, const T* max, T& value)
{
    // The minimum is tested first, so with min 10 and max 5 a value of 3 becomes 10. With min 0
    // and max 100, 101 becomes 100, and both this get and CloseRead answer coercedParamErr.
    if (min != nullptr && value < *min)
        value = *min;
    else if (max != nullptr && value > *max)
        value = *max;
    else
        return noErr;
    // R(token) is not null here, because callers pin only after a get on the same token succeeded.
    R(token)->lastError = coercedParamErr;
    return coercedParamErr;
}

OSErr GetPinnedInteger(PIReadDescriptor token, int32_t min, int32_t max, int32_t* value)
{
    int32_t v = 0;
    OSErr error = GetInteger(token, &v);
    // Both bounds are passed by value, so an integer is always pinned on both sides, while the
    // float versions treat a null bound as no bound.
    if (error == noErr)
        error = Pin(token, &min, &max, v);
    // A moved value is still delivered, so the filter gets the pinned number together with
    // coercedParamErr; after a type error the output is untouched.
    if (value != nullptr && (error == noErr || error == coercedParamErr))
        *value = v;
    return error;
}

OSErr GetPinnedFloat(PIReadDescriptor token, const double* min, const double* max, double* value)
{
    double v = 0;
    OSErr error = GetFloat(token, &v);
    if (error == noErr)
        error = Pin(token, min, max, v);
    if (value != nullptr && (error == noErr || error == coercedParamErr))
        *value = v;
    return error;
}

OSErr GetPinnedUnitFloat(PIReadDescriptor token, const double* min, const double* max,
                         DescriptorUnitID* unit, double* value)
{
    double v = 0;
    // GetUnitFloat writes the unit before pinning, and pinning never changes it.
    OSErr error = GetUnitFloat(token, unit, &v);
    if (error == noErr)
        error = Pin(token, min, max, v);
    if (value != nullptr && (error == noErr || error == coercedParamErr))
        *value = v;
    return error;
}

PIWriteDescriptor OpenWrite() { return Suite().OpenWriter(); }
OSErr CloseWrite(PIWriteDescriptor token, PIDescriptorHandle* result)
{
    return Suite().CloseWriter(token, result);
}

OSErr Put(PIWriteDescriptor token, DescriptorItem item)
{
    DescriptorSuite::Writer* writer = W(token);
    if (writer == nullptr)
        return paramErr;
    // Set replaces an item with the same key, so putting a key twice keeps one item holding the
    // last value.
    writer->descriptor.Set(std::move(item));
    return noErr;
}

OSErr PutInteger(PIWriteDescriptor token, DescriptorKeyID key, int32_t value)
{
    return Put(token, DescriptorItem::Integer(key, value));
}

OSErr PutFloat(PIWriteDescriptor token, DescriptorKeyID key, const double* value)
{
    if (value == nullptr)
        return paramErr;
    DescriptorItem item;
    item.key = key;
    item.type = typeFloat;
    item.number = *value;
    return Put(token, item);
}

OSErr PutUnitFloat(PIWriteDescriptor token, DescriptorKeyID key, DescriptorUnitID unit, const double* value)
{
    if (value == nullptr)
        return paramErr;
    DescriptorItem item;
    item.key = key;
    item.type = typeUnitFloat;
    item.code = unit;
    item.number = *value;
    return Put(token, item);
}

OSErr PutBoolean(PIWriteDescriptor token, DescriptorKeyID key, Boolean value)
{
    return Put(token, DescriptorItem::Flag(key, value != 0));
}

// Text and alias handles are copied; the handle stays the filter's.
OSErr PutBytes(PIWriteDescriptor token, DescriptorKeyID key, DescriptorTypeID type, Handle handle)
{
    HandleSuite& handles = Suite().Handles();
    // Only a handle the handle suite tracks is read; anything else, including null, answers
    // nilHandleErr.
    if (handle == nullptr || !handles.Owns(handle))
        return nilHandleErr;
    const std::vector<char> bytes = handles.Bytes(handle);
    DescriptorItem item;
    item.key = key;
    item.type = type;
    item.bytes.assign(bytes.begin(), bytes.end());
    return Put(token, item);
}

OSErr PutText(PIWriteDescriptor token, DescriptorKeyID key, Handle text)
{
    return PutBytes(token, key, typeChar, text);
}

OSErr PutAlias(PIWriteDescriptor token, DescriptorKeyID key, Handle alias)
{
    return PutBytes(token, key, typeAlias, alias);
}

OSErr PutEnumerated(PIWriteDescriptor token, DescriptorKeyID key, DescriptorTypeID type, DescriptorEnumID value)
{
    DescriptorItem item;
    item.key = key;
    item.type = typeEnumerated;
    // The enumeration type is kept in code and the value in enumValue; GetEnumerated hands out
    // only the value.
    item.code = type;
    item.enumValue = value;
    return Put(token, item);
}

OSErr PutClass(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID value)
{
    DescriptorItem item;
    item.key = key;
    item.type = typeClass;
    item.code = value;
    return Put(token, item);
}

OSErr PutSimpleReference(PIWriteDescriptor token, DescriptorKeyID key, const PIDescriptorSimpleReference* reference)
{
    if (reference == nullptr)
        return paramErr;
    DescriptorItem item;
    item.key = key;
    item.type = typeObjectReference;
    // The structure's raw bytes are stored, which is why GetSimpleReference demands exactly this
    // size.
    item.bytes.assign(reinterpret_cast<const char*>(reference), sizeof(*reference));
    return Put(token, item);
}

// Object handles are copied; the filter releases its handle after a successful put.
OSErr PutObject(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID objectClass, PIDescriptorHandle object)
{
    Descriptor nested;
    // The handle must hold a descriptor this suite can parse, nested no deeper than
    // kMaxObjectDepth. The nested descriptor is copied in, so the filter's handle is not consumed.
    if (object == nullptr || !Suite().Read(object, nested))
        return nilHandleErr;
    return Put(token, DescriptorItem::Object(key, objectClass, std::move(nested)));
}

OSErr PutCount(PIWriteDescriptor token, DescriptorKeyID key, uint32_t count)
{
    // Counts above 2147483647 wrap to negative integers; GetCount turns them back, so the round
    // trip keeps the number.
    return Put(token, DescriptorItem::Integer(key, int32_t(count)));
}

OSErr PutString(PIWriteDescriptor token, DescriptorKeyID key, const unsigned char* text)
{
    if (text == nullptr)
        return paramErr;
    // text[0] is the Pascal length byte, and the characters follow it.
    return Put(token, DescriptorItem::Text(key, std::string(reinterpret_cast<const char*>(text + 1), text[0])));
}

OSErr PutScopedClass(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID value)
{
    // Scoped puts store the same items as their plain versions.
    return PutClass(token, key, value);
}

OSErr PutScopedObject(PIWriteDescriptor token, DescriptorKeyID key, DescriptorClassID objectClass, PIDescriptorHandle object)
{
    return PutObject(token, key, objectClass, object);
}

} // namespace

DescriptorSuite::DescriptorSuite(HandleSuite& handles) : handles_(handles)
{
    // Fills both tables, which the filter receives through ReadProcs and WriteProcs; each entry is
    // one of the free functions above.
    ReadDescriptorProcs& r = readProcs_;
    r.readDescriptorProcsVersion = kCurrentReadDescriptorProcsVersion;
    r.numReadDescriptorProcs = kCurrentReadDescriptorProcsCount;
    r.openReadDescriptorProc = OpenRead;
    r.closeReadDescriptorProc = CloseRead;
    r.getKeyProc = GetKey;
    r.getIntegerProc = GetInteger;
    r.getFloatProc = GetFloat;
    r.getUnitFloatProc = GetUnitFloat;
    r.getBooleanProc = GetBoolean;
    r.getTextProc = GetText;
    r.getAliasProc = GetAlias;
    r.getEnumeratedProc = GetEnumerated;
    r.getClassProc = GetClass;
    r.getSimpleReferenceProc = GetSimpleReference;
    r.getObjectProc = GetObject;
    r.getCountProc = GetCount;
    r.getStringProc = GetString;
    r.getPinnedIntegerProc = GetPinnedInteger;
    r.getPinnedFloatProc = GetPinnedFloat;
    r.getPinnedUnitFloatProc = GetPinnedUnitFloat;

    WriteDescriptorProcs& w = writeProcs_;
    w.writeDescriptorProcsVersion = kCurrentWriteDescriptorProcsVersion;
    w.numWriteDescriptorProcs = kCurrentWriteDescriptorProcsCount;
    w.openWriteDescriptorProc = OpenWrite;
    w.closeWriteDescriptorProc = CloseWrite;
    w.putIntegerProc = PutInteger;
    w.putFloatProc = PutFloat;
    w.putUnitFloatProc = PutUnitFloat;
    w.putBooleanProc = PutBoolean;
    w.putTextProc = PutText;
    w.putAliasProc = PutAlias;
    w.putEnumeratedProc = PutEnumerated;
    w.putClassProc = PutClass;
    w.putSimpleReferenceProc = PutSimpleReference;
    w.putObjectProc = PutObject;
    w.putCountProc = PutCount;
    w.putStringProc = PutString;
    w.putScopedClassProc = PutScopedClass;
    w.putScopedObjectProc = PutScopedObject;
}

DescriptorSuite::~DescriptorSuite() = default;

Handle DescriptorSuite::NewHandle(const Descriptor& descriptor)
{
    // Null when the handle suite cannot make the handle; callers answer memFullErr then.
    return handles_.FromBytes(SerializeDescriptor(descriptor));
}

bool DescriptorSuite::Read(Handle handle, Descriptor& descriptor) const
{
    // Short-circuits, so a foreign handle's bytes are never read. A false parse covers both bytes
    // that are not a descriptor and nesting deeper than kMaxObjectDepth.
    return handle != nullptr && handles_.Owns(handle) &&
           ParseDescriptor(handles_.Bytes(handle), descriptor);
}

PIReadDescriptor DescriptorSuite::OpenReader(Handle handle, DescriptorKeyID* keys)
{
    auto reader = std::make_unique<Reader>();
    // On a failed parse the reader is dropped and nothing is tracked, so the filter gets a null
    // token.
    if (!Read(handle, reader->descriptor))
        return nullptr;
    reader->keys = keys;
    // The Reader's address is its token: unique among open readers, and found by lookups until
    // CloseReader erases it.
    const void* token = reader.get();
    readers_.emplace(token, std::move(reader));
    return reinterpret_cast<PIReadDescriptor>(const_cast<void*>(token));
}

OSErr DescriptorSuite::CloseReader(PIReadDescriptor token)
{
    auto it = readers_.find(token);
    if (it == readers_.end())
        return paramErr;
    // Read before erasing, since erasing destroys the Reader and its descriptor copy.
    const OSErr last = it->second->lastError;
    readers_.erase(it);
    return last;
}

DescriptorSuite::Reader* DescriptorSuite::FindReader(PIReadDescriptor token)
{
    auto it = readers_.find(token);
    return it == readers_.end() ? nullptr : it->second.get();
}

PIWriteDescriptor DescriptorSuite::OpenWriter()
{
    auto writer = std::make_unique<Writer>();
    const void* token = writer.get();
    writers_.emplace(token, std::move(writer));
    return reinterpret_cast<PIWriteDescriptor>(const_cast<void*>(token));
}

OSErr DescriptorSuite::CloseWriter(PIWriteDescriptor token, Handle* result)
{
    auto it = writers_.find(token);
    if (it == writers_.end())
        return paramErr;
    // The writer is taken out of the map first, so a call with a null result still ends the writer
    // and discards its items.
    const std::unique_ptr<Writer> writer = std::move(it->second);
    writers_.erase(it);
    if (result == nullptr)
        return paramErr;
    *result = NewHandle(writer->descriptor);
    if (*result == nullptr)
        return memFullErr;
    // Remembered so IsWritten can tell a closed writer's handle from other handles.
    written_.insert(*result);
    return writer->lastError;
}

DescriptorSuite::Writer* DescriptorSuite::FindWriter(PIWriteDescriptor token)
{
    auto it = writers_.find(token);
    return it == writers_.end() ? nullptr : it->second.get();
}

} // namespace pihost
