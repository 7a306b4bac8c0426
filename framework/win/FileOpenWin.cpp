#include "framework/FileOpen.h"

#include "WideText.h"

bool OpenFileBuf(std::filebuf& file, const std::string& path, PathEncoding encoding,
                 std::ios::openmode mode)
{
    const std::wstring wide =
        WideFromNarrow(path.c_str(), encoding == PathEncoding::Utf8 ? CP_UTF8 : CP_ACP);
    if (wide.empty())
        return false;
    // The runtime opens through _wfopen, which shares the file with readers and writers.
    return file.open(wide.c_str(), mode | std::ios::binary) != nullptr;
}
