#include "PaletteDiscovery.h"

#include <exception>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "PresetsFolders.h"
#include "framework/PathText.h"
#include "framework/PluginEntry.h"
#include "framework/ShellServices.h"

namespace fs = boost::filesystem;

namespace {

constexpr const char* kSwatchFolder = "Color Swatches";
// The path suite writes into a buffer of this many bytes, terminator included.
constexpr int16_t kHostPathSize = 260;

bool IsSwatchFile(const fs::path& entry)
{
    static const fs::path swatchExtension(".aco");
    return entry.extension().native() == swatchExtension.native();
}

} // namespace

std::string GetHostPresetsFolder()
{
    const PSGetFileListSuite5* fileList = FileListSuite();
    const PSGetPathSuite1* pathSuite = PathSuite();
    if (fileList == nullptr || pathSuite == nullptr || fileList->GetPresetsFolderSpec == nullptr ||
        pathSuite->GetPathName == nullptr)
        return std::string();
    // What the two routines answer tells nothing more: an empty text is no folder.
    SPPlatformFileSpecification spec{};
    fileList->GetPresetsFolderSpec(&spec);
    char path[kHostPathSize] = {};
    pathSuite->GetPathName(&spec, path, kHostPathSize);
    path[kHostPathSize - 1] = '\0';
    return std::string(path);
}

fs::path GetUserPresetsFolder()
{
    fs::path roaming;
    if (!PathFromText(RoamingAppDataFolder(), PathEncoding::Utf8, roaming))
        roaming.clear();

    fs::path host;
    if (!PathFromText(GetHostPresetsFolder(), PathEncoding::SystemCodePage, host))
        return roaming;
    // The rule works on texts: each element of the host's folder as UTF-8.
    std::vector<std::string> elements;
    for (const fs::path& element : host) {
        std::string text;
        if (!Utf8FromPath(element, text))
            return roaming;
        elements.push_back(text);
    }
    fs::path folder = roaming;
    for (const std::string& element : UserPresetsElements(elements)) {
        fs::path part;
        if (!PathFromText(element, PathEncoding::Utf8, part))
            return roaming;
        folder /= part;
    }
    return folder;
}

void ListSwatchFolder(const fs::path& presetsFolder, const PaletteSink& sink)
{
    try {
        const fs::path folder = presetsFolder / kSwatchFolder;
        for (fs::directory_iterator entry(folder), end; entry != end; ++entry) {
            const fs::path& found = entry->path();
            if (!IsSwatchFile(found))
                continue;
            std::string path;
            std::string name;
            if (!KeptTextFromPath(found, path) || !Utf8FromPath(found.filename(), name))
                return;
            sink(path, name);
        }
    } catch (const std::exception&) {
        // A folder that is missing or cannot be read is skipped; the next one is listed.
    }
}

void SearchPaletteFolders(const PaletteSink& sink)
{
    ListSwatchFolder(GetUserPresetsFolder(), sink);
    fs::path host;
    if (PathFromText(GetHostPresetsFolder(), PathEncoding::SystemCodePage, host))
        ListSwatchFolder(host, sink);
}
