/*
 * Derives the user's presets path elements from the host's presets folder elements, working only
 * on UTF-8 texts.
 */
#include "PresetsFolders.h"

namespace {

constexpr const char* kPresets = "Presets";
constexpr const char* kMakerFolder = "Adobe";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::string HostFolderName(const std::string& name)
{
    const std::size_t parenthesis = name.find('(');
    if (parenthesis == std::string::npos || parenthesis == 0)
        return name;
    // The character before the parenthesis goes too; in UTF-8 that may be several bytes.
    std::size_t end = parenthesis - 1;
    // Steps back over continuation bytes so that the cut lands on a character's lead byte; "Host 7
    // (x64)" has "(" at 7, so the cut keeps bytes 0..5.
    while (end > 0 && IsContinuationByte(name[end]))
        --end;
    return name.substr(0, end);
}

std::vector<std::string> UserPresetsElements(const std::vector<std::string>& hostFolderElements)
{
    // Scans from the last element backwards, so the deepest "Presets" is the one matched.
    for (std::size_t i = hostFolderElements.size(); i-- > 0;) {
        if (hostFolderElements[i] != kPresets)
            continue;
        if (i == 0)
            return {};
        return {kMakerFolder, HostFolderName(hostFolderElements[i - 1]), hostFolderElements[i]};
    }
    return {};
}
