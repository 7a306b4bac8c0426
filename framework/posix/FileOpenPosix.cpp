#include "framework/FileOpen.h"

// Paths are bytes here, whatever their encoding.
bool OpenFileBuf(std::filebuf& file, const std::string& path, PathEncoding,
                 std::ios::openmode mode)
{
    return file.open(path, mode | std::ios::binary) != nullptr;
}
