// CPSPalette reading swatch files built byte by byte, and the conversion inputs.
#include "colour/Palette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// Found by argument-dependent lookup, so they live where SwatchEntry does.
static bool operator==(const SwatchEntry& a, const SwatchEntry& b)
{
    // Entries compare equal only when the space and all four component words match, including a
    // fourth word that the space may not use, so a read entry must carry exactly the words
    // written.
    return a.colorSpace == b.colorSpace && a.components[0] == b.components[0] &&
           a.components[1] == b.components[1] && a.components[2] == b.components[2] &&
           a.components[3] == b.components[3];
}

// Lets gtest failure messages show an entry as its space and four words instead of raw bytes.
static std::ostream& operator<<(std::ostream& out, const SwatchEntry& e)
{
    return out << "{" << e.colorSpace << ": " << e.components[0] << " " << e.components[1] << " "
               << e.components[2] << " " << e.components[3] << "}";
}

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Words go out big-endian, high byte first: 0xCE00 becomes 0xCE, 0x00.
void PutWord(Bytes& bytes, uint16_t word)
{
    bytes.push_back(uint8_t(word >> 8));
    bytes.push_back(uint8_t(word & 0xFF));
}

// A first section: version, count, then the entries' words as given.
Bytes SwatchFile(uint16_t version, uint16_t count, std::initializer_list<SwatchEntry> entries = {})
{
    // The count is written as given, not taken from the entries, so a case can claim more or fewer
    // entries than follow; each entry adds five words, ten bytes.
    Bytes bytes;
    PutWord(bytes, version);
    PutWord(bytes, count);
    for (const SwatchEntry& e : entries) {
        PutWord(bytes, e.colorSpace);
        for (uint16_t c : e.components)
            PutWord(bytes, c);
    }
    return bytes;
}

Bytes Concat(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A file in the temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const Bytes& bytes)
    {
        // The run's random seed plus a process-wide serial keeps names apart when several files
        // are alive at once, as in the round-and-round test.
        static std::atomic<int> serial{0};
        path = fs::temp_directory_path() /
               ("palette-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + std::to_string(serial++) + ".aco");
        // The stream closes at the end of the constructor, so the bytes are on disk before a
        // palette opens the path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~TempFile() { fs::remove(path); }
    std::string Path() const { return path.string(); }

private:
    fs::path path;
};

// The entries of a palette in the order NextSwatch hands them out.
std::vector<SwatchEntry> Contents(CPSPalette& palette)
{
    std::vector<SwatchEntry> out;
    // Exactly Size() calls on a fresh palette give one full round from the first entry; an empty
    // palette gives none.
    for (size_t i = 0; i < palette.Size(); ++i) {
        SwatchEntry e{};
        palette.NextSwatch(e);
        out.push_back(e);
    }
    return out;
}

const SwatchEntry kRed{0, {0xFFFF, 0, 0, 0}};
const SwatchEntry kLab{7, {5000, 0xCE00, 12700, 0}};
const SwatchEntry kGrey{8, {2500, 0, 0, 0}};
const SwatchEntry kOddSpace{3, {1, 2, 3, 4}};

TEST(Palette, ReadsCompleteEntriesOfTheFirstSection)
{
    const Bytes threeEntries = SwatchFile(1, 3, {kRed, kLab, kGrey});
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<SwatchEntry> expected;
    };
    // The count governs: count 0 with entries after it lists nothing, and count 5 with three whole
    // entries plus five stray bytes, less than one ten-byte entry, lists three. Versions 0 to 2
    // are read, only the first section counts, and versions 3 and 65535 give nothing.
    const Case cases[] = {
        {"empty file", {}, {}},
        {"one byte", {0x00}, {}},
        {"count cut short", {0x00, 0x01, 0x00}, {}},
        {"count 0", SwatchFile(1, 0), {}},
        {"count 0 with entries after it", SwatchFile(1, 0, {kRed}), {}},
        {"version 0", SwatchFile(0, 2, {kRed, kGrey}), {kRed, kGrey}},
        {"version 1", threeEntries, {kRed, kLab, kGrey}},
        {"version 2 with a named section after", Concat(SwatchFile(2, 1, {kLab}), SwatchFile(2, 1, {kRed})),
         {kLab}},
        {"count 5, three whole entries and part of a fourth",
         Concat(SwatchFile(1, 5, {kRed, kLab, kGrey}), {0x00, 0x00, 0x12, 0x34, 0x56}), {kRed, kLab, kGrey}},
        {"count 65535 on a header alone", SwatchFile(1, 65535), {}},
        {"version 3", SwatchFile(3, 3, {kRed, kLab, kGrey}), {}},
        {"version 65535", SwatchFile(0xFFFF, 1, {kRed}), {}},
        {"unknown colour space kept", SwatchFile(1, 2, {kOddSpace, kRed}), {kOddSpace, kRed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.bytes);
        CPSPalette palette(file.Path());
        // Checks that IsEmpty agrees with the contents, not only that the contents match.
        EXPECT_EQ(palette.IsEmpty(), c.expected.empty());
        EXPECT_EQ(Contents(palette), c.expected);
    }
}

TEST(Palette, UnreadablePathGivesEmptyPalette)
{
    CPSPalette missing((fs::temp_directory_path() / "no-such-palette-file.aco").string());
    EXPECT_TRUE(missing.IsEmpty());
    CPSPalette folder(fs::temp_directory_path().string());
    EXPECT_TRUE(folder.IsEmpty());
    // The cast picks the pointer overload; a null pointer must not reach a std::string
    // constructor.
    CPSPalette nullPath(static_cast<const char*>(nullptr));
    EXPECT_TRUE(nullPath.IsEmpty());

    // NextSwatch on an empty palette leaves the out value alone.
    SwatchEntry out = kOddSpace;
    missing.NextSwatch(out);
    EXPECT_EQ(out, kOddSpace);
}

TEST(Palette, HandsOutSwatchesRoundAndRound)
{
    TempFile one(SwatchFile(1, 1, {kGrey}));
    CPSPalette single(one.Path());
    for (int i = 0; i < 3; ++i) {
        SwatchEntry out{};
        single.NextSwatch(out);
        EXPECT_EQ(out, kGrey) << "call " << i;
    }

    TempFile three(SwatchFile(1, 3, {kRed, kLab, kGrey}));
    CPSPalette palette(three.Path());
    // Seven calls over three entries wrap after the third back to the first.
    const SwatchEntry expected[] = {kRed, kLab, kGrey, kRed, kLab, kGrey, kRed};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SwatchEntry out{};
        palette.NextSwatch(out);
        EXPECT_EQ(out, expected[i]) << "call " << i;
    }
}

TEST(Palette, ConversionInputsPerColourSpace)
{
    struct Case {
        const char* name;
        SwatchEntry swatch;
        int16_t hostSpace;
        int16_t expected[4];
    };
    // The expectations trace as follows: RGB and CMYK take each word's high byte (0x1234 gives
    // 0x12); HSB hue matches whole division by 182 (65535 gives 360, 181 gives 0); Lab and grey
    // lightness match L*256/10000 truncated (10000 gives 256, 77 gives 1); Lab a and b are
    // hundredths truncated toward zero plus 128 (-199 gives -1, then 127).
    const Case cases[] = {
        {"RGB takes high bytes", {0, {0xFF80, 0x1234, 0x00FF, 0xFFFF}}, 0, {255, 0x12, 0, 0}},
        {"HSB full hue is 360 degrees", {1, {65535, 0x8000, 0xFFFF, 0xFFFF}}, 1, {360, 128, 255, 0}},
        {"HSB hue truncates", {1, {181, 0, 0, 0}}, 1, {0, 0, 0, 0}},
        {"HSB hue 182 is one degree", {1, {182, 0, 0, 0}}, 1, {1, 0, 0, 0}},
        {"CMYK takes four high bytes", {2, {0x0100, 0x7FFF, 0x8000, 0xFF00}}, 2, {1, 0x7F, 0x80, 0xFF}},
        {"Lab extremes", {7, {10000, uint16_t(-12800), 12700, 999}}, 3, {256, 0, 255, 0}},
        {"Lab a and b truncate towards zero", {7, {38, uint16_t(-199), 199, 0}}, 3, {0, 127, 129, 0}},
        {"grey lightness", {8, {10000, 5, 6, 7}}, 4, {256, 0, 0, 0}},
        {"grey truncates", {8, {77, 0, 0, 0}}, 4, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostColorSpace(c.swatch), c.hostSpace);
        // Pre-filling with -9 exposes any component the conversion leaves unwritten, including the
        // fourth, which must become 0.
        int16_t out[4] = {-9, -9, -9, -9};
        EXPECT_TRUE(SwatchComponents(c.swatch, out));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << "component " << i;
    }
}

TEST(Palette, UnsupportedColourSpacesAreNotConverted)
{
    // These spaces get no host space and no conversion, even though a palette keeps such entries
    // when reading, as kOddSpace shows.
    for (uint16_t space : {3, 4, 5, 6, 9, 10, 0xFFFF}) {
        SCOPED_TRACE("space " + std::to_string(space));
        const SwatchEntry swatch{space, {1000, 2000, 3000, 4000}};
        EXPECT_EQ(HostColorSpace(swatch), -1);
        int16_t out[4] = {-9, -9, -9, -9};
        EXPECT_FALSE(SwatchComponents(swatch, out));
    }
}

} // namespace
