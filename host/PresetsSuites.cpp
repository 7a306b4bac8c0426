#include "PresetsSuites.h"

#include <cstring>

namespace pihost {
namespace {

SPErr Unimplemented() { return kSPUnimplementedError; }
SPErr BrowseUrl(const char*) { return kSPUnimplementedError; }

SPErr GetPresetsFolderSpec(SPPlatformFileSpecification* spec)
{
    if (spec == nullptr)
        return kSPBadParameterError;
    std::memset(spec->path, 0, sizeof spec->path);
    const std::string folder = CurrentPresetsFolder();
    // A path that does not fit is not handed out cut: a cut path names another folder.
    if (folder.size() >= sizeof spec->path)
        return kSPBadParameterError;
    std::memcpy(spec->path, folder.data(), folder.size());
    return kSPNoError;
}

void GetPathName(SPPlatformFileSpecification* spec, char* path, int16_t maxLength)
{
    if (spec == nullptr || path == nullptr || maxLength <= 0)
        return;
    const size_t length = strnlen(spec->path, sizeof spec->path);
    // A path longer than the buffer leaves it empty rather than cut.
    const size_t copied = length < size_t(maxLength) ? length : 0;
    std::memcpy(path, spec->path, copied);
    path[copied] = '\0';
}

const PSGetFileListSuite5 gFileListSuite{
    Unimplemented, Unimplemented, Unimplemented, BrowseUrl,     Unimplemented,        Unimplemented, Unimplemented,
    Unimplemented, Unimplemented, Unimplemented, Unimplemented, GetPresetsFolderSpec, Unimplemented,
};
const PSGetPathSuite1 gPathSuite{GetPathName};

} // namespace

const PSGetFileListSuite5* GetFileListSuite() { return &gFileListSuite; }
const PSGetPathSuite1* GetPathSuite() { return &gPathSuite; }

} // namespace pihost
