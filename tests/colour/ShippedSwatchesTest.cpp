// The swatch files pihost ships in its Presets folder: what make-swatches writes, read the
// way a host reads swatch files, and usable as flats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "../ConfigFolder.h"
#include "colour/Palette.h"

namespace fs = boost::filesystem;

namespace {

const fs::path kShipped = fs::path(KORVANE_PRESETS_SOURCE) / "Color Swatches";

std::vector<fs::path> ShippedFiles()
{
    std::vector<fs::path> files;
    for (fs::directory_iterator entry(kShipped), end; entry != end; ++entry)
        files.push_back(entry->path());
    std::sort(files.begin(), files.end());
    return files;
}

unsigned Word(const std::string& bytes, size_t at)
{
    return (unsigned(uint8_t(bytes.at(at))) << 8) | uint8_t(bytes.at(at + 1));
}

TEST(ShippedSwatches, TheGeneratorWritesTheShippedFilesAgain)
{
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("korvane-swatches-%%%%-%%%%");
    fs::create_directories(folder);
    const std::string command = std::string(KORVANE_MAKE_SWATCHES) + " '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_FALSE(ShippedFiles().empty());
    for (const fs::path& shipped : ShippedFiles()) {
        SCOPED_TRACE(shipped.filename().string());
        EXPECT_EQ(FileBytes((folder / shipped.filename()).string()), FileBytes(shipped.string()));
    }
    fs::remove_all(folder);
}

// Flats must be told apart at a glance, must not be taken for line art (near black) or for
// the paper Torvin fills (white within any tolerance it allows), and must not be the flag
// colour. Both sections, colours and then names, are as a host writes them.
TEST(ShippedSwatches, EveryFlatIsUsableAndNamed)
{
    for (const fs::path& shipped : ShippedFiles()) {
        SCOPED_TRACE(shipped.filename().string());
        const std::string bytes = FileBytes(shipped.string());
        std::istringstream in(bytes);
        CPSPalette palette(in);
        ASSERT_FALSE(palette.IsEmpty());

        std::vector<std::vector<int>> colours;
        for (size_t n = 0; n < palette.Size(); ++n) {
            SwatchEntry swatch{};
            palette.NextSwatch(swatch);
            ASSERT_EQ(swatch.colorSpace, 0); // RGB
            std::vector<int> rgb{swatch.components[0] >> 8, swatch.components[1] >> 8, swatch.components[2] >> 8};
            SCOPED_TRACE(::testing::PrintToString(rgb));
            EXPECT_GE(*std::max_element(rgb.begin(), rgb.end()), 200);
            EXPECT_LT(*std::min_element(rgb.begin(), rgb.end()), 155);
            EXPECT_NE(rgb, (std::vector<int>{255, 0, 255}));
            for (const std::vector<int>& other : colours) {
                int apart = 0;
                for (int k = 0; k < 3; ++k)
                    apart = std::max(apart, std::abs(rgb[size_t(k)] - other[size_t(k)]));
                EXPECT_GE(apart, 30) << "too close to " << ::testing::PrintToString(other);
            }
            colours.push_back(rgb);
        }

        // The second section repeats the colours, each with a UTF-16 name, and ends the file.
        size_t at = 4 + 10 * colours.size();
        ASSERT_EQ(Word(bytes, at), 2u);
        ASSERT_EQ(Word(bytes, at + 2), colours.size());
        at += 4;
        for (size_t n = 0; n < colours.size(); ++n) {
            EXPECT_EQ(bytes.substr(at, 10), bytes.substr(4 + 10 * n, 10));
            const unsigned units = (Word(bytes, at + 10) << 16) | Word(bytes, at + 12);
            EXPECT_GT(units, 1u);
            at += 14 + 2 * size_t(units);
            EXPECT_EQ(Word(bytes, at - 2), 0u); // the terminator
        }
        EXPECT_EQ(at, bytes.size());
    }
}

} // namespace
