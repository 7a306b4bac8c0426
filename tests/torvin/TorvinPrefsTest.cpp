// Torvin's preferences file: its bytes on disk, every rule for damaged files and its path.
// When the parameters step loads and saves it: TorvinParamsTest.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ConfigFolder.h"
#include "framework/SettingsFilter.h"
#include "torvin/TorvinSettings.h"

namespace {

// Bytes with NULs and raw flag bytes, written as a literal.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    // N counts the literal's closing NUL, so only that one is dropped and the embedded NULs stay.
    return std::string(text, N - 1);
}

// The default record as saved: one line of blank-separated decimal fields with flags as raw bytes,
// an empty palette line, and a line holding the clean-up flag's raw byte, each ended by CRLF.
const std::string kDefaultFile = Bytes("1416779374 3 65535 65535 65535 0 \0 \0 \0 \0 "
                                       "65535 0 65535 20 \0 10\r\n\r\n\1\r\n");

std::string PrefsPath(const ScopedConfigFolder& config)
{
    // Named right after the folder's text, beside the folder rather than in it.
    return config.Folder() + "Torvin Prefs";
}

TEST(TorvinPrefs, TheFileLiesBesideTheFolderUnderANameThatContinuesIt)
{
    const ScopedConfigFolder config;
    EXPECT_EQ(SettingsPrefsPath<TorvinSettings>(), PrefsPath(config));
}

TEST(TorvinPrefs, SavedBytes)
{
    const ScopedConfigFolder config;
    TorvinSettings p;
    SavePrefs(p);
    EXPECT_EQ(FileBytes(PrefsPath(config)), kDefaultFile);

    // Flags are the field's byte itself: random colours is a byte 1 between two blanks.
    p.randomColors = 1;
    p.joinAreas = 1;
    p.paintGreyPixels = 0;
    p.tolerance = 12;
    p.flagSize = 1000;
    p.fillColor = {1, 22, 333};
    std::strcpy(p.paletteFile, "C:\\Swatches\\Comic Flats.aco");
    SavePrefs(p);
    // Tolerance 12, the fill 1 22 333, flagSize 1000 and joinAreas' \1 before joinSize 10 land on
    // line one, the path on line two, and paintGreyPixels 0 as a raw \0 on line three.
    EXPECT_EQ(FileBytes(PrefsPath(config)),
              Bytes("1416779374 3 1 22 333 12 \0 \1 \0 \0 65535 0 65535 1000 \1 10\r\n"
                    "C:\\Swatches\\Comic Flats.aco\r\n\0\r\n"));
}

TEST(TorvinPrefs, ReadingDamagedFiles)
{
    // Line one of a valid file with tolerance 40 and joinSize 80; the cases append to it, cut it
    // or alter it.
    const std::string line1 = Bytes("1416779374 3 1 2 3 40 \0 \1 \1 \1 4 5 6 70 \1 80");
    const std::string palette300(300, 'p');
    struct Case {
        const char* name;
        std::string bytes;
        // Expected after loading over a record with tolerance 99, palette "old" and the
        // clean-up off.
        uint16_t tolerance;
        std::string palette;
        uint8_t paintGreyPixels;
        uint32_t joinSize;
    } cases[] = {
        {"whole file", line1 + "\r\nC:\\a.aco\r\n\1\r\n", 40, "C:\\a.aco", 1, 80},
        {"LF line ends read alike", line1 + "\nC:\\a.aco\n\1\n", 40, "C:\\a.aco", 1, 80},
        {"another signature: all defaults, palette included",
         "1416779375" + line1.substr(10) + Bytes("\r\nC:\\a.aco\r\n\0\r\n"), 0, "", 1, 10},
        {"version 2: all defaults", "1416779374 2" + line1.substr(12) + Bytes("\r\nx\r\n\0\r\n"),
         0, "", 1, 10},
        {"300-character palette line: 255 kept, the clean-up flag kept",
         line1 + "\r\n" + palette300 + "\r\n\1\r\n", 40, std::string(255, 'p'), 0, 80},
        {"file ends inside line 2: clean-up on", line1 + "\r\nC:\\a.aco", 40,
         "C:\\a.aco", 1, 80},
        {"file ends right after line 2: clean-up kept", line1 + "\r\nC:\\a.aco\r\n",
         40, "C:\\a.aco", 0, 80},
        {"unreadable value stops the reading, the path is still cleared",
         Bytes("1416779374 3 1 2 3 x0 \0 \1 \1 \1 4 5 6 70 \1 80\r\nC:\\a.aco\r\n\1\r\n"), 99, "", 0, 10},
        {"file ends inside line 1: clean-up on", "1416779374 3 1 2", 99, "", 1, 10},
    };
    // Worked from the cases: a foreign signature or version 2 loads defaults, clearing the palette
    // to "" and setting the clean-up to 1; a bad number such as x0 stops at tolerance, leaving 99,
    // the clean-up 0 and joinSize 10, yet clears the path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedConfigFolder config;
        WriteFileBytes(PrefsPath(config), c.bytes);
        TorvinSettings p;
        p.tolerance = 99;
        std::strcpy(p.paletteFile, "old");
        p.paintGreyPixels = 0;
        LoadPrefs(p);
        // Every damaged file still leaves a record that passes IsValid.
        EXPECT_TRUE(p.IsValid());
        EXPECT_EQ(p.tolerance, c.tolerance);
        EXPECT_EQ(std::string(p.paletteFile), c.palette);
        EXPECT_EQ(p.paintGreyPixels, c.paintGreyPixels);
        EXPECT_EQ(p.joinSize, c.joinSize);
    }
}

TEST(TorvinPrefs, AWholeFileRestoresEveryField)
{
    const ScopedConfigFolder config;
    TorvinSettings saved;
    saved.fillColor = {65535, 32768, 1};
    saved.tolerance = 100;
    saved.reservedFlag = 7;
    saved.randomColors = 1;
    saved.measureArea = 1;
    saved.flagAreas = 1;
    saved.flagColor = {0, 65535, 0};
    saved.flagSize = 0;
    saved.joinAreas = 1;
    saved.joinSize = 1000;
    saved.paintGreyPixels = 0;
    // 255 'q' characters fill the palette to its longest readable length.
    std::memset(saved.paletteFile, 'q', 255);
    SavePrefs(saved);
    TorvinSettings loaded;
    LoadPrefs(loaded);
    // Byte for byte, so reservedFlag and the longest path both survive the text round trip.
    EXPECT_EQ(std::memcmp(static_cast<const TorvinSettings*>(&saved),
                          static_cast<const TorvinSettings*>(&loaded), sizeof(TorvinSettings)),
              0);
}

TEST(TorvinPrefs, AMissingFileChangesNothing)
{
    const ScopedConfigFolder config;
    TorvinSettings p;
    p.tolerance = 55;
    std::strcpy(p.paletteFile, "kept");
    // The fresh folder holds no file, so loading must neither change the record nor create one.
    LoadPrefs(p);
    EXPECT_EQ(p.tolerance, 55);
    EXPECT_STREQ(p.paletteFile, "kept");
    EXPECT_FALSE(FileExists(PrefsPath(config)));
}

} // namespace
