// The search of the two swatch folders: which entries are swatch files, the user's folder
// found from the host's, and both folders listed in turn. The host's suites are stand-ins
// that answer a folder of the test's own; the roaming folder is the test's configuration
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "../ConfigFolder.h"
#include "colour/PaletteDiscovery.h"
#include "framework/PluginEntry.h"

namespace fs = boost::filesystem;

namespace {

std::string gHostPresets;

SPErr PresetsFolderSpec(SPPlatformFileSpecification* spec)
{
    std::strncpy(spec->path, gHostPresets.c_str(), sizeof spec->path - 1);
    return kSPNoError;
}

void PathName(SPPlatformFileSpecification* spec, char* path, int16_t maxLength)
{
    std::strncpy(path, spec->path, size_t(maxLength) - 1);
}

PSGetFileListSuite5 MakeFileListSuite()
{
    PSGetFileListSuite5 suite{};
    suite.GetPresetsFolderSpec = PresetsFolderSpec;
    return suite;
}
const PSGetFileListSuite5 kFileListSuite = MakeFileListSuite();
const PSGetPathSuite1 kPathSuite{PathName};

using Found = std::vector<std::pair<std::string, std::string>>; // path, name

class PaletteDiscovery : public ::testing::Test {
protected:
    void SetUp() override { SetHostSuites(nullptr, &kFileListSuite, &kPathSuite); }
    void TearDown() override { SetHostSuites(nullptr, nullptr, nullptr); }

    // A presets folder whose "Color Swatches" holds these files (and folders, ending in /).
    static std::string MakePresets(const fs::path& presets, const std::vector<std::string>& entries)
    {
        const fs::path swatches = presets / "Color Swatches";
        fs::create_directories(swatches);
        for (const std::string& entry : entries) {
            if (entry.back() == '/')
                fs::create_directories(swatches / entry.substr(0, entry.size() - 1));
            else
                WriteFileBytes((swatches / entry).string(), std::string("\0\1\0\0", 4));
        }
        return presets.string();
    }

    static Found Search()
    {
        Found found;
        SearchPaletteFolders([&](const std::string& path, const std::string& name) { found.emplace_back(path, name); });
        return found;
    }

    ScopedConfigFolder config;
};

TEST_F(PaletteDiscovery, OnlyEntriesEndingInLowerCaseAcoAreListed)
{
    gHostPresets = MakePresets(fs::path(config.Root()) / "Host" / "Presets",
                               {"a.aco", "B.ACO", "c.Aco", "d.aco.txt", "notes.txt", "x.aco/", "y/", ".aco"});
    Found found = Search();
    std::sort(found.begin(), found.end());
    const std::string folder = gHostPresets + "/Color Swatches/";
    // A folder named like a swatch file is listed (choosing it gives an empty palette), and
    // so is a file named just ".aco": its extension is its whole name.
    EXPECT_EQ(found, (Found{{folder + ".aco", ".aco"}, {folder + "a.aco", "a.aco"}, {folder + "x.aco", "x.aco"}}));
}

TEST_F(PaletteDiscovery, TheUsersFolderComesFirstUnderTheHostsNameWithoutItsParenthesis)
{
    gHostPresets = MakePresets(fs::path(config.Root()) / "Apps" / "Host 7 (x64)" / "Presets", {"host.aco"});
    const std::string user = MakePresets(fs::path(config.Folder()) / "Adobe" / "Host 7" / "Presets", {"user.aco"});
    EXPECT_EQ(GetUserPresetsFolder().string(), user);
    EXPECT_EQ(Search(), (Found{{user + "/Color Swatches/user.aco", "user.aco"},
                               {gHostPresets + "/Color Swatches/host.aco", "host.aco"}}));
}

TEST_F(PaletteDiscovery, TheSameFolderReachedBothWaysIsListedTwice)
{
    // The host's presets folder lies where the user's would be.
    gHostPresets = MakePresets(fs::path(config.Folder()) / "Adobe" / "Host" / "Presets", {"flats.aco"});
    const std::pair<std::string, std::string> file{gHostPresets + "/Color Swatches/flats.aco", "flats.aco"};
    EXPECT_EQ(Search(), (Found{file, file}));
}

TEST_F(PaletteDiscovery, MissingFoldersAndAMissingHostFolderListNothing)
{
    gHostPresets = (fs::path(config.Root()) / "Nowhere" / "Presets").string();
    EXPECT_TRUE(Search().empty());
    // Without the host's folder the user's is the roaming folder itself.
    gHostPresets.clear();
    EXPECT_EQ(GetUserPresetsFolder().string(), config.Folder());
    MakePresets(config.Folder(), {"roaming.aco"});
    EXPECT_EQ(Search(), (Found{{config.Folder() + "/Color Swatches/roaming.aco", "roaming.aco"}}));
}

TEST_F(PaletteDiscovery, AHostWithoutEitherSuiteHasNoPresetsFolder)
{
    gHostPresets = "/somewhere/Presets";
    SetHostSuites(nullptr, &kFileListSuite, nullptr);
    EXPECT_EQ(GetHostPresetsFolder(), "");
    SetHostSuites(nullptr, nullptr, &kPathSuite);
    EXPECT_EQ(GetHostPresetsFolder(), "");
    SetHostSuites(nullptr, &kFileListSuite, &kPathSuite);
    EXPECT_EQ(GetHostPresetsFolder(), "/somewhere/Presets");
}

} // namespace
