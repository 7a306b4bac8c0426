// A settings table in the host's scripting descriptors: read before a run, handed back after
// it so that a recording host can repeat the run.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Descriptors.h"
#include "SettingsCodec.h"
#include "SettingsValues.h"

namespace sv = settingsvalues;

namespace {

const SettingsField* FieldWithKey(const SettingsCodec& codec, DescriptorKeyID key)
{
    for (const SettingsField& field : codec)
        if (field.key != 0 && field.key == key)
            return &field;
    return nullptr;
}

// The colour object under the reader's current key; `previous` when the key's value cannot
// be opened as an object. Components the object lacks read 0.
RGBColor ReadColourObject(const ColourObject& shape, PIDescriptorParameters* block,
                          const HandleProcs* handles, DescriptorReader& reader, const RGBColor& previous)
{
    // Declared before the object's reader, so that the reader is closed first.
    ScopedHostHandle object(handles);
    DescriptorClassID objectClass = 0;
    reader.GetObject(&objectClass, object.Slot());
    if (object.Get() == nullptr)
        return previous;

    DescriptorKeyID keys[] = {shape.red, shape.green, shape.blue, 0};
    DescriptorReader components(block, object.Get(), keys);
    if (!components.IsOpen())
        return previous;
    RGBColor colour{0, 0, 0};
    DescriptorKeyID key = 0;
    while (components.NextKey(key)) {
        uint16_t* component = key == shape.red     ? &colour.red
                              : key == shape.green ? &colour.green
                              : key == shape.blue  ? &colour.blue
                                                   : nullptr;
        if (component == nullptr)
            continue;
        int32_t value = *component;
        components.GetInteger(value);
        *component = uint16_t(value);
    }
    return colour;
}

// One value; a value the host fails to hand over leaves the field as the kind says.
void ReadValue(const SettingsCodec& codec, PIDescriptorParameters* block, const HandleProcs* handles,
               DescriptorReader& reader, const SettingsField& field, uint8_t* record)
{
    switch (field.kind) {
    case FieldKind::Number: {
        int32_t value = int32_t(sv::NumberOf(field, record));
        reader.GetInteger(value);
        sv::SetNumber(field, record, value);
        return;
    }
    case FieldKind::Depth16: {
        // The field is 16 bits wide: the low half is kept, as stored.
        int32_t value = 0;
        if (reader.GetInteger(value) == noErr)
            sv::SetNumber(field, record, int16_t(uint16_t(uint32_t(value) & 0xFFFFu)));
        return;
    }
    case FieldKind::Flag: {
        Boolean value = sv::NumberOf(field, record) != 0;
        reader.GetBoolean(value);
        sv::SetNumber(field, record, value ? 1 : 0);
        return;
    }
    case FieldKind::FlagCharacter: {
        Boolean value = 0;
        if (reader.GetBoolean(value) == noErr)
            sv::SetNumber(field, record, value ? field.onCharacter : field.offCharacter);
        return;
    }
    case FieldKind::Colour:
        sv::SetColour(field, record,
                      ReadColourObject(codec.colour, block, handles, reader, sv::ColourOf(field, record)));
        return;
    case FieldKind::PathText: {
        ScopedHostHandle text(handles);
        reader.GetText(text.Slot());
        if (text.Get() != nullptr)
            StringFromTextHandle(handles, text.Get(), sv::PathOf(field, record), kPathFieldSize);
        return;
    }
    }
}

// Puts one colour as an object of three integers plus the zero key. A colour whose object
// cannot be built or put is left out; the other keys are still written.
void PutColourObject(const ColourObject& shape, PIDescriptorParameters* block, const HandleProcs* handles,
                     DescriptorWriter& writer, DescriptorKeyID key, const RGBColor& colour)
{
    DescriptorWriter object(block, handles);
    if (!object.IsOpen())
        return;
    object.PutInteger(shape.red, colour.red);
    object.PutInteger(shape.green, colour.green);
    object.PutInteger(shape.blue, colour.blue);
    object.PutInteger(0, 0);
    ScopedHostHandle objectHandle(handles);
    if (object.CloseIntoObject(objectHandle) != noErr || objectHandle.Get() == nullptr)
        return;
    writer.PutObject(key, shape.objectClass, objectHandle);
}

void WriteValue(const SettingsCodec& codec, PIDescriptorParameters* block, const HandleProcs* handles,
                DescriptorWriter& writer, const SettingsField& field, const uint8_t* record)
{
    switch (field.kind) {
    case FieldKind::Number:
        writer.PutInteger(field.key, int32_t(sv::NumberOf(field, record)));
        return;
    case FieldKind::Depth16:
        // Handed back as an unsigned 16-bit number.
        writer.PutInteger(field.key, int32_t(uint16_t(sv::NumberOf(field, record))));
        return;
    case FieldKind::Flag:
        writer.PutBoolean(field.key, sv::NumberOf(field, record) != 0);
        return;
    case FieldKind::FlagCharacter:
        writer.PutBoolean(field.key, char(sv::NumberOf(field, record)) == field.onCharacter);
        return;
    case FieldKind::Colour:
        PutColourObject(codec.colour, block, handles, writer, field.key, sv::ColourOf(field, record));
        return;
    case FieldKind::PathText: {
        // The field may come from an untrusted handle without its NUL.
        char path[kPathFieldSize + 1] = {};
        std::memcpy(path, sv::PathOf(field, record), kPathFieldSize);
        writer.PutText(field.key, path);
        return;
    }
    }
}

} // namespace

bool ReadSettingsDescriptor(const SettingsCodec& codec, PIDescriptorParameters* block,
                            const HandleProcs* handles, void* record)
{
    if (!HostDescriptorsAvailable(block))
        return true;

    // Writable: a host may mark the keys it handed out.
    std::vector<DescriptorKeyID> keys;
    for (std::size_t i = 0; i < codec.termCount; ++i)
        keys.push_back(codec.terms[i].key);
    keys.push_back(0);
    DescriptorReader reader(block, handles, keys.data());
    if (!reader.IsOpen())
        return IsDialogRequested(block);

    DescriptorKeyID key = 0;
    while (reader.NextKey(key))
        if (const SettingsField* field = FieldWithKey(codec, key))
            ReadValue(codec, block, handles, reader, *field, static_cast<uint8_t*>(record));
    reader.Close();
    return IsDialogRequested(block);
}

void WriteSettingsDescriptor(const SettingsCodec& codec, PIDescriptorParameters* block,
                             const HandleProcs* handles, const void* record)
{
    DescriptorWriter writer(block, handles);
    if (!writer.IsOpen())
        return;
    std::vector<const SettingsField*> scripted;
    for (const SettingsField& field : codec)
        if (field.key != 0)
            scripted.push_back(&field);
    std::stable_sort(scripted.begin(), scripted.end(),
                     [](const SettingsField* a, const SettingsField* b) { return a->writeRank < b->writeRank; });
    for (const SettingsField* field : scripted)
        WriteValue(codec, block, handles, writer, *field, static_cast<const uint8_t*>(record));
    writer.CloseIntoBlock();
}
