/*
 * Locates, parses and prints the text preferences file that holds the settings. LoadPrefs and
 * SavePrefs hand the stream work to the framework's file helpers, which call ReadSarvelPrefs or
 * WriteSarvelPrefs on the opened stream.
 */
#include "SarvelPrefs.h"

#include <istream>
#include <ostream>

#include "framework/PrefsFile.h"
#include "framework/ShellServices.h"

std::string SarvelPrefsPath()
{
    return PrefsFilePath(AppDataFolder(), FolderSeparator(), kSarvelPrefsName);
}

void ReadSarvelPrefs(std::istream& in, _SSarvelParams& p)
{
    // An empty file changes nothing, not even through the validity test.
    if (std::istream::traits_type::eq_int_type(in.peek(), std::istream::traits_type::eof()))
        return;
    // The && chain stops at the first number that fails, so later fields keep their earlier
    // values, and paintRemainder is read only when all three numbers were read.
    if (ReadPrefsNumber(in, p.signature) && ReadPrefsNumber(in, p.version) &&
        ReadPrefsNumber(in, p.maxDepth))
        ReadPrefsCharacter(in, p.paintRemainder);
    in.get();
    // After a partial read this test sees the values the fields already held, not values from the
    // file.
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
