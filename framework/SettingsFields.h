// A filter's settings described once: one row per field of its record. The rows drive the
// parameter block, the scripting descriptor, the preferences file, the dialog's number
// fields and the start step's limits (SettingsCodec.h). A kind is code once; a field is a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "FileOpen.h"
#include "PluginResources.h"
#include "hostapi/PluginInterface.h"

// How a field's value is stored and how it travels.
enum class FieldKind : uint8_t {
    Number,        // an integer of the row's type; descriptor integer, taking what the get
                   // leaves even when it fails; preferences in decimal
    Depth16,       // a 16-bit integer; descriptor integer of which the low 16 bits are taken
                   // only when the host hands it over, written back unsigned
    Flag,          // a byte, 0 or 1; descriptor boolean; preferences the byte itself
    FlagCharacter, // a character, one of two; descriptor boolean taken only when handed
                   // over; preferences the character after any blanks
    Colour,        // RGBColor; descriptor object of three integers; preferences three numbers
    PathText,      // a NUL-terminated path of kPathFieldSize bytes; descriptor text;
                   // preferences a line of its own
};

enum class NumberType : uint8_t { I16, U16, I32, U32 };

constexpr std::size_t kPathFieldSize = 256;

// Packs a colour's components for a row's initial value.
constexpr int64_t PackedColour(uint16_t red, uint16_t green, uint16_t blue)
{
    return int64_t(red) << 32 | int64_t(green) << 16 | int64_t(blue);
}

struct SettingsField {
    FieldKind kind = FieldKind::Number;
    NumberType number = NumberType::U32;
    // Offset in the record, which is also the parameter block the host keeps.
    std::size_t offset = 0;
    int64_t initial = 0;               // the default (PackedColour for a colour)
    bool identifies = false;           // signature and version: another value is a foreign record
    DescriptorKeyID key = 0;           // 0: not scripted
    int writeRank = 0;                 // place among the keys of a written descriptor
    uint8_t prefsLine = 0;             // line of the preferences file; 0: not in it
    int16_t prefsAtEndOfFile = -1;     // value taken when the file ends before the line; -1: none
    int32_t dialogControl = 0;         // the number field showing it; 0: none
    int32_t dialogMinimum = 0;         // the field corrects itself into this range
    int32_t dialogMaximum = std::numeric_limits<int32_t>::max();
    uint32_t runMaximum = 0;           // the start step refuses larger values; 0: no limit
    char onCharacter = 0;              // FlagCharacter: the characters for set and not set
    char offCharacter = 0;

    // Rows are built as row::Kind(...) followed by what else the field has.
    constexpr SettingsField Scripted(DescriptorKeyID scriptKey, int rank) const
    {
        SettingsField f = *this;
        f.key = scriptKey;
        f.writeRank = rank;
        return f;
    }
    constexpr SettingsField InPrefs(uint8_t line, int16_t atEndOfFile = -1) const
    {
        SettingsField f = *this;
        f.prefsLine = line;
        f.prefsAtEndOfFile = atEndOfFile;
        return f;
    }
    constexpr SettingsField ShownBy(int32_t control, int32_t minimum,
                                    int32_t maximum = std::numeric_limits<int32_t>::max()) const
    {
        SettingsField f = *this;
        f.dialogControl = control;
        f.dialogMinimum = minimum;
        f.dialogMaximum = maximum;
        return f;
    }
    constexpr SettingsField RunAtMost(uint32_t maximum) const
    {
        SettingsField f = *this;
        f.runMaximum = maximum;
        return f;
    }
};

namespace row {

constexpr SettingsField Make(FieldKind kind, NumberType number, std::size_t offset, int64_t initial)
{
    SettingsField f;
    f.kind = kind;
    f.number = number;
    f.offset = offset;
    f.initial = initial;
    return f;
}
// The signature and version that mark a record as this filter's.
constexpr SettingsField Identity(NumberType number, std::size_t offset, int64_t value)
{
    SettingsField f = Make(FieldKind::Number, number, offset, value);
    f.identifies = true;
    return f;
}
constexpr SettingsField Number(NumberType number, std::size_t offset, int64_t initial)
{
    return Make(FieldKind::Number, number, offset, initial);
}
constexpr SettingsField Depth16(std::size_t offset, int16_t initial)
{
    return Make(FieldKind::Depth16, NumberType::I16, offset, initial);
}
constexpr SettingsField Flag(std::size_t offset, bool initial)
{
    return Make(FieldKind::Flag, NumberType::U32, offset, initial ? 1 : 0);
}
constexpr SettingsField FlagCharacter(std::size_t offset, char on, char off, bool initial)
{
    SettingsField f = Make(FieldKind::FlagCharacter, NumberType::U32, offset, initial ? on : off);
    f.onCharacter = on;
    f.offCharacter = off;
    return f;
}
constexpr SettingsField Colour(std::size_t offset, int64_t initial)
{
    return Make(FieldKind::Colour, NumberType::U32, offset, initial);
}
constexpr SettingsField PathText(std::size_t offset)
{
    return Make(FieldKind::PathText, NumberType::U32, offset, 0);
}

} // namespace row

// Where the preferences file lies and how its values are laid out.
struct PrefsFormat {
    const char* fileName;
    // True: the roaming folder's text directly followed by the name (users' files already
    // lie there); false: the application-data folder, a separator, then the name.
    bool isBesideRoamingFolder;
    PathEncoding encoding;
    // What ends a line of values (each value is followed by a blank but the last).
    const char* lineEnd;
    // True: an empty file leaves the settings as they were, unchecked.
    bool isEmptyFileIgnored;
};

// The scripting descriptor's colour object: its class and the keys of its components.
struct ColourObject {
    DescriptorClassID objectClass;
    DescriptorKeyID red, green, blue;
};

// Everything a filter's settings are: the record's size (and the block's), its rows, the
// terminology (whose order is the order the host is asked for the keys in), the
// preferences file and the colour object.
struct SettingsCodec {
    std::size_t recordSize;
    const SettingsField* fields;
    std::size_t fieldCount;
    const resources::TerminologyParameter* terms;
    std::size_t termCount;
    PrefsFormat prefs;
    ColourObject colour;

    const SettingsField* begin() const { return fields; }
    const SettingsField* end() const { return fields + fieldCount; }
};
