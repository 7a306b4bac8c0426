/*
 * Opens the preferences files through OpenFileBuf and puts a text buffer between the stream and
 * the file, so the formats see LF while the disk holds CR LF. TextReadBuf keeps one character as
 * its whole get area and refills it on every read. TextWriteBuf has no put area, so every
 * character passes through overflow.
 */
#include "PrefsFile.h"

#include <istream>
#include <locale>
#include <ostream>

std::string PrefsFilePath(const std::string& folder, const char* separator, const char* name)
{
    // For example, "prefs", "/" and "a.txt" give "prefs/a.txt".
    return folder.empty() ? std::string(name) : folder + separator + name;
}

bool ReadPrefsFile(const std::string& path, PathEncoding encoding,
                   const std::function<void(std::istream&)>& read)
{
    std::filebuf file;
    if (!OpenFileBuf(file, path, encoding, std::ios::in))
        return false;
    TextReadBuf text(file);
    std::istream in(&text);
    // The classic locale keeps numbers free of the user's grouping and decimal marks.
    in.imbue(std::locale::classic());
    read(in);
    return true;
}

bool WritePrefsFile(const std::string& path, PathEncoding encoding,
                    const std::function<void(std::ostream&)>& write)
{
    std::filebuf file;
    if (!OpenFileBuf(file, path, encoding, std::ios::out | std::ios::trunc))
        return false;
    TextWriteBuf text(file);
    std::ostream out(&text);
    out.imbue(std::locale::classic());
    write(out);
    // The flush pushes buffered output through TextWriteBuf. A failed close also counts as
    // failure.
    out.flush();
    const bool isWritten = bool(out);
    return file.close() != nullptr && isWritten;
}

TextReadBuf::int_type TextReadBuf::underflow()
{
    int_type c = source_.sbumpc();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return c;
    // A CR followed by LF yields only the LF, and a CR on its own is passed through.
    if (c == '\r' && source_.sgetc() == '\n')
        c = source_.sbumpc();
    current_ = traits_type::to_char_type(c);
    setg(&current_, &current_, &current_ + 1);
    return traits_type::to_int_type(current_);
}

TextWriteBuf::int_type TextWriteBuf::overflow(int_type c)
{
    // An end-of-file value asks for nothing to be written, so it is answered as success.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    // The CR goes out first. If it cannot be written, the LF is not attempted.
    if (c == '\n' && traits_type::eq_int_type(sink_.sputc('\r'), traits_type::eof()))
        return traits_type::eof();
    return sink_.sputc(traits_type::to_char_type(c));
}
