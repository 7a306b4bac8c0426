// Opening a file by a narrow path whose encoding the caller knows. On Windows the path is
// turned into the system's wide form, so folders with letters outside the code page work.
#pragma once

#include <fstream>
#include <ios>
#include <string>

// The shell's two folder lookups give their texts in different encodings. Paths that a
// filter keeps in its records (a palette file) are in the system's code page where it can
// hold them, as hosts and scripts hand them over, and in UTF-8 where it cannot; such a
// text is tried both ways. Elsewhere than on Windows every path is its bytes.
enum class PathEncoding { Utf8, SystemCodePage, CodePageOrUtf8 };

// Opens `path` in binary for `mode`; false when it cannot be opened. Other processes may
// read and write the file meanwhile.
bool OpenFileBuf(std::filebuf& file, const std::string& path, PathEncoding encoding,
                 std::ios::openmode mode);
