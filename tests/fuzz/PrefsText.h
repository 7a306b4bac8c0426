// Reading and writing a preferences format as the module does: the bytes pass through
// the file's text layer (CR LF on disk, LF to the format).
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "MemoryBuffer.h"
#include "framework/PrefsFile.h"

template <typename Record, typename Read>
void ReadAsText(const void* data, size_t size, Record& record, Read read)
{
    MemoryBuffer raw(static_cast<const uint8_t*>(data), size);
    TextReadBuf text(raw);
    std::istream in(&text);
    read(in, record);
}

template <typename Record, typename Write>
std::string WriteAsText(const Record& record, Write write)
{
    std::stringbuf file;
    TextWriteBuf text(file);
    std::ostream out(&text);
    write(out, record);
    out.flush();
    return file.str();
}
