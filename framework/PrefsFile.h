// What the two preferences files share: where a file lies and how it is opened. The files
// are text as Windows reads and writes it (a line end is CR LF on disk, LF to the formats),
// on every platform alike, so that both builds read and write the same bytes. The formats
// themselves read and write plain streams and live with each filter's settings.
#pragma once

#include <functional>
#include <istream>
#include <streambuf>
#include <string>

#include "FileOpen.h"

// The folder text, the separator and the name joined; the bare name, which the system
// resolves against the current folder, when the folder text is empty.
std::string PrefsFilePath(const std::string& folder, const char* separator, const char* name);

// Reads the file through `read`, as text and in the classic locale. False, without calling
// `read`, when the file cannot be opened.
bool ReadPrefsFile(const std::string& path, PathEncoding encoding,
                   const std::function<void(std::istream&)>& read);

// Creates or truncates the file and writes what `write` puts out, as text and in the
// classic locale. False when the file cannot be created or written.
bool WritePrefsFile(const std::string& path, PathEncoding encoding,
                    const std::function<void(std::ostream&)>& write);

// The formats' values: a number, or a single character, after any blanks. A value that
// cannot be read leaves its field as it was and the stream failed, so that every later
// read fails too.
template <typename Number>
bool ReadPrefsNumber(std::istream& in, Number& field)
{
    Number value{};
    if (!(in >> value))
        return false;
    field = value;
    return true;
}

inline bool ReadPrefsCharacter(std::istream& in, char& field)
{
    char value = 0;
    if (!(in >> value))
        return false;
    field = value;
    return true;
}

// Reading as text: a CR directly before LF is dropped; every other byte passes unchanged.
class TextReadBuf : public std::streambuf {
public:
    explicit TextReadBuf(std::streambuf& source) : source_(source) {}

protected:
    int_type underflow() override;

private:
    std::streambuf& source_;
    char current_ = 0;
};

// Writing as text: every LF goes out as CR LF.
class TextWriteBuf : public std::streambuf {
public:
    explicit TextWriteBuf(std::streambuf& sink) : sink_(sink) {}

protected:
    int_type overflow(int_type c) override;
    int sync() override { return sink_.pubsync(); }

private:
    std::streambuf& sink_;
};
