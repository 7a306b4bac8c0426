// Opening a file by a narrow path whose encoding the caller knows. On Windows the path is
// turned into the system's wide form, so folders with letters outside the code page work.
#pragma once

#include <fstream>
#include <ios>
#include <string>

// The shell's two folder lookups give their texts in different encodings.
enum class PathEncoding { Utf8, SystemCodePage };

// Opens `path` in binary for `mode`; false when it cannot be opened. Other processes may
// read and write the file meanwhile.
bool OpenFileBuf(std::filebuf& file, const std::string& path, PathEncoding encoding,
                 std::ios::openmode mode);
