// Reading and writing one row's value in a record seen as bytes; shared by the codec's
// parts, not by the filters.
#pragma once

#include <cstdint>
#include <cstring>

#include "SettingsFields.h"

namespace settingsvalues {

// memcpy lets a row sit at any offset, aligned or not, and reads exactly sizeof(T) bytes; the
// caller keeps offset plus that size within the record.
template <typename T>
T Get(const uint8_t* record, std::size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

template <typename T>
void Put(uint8_t* record, std::size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// Bytes a row occupies in a record and block, as CopyRow copies them: an I16 or U16 Number takes
// 2, any other number type 4, an unknown kind 0.
inline std::size_t WidthOf(const SettingsField& field)
{
    switch (field.kind) {
    case FieldKind::Number:
        return field.number == NumberType::I16 || field.number == NumberType::U16 ? 2 : 4;
    case FieldKind::Depth16: return 2;
    case FieldKind::Flag:
    case FieldKind::FlagCharacter: return 1;
    case FieldKind::Colour: return sizeof(RGBColor);
    case FieldKind::PathText: return kPathFieldSize;
    }
    return 0;
}

// A Number, Depth16, Flag or FlagCharacter row's value, widened.
inline int64_t NumberOf(const SettingsField& field, const uint8_t* record)
{
    switch (field.kind) {
    case FieldKind::Flag: return Get<uint8_t>(record, field.offset);
    // char may be signed, so a character byte above 127 can come back negative.
    case FieldKind::FlagCharacter: return Get<char>(record, field.offset);
    // Signed: a stored 0xFFFF reads as -1.
    case FieldKind::Depth16: return Get<int16_t>(record, field.offset);
    default: break;
    }
    switch (field.number) {
    case NumberType::I16: return Get<int16_t>(record, field.offset);
    case NumberType::U16: return Get<uint16_t>(record, field.offset);
    case NumberType::I32: return Get<int32_t>(record, field.offset);
    case NumberType::U32: return Get<uint32_t>(record, field.offset);
    }
    return 0;
}

// Stores `value` cut to the row's width.
inline void SetNumber(const SettingsField& field, uint8_t* record, int64_t value)
{
    // The cut is a plain conversion: 70000 into an I16 row stores 4464, 256 into a Flag stores 0;
    // an unknown number type stores nothing.
    switch (field.kind) {
    case FieldKind::Flag: Put(record, field.offset, uint8_t(value)); return;
    case FieldKind::FlagCharacter: Put(record, field.offset, char(value)); return;
    case FieldKind::Depth16: Put(record, field.offset, int16_t(value)); return;
    default: break;
    }
    switch (field.number) {
    case NumberType::I16: Put(record, field.offset, int16_t(value)); return;
    case NumberType::U16: Put(record, field.offset, uint16_t(value)); return;
    case NumberType::I32: Put(record, field.offset, int32_t(value)); return;
    case NumberType::U32: Put(record, field.offset, uint32_t(value)); return;
    }
}

inline RGBColor ColourOf(const SettingsField& field, const uint8_t* record)
{
    return Get<RGBColor>(record, field.offset);
}

inline void SetColour(const SettingsField& field, uint8_t* record, const RGBColor& colour)
{
    Put(record, field.offset, colour);
}

inline void SetInitial(const SettingsField& field, uint8_t* record)
{
    switch (field.kind) {
    case FieldKind::Colour:
        // initial packs red in bits 32–47, green in 16–31 and blue in 0–15: (1 << 32) | (2 << 16)
        // | 3 gives red 1, green 2, blue 3.
        SetColour(field, record,
                  RGBColor{uint16_t(field.initial >> 32), uint16_t(field.initial >> 16), uint16_t(field.initial)});
        return;
    case FieldKind::PathText:
        // A path starts empty; its initial is not used.
        std::memset(record + field.offset, 0, kPathFieldSize);
        return;
    default:
        SetNumber(field, record, field.initial);
        return;
    }
}

// Points at the field's kPathFieldSize bytes, which need not end in a NUL; readers bound
// themselves by that size.
inline char* PathOf(const SettingsField& field, uint8_t* record)
{
    return reinterpret_cast<char*>(record + field.offset);
}

inline const char* PathOf(const SettingsField& field, const uint8_t* record)
{
    return reinterpret_cast<const char*>(record + field.offset);
}

} // namespace settingsvalues
