#include "SarvelPrefs.h"

#include <istream>
#include <ostream>

#include "framework/PrefsFile.h"
#include "framework/ShellServices.h"

namespace {

// A number after any blanks; the field keeps its value when none can be read.
template <typename Number>
bool ReadNumber(std::istream& in, Number& field)
{
    Number value{};
    if (!(in >> value))
        return false;
    field = value;
    return true;
}

bool ReadCharacter(std::istream& in, char& field)
{
    char value = 0;
    if (!(in >> value))
        return false;
    field = value;
    return true;
}

} // namespace

std::string SarvelPrefsPath()
{
    return PrefsFilePath(AppDataFolder(), FolderSeparator(), kSarvelPrefsName);
}

void ReadSarvelPrefs(std::istream& in, _SSarvelParams& p)
{
    if (std::istream::traits_type::eq_int_type(in.peek(), std::istream::traits_type::eof()))
        return;
    // The stream stays failed after the first value it cannot read; the rest is skipped.
    if (ReadNumber(in, p.signature) && ReadNumber(in, p.version) && ReadNumber(in, p.maxDepth))
        ReadCharacter(in, p.paintRemainder);
    in.get();
    if (p.version != kSarvelParamsVersion || p.signature != kSarvelSignature)
        p = _SSarvelParams{};
}

void WriteSarvelPrefs(std::ostream& out, const _SSarvelParams& p)
{
    out << p.signature << ' ' << p.version << ' ' << p.maxDepth << ' ';
    out.put(p.paintRemainder);
    out << ' ';
}

void LoadPrefs(CSarvelParams& params)
{
    ReadPrefsFile(SarvelPrefsPath(), PathEncoding::SystemCodePage,
                  [&params](std::istream& in) { ReadSarvelPrefs(in, params); });
}

void SavePrefs(const CSarvelParams& params)
{
    WritePrefsFile(SarvelPrefsPath(), PathEncoding::SystemCodePage,
                   [&params](std::ostream& out) { WriteSarvelPrefs(out, params); });
}
