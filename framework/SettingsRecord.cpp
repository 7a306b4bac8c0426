// The record-level rules of a settings table: defaults, validity, limits, the parameter
// block and the dialog's number fields.
#include <cstring>

#include "SettingsCodec.h"
#include "SettingsValues.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "parameter blocks are little-endian and copied as the records lie in memory");

void ResetSettings(const SettingsCodec& codec, void* record)
{
    std::memset(record, 0, codec.recordSize);
    for (const SettingsField& field : codec)
        settingsvalues::SetInitial(field, static_cast<uint8_t*>(record));
}

bool IsOwnRecord(const SettingsCodec& codec, const void* record)
{
    for (const SettingsField& field : codec)
        if (field.identifies &&
            settingsvalues::NumberOf(field, static_cast<const uint8_t*>(record)) != field.initial)
            return false;
    return true;
}

bool IsWithinRunLimits(const SettingsCodec& codec, const void* record)
{
    for (const SettingsField& field : codec)
        if (field.runMaximum != 0 &&
            uint32_t(settingsvalues::NumberOf(field, static_cast<const uint8_t*>(record))) > field.runMaximum)
            return false;
    return true;
}

namespace {

// Copies one row between record and block, a path as a string copy: whatever follows its
// first NUL is not carried. `from` holds a NUL in its last byte or ends the copy there.
void CopyRow(const SettingsField& field, const uint8_t* from, uint8_t* to)
{
    if (field.kind != FieldKind::PathText) {
        std::memcpy(to + field.offset, from + field.offset, settingsvalues::WidthOf(field));
        return;
    }
    std::strncpy(reinterpret_cast<char*>(to + field.offset),
                 reinterpret_cast<const char*>(from + field.offset), kPathFieldSize);
}

} // namespace

void WriteSettingsBlock(const SettingsCodec& codec, const void* record, uint8_t* block)
{
    for (const SettingsField& field : codec)
        CopyRow(field, static_cast<const uint8_t*>(record), block);
}

bool ReadSettingsBlock(const SettingsCodec& codec, const uint8_t* block, std::size_t size,
                       void* record)
{
    // A short block would be read past its end; it cannot hold a record anyway.
    if (block == nullptr || size < codec.recordSize) {
        ResetSettings(codec, record);
        return false;
    }
    for (const SettingsField& field : codec) {
        if (field.kind == FieldKind::PathText) {
            // The block's path may lack its NUL: at most kPathFieldSize - 1 bytes are taken.
            char path[kPathFieldSize];
            std::memcpy(path, block + field.offset, kPathFieldSize);
            path[kPathFieldSize - 1] = '\0';
            std::strncpy(reinterpret_cast<char*>(static_cast<uint8_t*>(record) + field.offset), path,
                         kPathFieldSize);
            continue;
        }
        CopyRow(field, block, static_cast<uint8_t*>(record));
    }
    if (IsOwnRecord(codec, record))
        return true;
    ResetSettings(codec, record);
    return false;
}

const SettingsField* FieldShownBy(const SettingsCodec& codec, int32_t control)
{
    for (const SettingsField& field : codec)
        if (field.dialogControl != 0 && field.dialogControl == control)
            return &field;
    return nullptr;
}

int64_t ShownNumber(const SettingsCodec& codec, int32_t control, const void* record)
{
    const SettingsField* field = FieldShownBy(codec, control);
    return field != nullptr ? settingsvalues::NumberOf(*field, static_cast<const uint8_t*>(record)) : 0;
}

void SetShownNumber(const SettingsCodec& codec, int32_t control, void* record, int64_t value)
{
    const SettingsField* field = FieldShownBy(codec, control);
    if (field != nullptr)
        settingsvalues::SetNumber(*field, static_cast<uint8_t*>(record), value);
}

FieldCorrection CorrectFieldNumber(const SettingsField& field, uint32_t fieldNumber)
{
    const int32_t value = int32_t(fieldNumber);
    if (value > field.dialogMaximum)
        return {field.dialogMaximum, true};
    if (value < field.dialogMinimum)
        return {field.dialogMinimum, true};
    return {value, false};
}
