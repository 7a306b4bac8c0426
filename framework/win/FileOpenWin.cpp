#include "framework/FileOpen.h"

#include "WideText.h"

namespace {

bool OpenWide(std::filebuf& file, const std::wstring& wide, std::ios::openmode mode)
{
    // The runtime opens through _wfopen, which shares the file with readers and writers.
    return !wide.empty() && file.open(wide.c_str(), mode | std::ios::binary) != nullptr;
}

} // namespace

bool OpenFileBuf(std::filebuf& file, const std::string& path, PathEncoding encoding,
                 std::ios::openmode mode)
{
    switch (encoding) {
    case PathEncoding::Utf8:
        return OpenWide(file, WideFromNarrow(path.c_str(), CP_UTF8), mode);
    case PathEncoding::SystemCodePage:
        return OpenWide(file, WideFromNarrow(path.c_str(), CP_ACP), mode);
    case PathEncoding::CodePageOrUtf8:
        // A text that is valid in both and names a file both ways is not to be expected.
        return OpenWide(file, StrictWideFromNarrow(path.c_str(), CP_ACP), mode) ||
               OpenWide(file, StrictWideFromNarrow(path.c_str(), CP_UTF8), mode);
    }
    return false;
}
