// A settings table's preferences file: lines of values in the order of the rows, a path on a
// line of its own, flags as the bytes themselves.
#include <cstring>
#include <istream>
#include <ostream>

#include "PrefsFile.h"
#include "SettingsCodec.h"
#include "SettingsValues.h"
#include "ShellServices.h"

namespace sv = settingsvalues;

namespace {

// Works on a copy that starts as the stored value; the copy goes back whether or not the read
// succeeded.
template <typename Number>
bool ReadTyped(std::istream& in, const SettingsField& field, uint8_t* record)
{
    Number value = sv::Get<Number>(record, field.offset);
    const bool isRead = ReadPrefsNumber(in, value);
    sv::Put(record, field.offset, value);
    return isRead;
}

// Depth16 is read as signed 16-bit, as NumberOf reads it; an unknown number type stores nothing
// and returns false.
bool ReadNumber(std::istream& in, const SettingsField& field, uint8_t* record)
{
    if (field.kind == FieldKind::Depth16)
        return ReadTyped<int16_t>(in, field, record);
    switch (field.number) {
    case NumberType::I16: return ReadTyped<int16_t>(in, field, record);
    case NumberType::U16: return ReadTyped<uint16_t>(in, field, record);
    case NumberType::I32: return ReadTyped<int32_t>(in, field, record);
    case NumberType::U32: return ReadTyped<uint32_t>(in, field, record);
    }
    return false;
}

// One value. Once a read has failed the stream stays failed, so every later value keeps
// what its field had.
void ReadValue(std::istream& in, const SettingsField& field, uint8_t* record)
{
    switch (field.kind) {
    case FieldKind::Number:
    case FieldKind::Depth16:
        ReadNumber(in, field, record);
        return;
    case FieldKind::Flag:
    case FieldKind::FlagCharacter:
        // The next byte after any blanks, taken as it is.
        ReadPrefsCharacter(in, *reinterpret_cast<char*>(record + field.offset));
        return;
    case FieldKind::Colour: {
        RGBColor colour = sv::ColourOf(field, record);
        // Each component is read only after the previous one succeeded; the colour goes back in
        // every case, so a skipped component keeps its value.
        if (ReadPrefsNumber(in, colour.red) && ReadPrefsNumber(in, colour.green))
            ReadPrefsNumber(in, colour.blue);
        sv::SetColour(field, record, colour);
        return;
    }
    case FieldKind::PathText: {
        // At most kPathFieldSize - 1 characters; a longer line stops the reading.
        char* path = sv::PathOf(field, record);
        // Clearing first keeps no bytes of an older, longer path after the new one's NUL.
        std::memset(path, 0, kPathFieldSize);
        in.getline(path, std::streamsize(kPathFieldSize));
        return;
    }
    }
}

void WriteValue(std::ostream& out, const SettingsField& field, const uint8_t* record)
{
    switch (field.kind) {
    case FieldKind::Number:
    case FieldKind::Depth16:
        out << sv::NumberOf(field, record);
        return;
    case FieldKind::Flag:
    case FieldKind::FlagCharacter:
        // The raw byte, not a digit: a Flag holding 1 writes the byte 1.
        out.put(char(sv::NumberOf(field, record)));
        return;
    case FieldKind::Colour: {
        const RGBColor c = sv::ColourOf(field, record);
        out << c.red << ' ' << c.green << ' ' << c.blue;
        return;
    }
    case FieldKind::PathText: {
        const char* path = sv::PathOf(field, record);
        // At most kPathFieldSize bytes and no NUL; strnlen stops at the field's end when the path
        // fills it.
        out.write(path, std::streamsize(strnlen(path, kPathFieldSize)));
        return;
    }
    }
}

uint8_t LastPrefsLine(const SettingsCodec& codec)
{
    uint8_t last = 0;
    for (const SettingsField& field : codec)
        if (field.prefsLine > last)
            last = field.prefsLine;
    return last;
}

} // namespace

void ReadSettingsPrefs(const SettingsCodec& codec, std::istream& in, void* record)
{
    auto* bytes = static_cast<uint8_t*>(record);
    // An empty file then leaves the record untouched, skipping the identity check and reset below.
    if (codec.prefs.isEmptyFileIgnored &&
        std::istream::traits_type::eq_int_type(in.peek(), std::istream::traits_type::eof()))
        return;
    const uint8_t lines = LastPrefsLine(codec);
    for (uint8_t line = 1; line <= lines; ++line) {
        bool endsWithText = false;
        for (const SettingsField& field : codec) {
            if (field.prefsLine != line)
                continue;
            // A row with prefsAtEndOfFile of 0 or more takes that number once the stream has hit
            // its end, so a file that stops early sets it instead of leaving it unchanged.
            if (field.prefsAtEndOfFile >= 0 && in.eof())
                sv::SetNumber(field, bytes, field.prefsAtEndOfFile);
            else
                ReadValue(in, field, bytes);
            endsWithText = field.kind == FieldKind::PathText;
        }
        // A text line takes its line end itself.
        if (!endsWithText)
            in.get();
    }
    // Identifying rows off their initial values give the table's defaults, not a mix.
    if (!IsOwnRecord(codec, record))
        ResetSettings(codec, record);
}

void WriteSettingsPrefs(const SettingsCodec& codec, std::ostream& out, const void* record)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    const uint8_t lines = LastPrefsLine(codec);
    for (uint8_t line = 1; line <= lines; ++line) {
        bool isFirst = true;
        for (const SettingsField& field : codec) {
            if (field.prefsLine != line)
                continue;
            // Values on one line are separated by a single space, and every line, even an empty
            // one, ends with codec.prefs.lineEnd.
            if (!isFirst)
                out << ' ';
            WriteValue(out, field, bytes);
            isFirst = false;
        }
        out << codec.prefs.lineEnd;
    }
}

std::string SettingsPrefsPath(const SettingsCodec& codec)
{
    const PrefsFormat& prefs = codec.prefs;
    // The roaming folder goes with an empty separator, the code-page folder with
    // FolderSeparator(); either folder may come back empty when the shell cannot give it.
    return prefs.isBesideRoamingFolder ? PrefsFilePath(RoamingAppDataFolder(), "", prefs.fileName)
                                       : PrefsFilePath(AppDataFolder(), FolderSeparator(), prefs.fileName);
}

void LoadSettingsPrefs(const SettingsCodec& codec, void* record)
{
    ReadPrefsFile(SettingsPrefsPath(codec), codec.prefs.encoding,
                  [&](std::istream& in) { ReadSettingsPrefs(codec, in, record); });
}

void SaveSettingsPrefs(const SettingsCodec& codec, const void* record)
{
    WritePrefsFile(SettingsPrefsPath(codec), codec.prefs.encoding,
                   [&](std::ostream& out) { WriteSettingsPrefs(codec, out, record); });
}
