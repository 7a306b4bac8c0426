// What a settings table does to a record: defaults, the validity test, the parameter block,
// the start step's limits, the dialog's number fields, the preferences file and the
// scripting descriptor. The record is the filter's settings struct, seen as bytes; the
// typed front for the filters is in SettingsFilter.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "SettingsFields.h"

// Every byte zero, then each row's initial value.
void ResetSettings(const SettingsCodec& codec, void* record);

// True when every identifying row holds its initial value.
bool IsOwnRecord(const SettingsCodec& codec, const void* record);

// True when no row exceeds its run maximum.
bool IsWithinRunLimits(const SettingsCodec& codec, const void* record);

// The block holds each row at its offset, little-endian, as the record lies in memory.
// Writing touches the rows' bytes only: whatever else the block holds stays. A path is
// carried up to its first NUL and padded with zeros.
void WriteSettingsBlock(const SettingsCodec& codec, const void* record, uint8_t* block);
// Copies the rows of a block of `size` bytes into the record and answers whether they
// form a record of this filter. A short block, or a foreign record, resets the record.
bool ReadSettingsBlock(const SettingsCodec& codec, const uint8_t* block, std::size_t size,
                       void* record);

// A dialog's number field after correction, and whether its text must be replaced.
struct FieldCorrection {
    int32_t value;
    bool rewritesField;
};
// The row shown by `control`, or null.
const SettingsField* FieldShownBy(const SettingsCodec& codec, int32_t control);
// The number of the row shown by `control` (0 when none is), and the same row set to `value`
// cut to its width, for dialogs that move number fields by their control ids.
int64_t ShownNumber(const SettingsCodec& codec, int32_t control, const void* record);
void SetShownNumber(const SettingsCodec& codec, int32_t control, void* record, int64_t value);
// `fieldNumber` is the field read as an unsigned number; it is looked at as signed, so a
// number of 2^31 or more counts as below the range.
FieldCorrection CorrectFieldNumber(const SettingsField& field, uint32_t fieldNumber);

// The preferences file, as a stream (PrefsFile.h opens the file). Reading: a value that
// cannot be read ends the reading and keeps the value its field had; a foreign record
// returns to the defaults. Writing: each line's values separated by blanks, then the
// format's line end.
void ReadSettingsPrefs(const SettingsCodec& codec, std::istream& in, void* record);
void WriteSettingsPrefs(const SettingsCodec& codec, std::ostream& out, const void* record);
std::string SettingsPrefsPath(const SettingsCodec& codec);
// The file at SettingsPrefsPath. A missing or unreadable file leaves the record as it was;
// a file that cannot be written is not reported.
void LoadSettingsPrefs(const SettingsCodec& codec, void* record);
void SaveSettingsPrefs(const SettingsCodec& codec, const void* record);

// The scripting descriptor. Reading overlays the record with the keys the host hands out,
// consuming the descriptor, and answers whether the dialog is wanted (true too when the
// host has no complete descriptor services). Writing hands the host a new descriptor
// holding every scripted row, in write order.
bool ReadSettingsDescriptor(const SettingsCodec& codec, PIDescriptorParameters* block,
                            const HandleProcs* handles, void* record);
void WriteSettingsDescriptor(const SettingsCodec& codec, PIDescriptorParameters* block,
                             const HandleProcs* handles, const void* record);
