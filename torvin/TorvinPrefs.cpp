#include "TorvinPrefs.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "framework/PrefsFile.h"
#include "framework/ShellServices.h"

namespace {

// A flag character: the next byte after any blanks, taken as the flag's value.
bool ReadFlag(std::istream& in, uint8_t& field)
{
    char value = char(field);
    const bool isRead = ReadPrefsCharacter(in, value);
    field = uint8_t(value);
    return isRead;
}

bool ReadColour(std::istream& in, RGBColor& colour)
{
    return ReadPrefsNumber(in, colour.red) && ReadPrefsNumber(in, colour.green) &&
           ReadPrefsNumber(in, colour.blue);
}

// Line 1, in the order of the record, up to the first value that cannot be read.
bool ReadFirstLine(std::istream& in, _STorvinParams& p)
{
    return ReadPrefsNumber(in, p.signature) && ReadPrefsNumber(in, p.version) &&
           ReadColour(in, p.fillColor) && ReadPrefsNumber(in, p.tolerance) &&
           ReadFlag(in, p.reservedFlag) && ReadFlag(in, p.randomColors) &&
           ReadFlag(in, p.measureArea) && ReadFlag(in, p.flagAreas) &&
           ReadColour(in, p.flagColor) && ReadPrefsNumber(in, p.flagSize) &&
           ReadFlag(in, p.joinAreas) && ReadPrefsNumber(in, p.joinSize);
}

} // namespace

std::string TorvinPrefsPath()
{
    return PrefsFilePath(RoamingAppDataFolder(), "", kTorvinPrefsName);
}

void ReadTorvinPrefs(std::istream& in, _STorvinParams& p)
{
    ReadFirstLine(in, p);
    in.get(); // the line end after joinSize

    // Line 2: the palette path, at most 255 characters; a longer line stops the reading.
    std::memset(p.paletteFile, 0, sizeof(p.paletteFile));
    in.getline(p.paletteFile, std::streamsize(sizeof(p.paletteFile)));

    // Line 3. A file that ends inside the palette line turns the clean-up on.
    if (in.eof())
        p.paintGreyPixels = 1;
    else
        ReadFlag(in, p.paintGreyPixels);

    if (!p.IsValid())
        p.SetDefaults();
}

void WriteTorvinPrefs(std::ostream& out, const _STorvinParams& p)
{
    const auto flag = [&out](uint8_t value) { out.put(char(value)); };
    const auto colour = [&out](const RGBColor& c) { out << c.red << ' ' << c.green << ' ' << c.blue; };

    out << p.signature << ' ' << p.version << ' ';
    colour(p.fillColor);
    out << ' ' << p.tolerance << ' ';
    flag(p.reservedFlag);
    out << ' ';
    flag(p.randomColors);
    out << ' ';
    flag(p.measureArea);
    out << ' ';
    flag(p.flagAreas);
    out << ' ';
    colour(p.flagColor);
    out << ' ' << p.flagSize << ' ';
    flag(p.joinAreas);
    out << ' ' << p.joinSize << '\n';
    out.write(p.paletteFile, std::streamsize(strnlen(p.paletteFile, sizeof(p.paletteFile))));
    out << '\n';
    flag(p.paintGreyPixels);
    out << '\n';
}

void LoadPrefs(CTorvinParams& params)
{
    ReadPrefsFile(TorvinPrefsPath(), PathEncoding::Utf8,
                  [&params](std::istream& in) { ReadTorvinPrefs(in, params); });
}

void SavePrefs(const CTorvinParams& params)
{
    WritePrefsFile(TorvinPrefsPath(), PathEncoding::Utf8,
                   [&params](std::ostream& out) { WriteTorvinPrefs(out, params); });
}
