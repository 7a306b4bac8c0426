// The property list and terminology each built module carries, read back byte by byte by a
// parser of this test's own, and pihost's reader on damaged resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/ModuleResources.h"
#include "host/PluginModule.h"

namespace {

// The build folder holding every module and the pihost program, fixed when the test is compiled.
const std::string kDist = KORVANE_DIST_DIR;

// Walks a byte vector from the front. A read past the end yields 0xFFFFFFFF and still advances
// `at`, so the expectation on that value fails and Done() stays false, rather than the read
// stopping quietly.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    uint32_t U8() { return at < b.size() ? b[at++] : (at++, 0xFFFFFFFFu); }
    // The low byte goes into v in a statement of its own because two U8 calls inside one
    // expression would be unsequenced; this keeps words little-endian, so the bytes 01 00 read as
    // 1.
    uint32_t U16() { uint32_t v = U8(); return v | U8() << 8; }
    uint32_t U32() { uint32_t v = U16(); return v | U16() << 16; }
    // Codes are stored little-endian: read back as the characters they spell.
    std::string Code()
    {
        const uint32_t v = U32();
        // The most significant byte comes out first: the stored bytes '4','6','6','8' give v =
        // 0x38363634 and the string "8664".
        return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    // One length byte, then that many characters, with no padding skipped after them, which is how
    // the terminology lays out its strings; an empty string is the single byte 0.
    std::string Pascal()
    {
        const uint32_t n = U8();
        std::string s;
        for (uint32_t i = 0; i < n; ++i)
            s += char(U8());
        return s;
    }
    // True only when every byte was read and none past the end, so both trailing bytes and data
    // cut short fail.
    bool Done() const { return at == b.size(); }
};

// Opens the built module and returns its resource of `type` numbered 16000. EXPECT rather than
// ASSERT because gtest's ASSERT macros only return from void functions; on failure the empty
// vector then fails the checks that follow.
std::vector<uint8_t> Resource(const std::string& module, const char* type)
{
    pihost::PluginModule loaded;
    std::string error;
    EXPECT_TRUE(loaded.Open(kDist + "/" + module, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(loaded.ReadResource(type, 16000, bytes));
    return bytes;
}

// Raw bytes from ints, which, unlike a string literal, may hold zeros anywhere.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// The length byte, the text and zeros up to a multiple of four: "Korvane" gives 1 + 7 = 8 bytes
// with no padding, "Close Gaps v1.0" gives 1 + 15 = 16.
std::string PaddedPascal(const std::string& text)
{
    std::string s = char(text.size()) + text;
    while (s.size() % 4)
        s += '\0';
    return s;
}

// The text, its terminating zero and zeros up to a multiple of four: "PluginMain" gives 10 + 1 =
// 11 bytes, padded to 12.
std::string PaddedC(const std::string& text)
{
    std::string s = text + '\0';
    while (s.size() % 4)
        s += '\0';
    return s;
}

// What one built module must carry: the name and filter cases of its property list, and the event
// code, name, description and parameters of its terminology, the parameters in the order the
// terminology lists them.
struct ModuleCase {
    const char* module;
    const char* name;
    const char* event;
    const char* eventName;
    const char* eventDescription;
    std::string filterCases;
    std::vector<std::vector<std::string>> parameters; // name, key, type, description
};

const ModuleCase kModules[] = {
    {"Torvin.so", "Torvin v2.2", "TrVn", "Korvane Torvin", "torvin plugin",
     Bytes({1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0}),
     {{"flagcolor", "Clr ", "Clr ", "flag color"},
      {"fillcolor", "BckC", "Clr ", "fill color"},
      {"palette", "PltF", "Pth ", "fill palette file"},
      {"tolerance", "Tlrn", "long", "fill tolerance"},
      {"randomcolors", "RanD", "bool", "random colors"},
      {"measurearea", "Ar  ", "bool", "measure area"},
      {"flagareas", "FlaG", "bool", "flag areas"},
      {"joinareas", "JoiN", "bool", "join areas"},
      {"flagsize", "FlgS", "long", "flag size"},
      {"joinsize", "JinS", "long", "join size"},
      {"paintgreypixels", "PaAp", "bool", "paint grey pixels"}}},
    {"Sarvel.so", "Sarvel v2.1", "SrVl", "Korvane Sarvel", "A flatting filter.",
     Bytes({1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 8, 9, 0, 0, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
     {{"Maximum Depth", "MxLv", "long", "Maximum paint depth level"},
      {"Paint Remainder White", "SkCo", "bool", "Paint remaining black pixels white"}}},
    {"CloseGaps.so", "Close Gaps v1.0", "ClGp", "Korvane Close Gaps", "Closes the gaps in line art before the fill.",
     Bytes({1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 8, 9, 0, 0, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
     {{"Maximum Gap", "MxGp", "long", "Longest gap a closing stroke crosses, in pixels"},
      {"Line Level", "LnLv", "long", "Grey level below which a pixel is line"},
      {"Smallest Area", "MnAr", "long", "Smallest area a closing stroke may cut off, in pixels"}}},
};

TEST(ModuleResources, PropertyListsHoldTheNinePropertiesByteForByte)
{
    for (const ModuleCase& m : kModules) {
        SCOPED_TRACE(m.module);
        const std::vector<uint8_t> pipl = Resource(m.module, "PIPL");
        Reader r{pipl};
        EXPECT_EQ(r.U16(), 1u);
        EXPECT_EQ(r.U32(), 0u);
        // The count is asserted because the loop below reads exactly that many properties.
        ASSERT_EQ(r.U32(), 9u);
        const std::string event = m.event;
        // Each stored property is signature, key, a zero long, the padded length and the data. In
        // "hstm" the event code appears reversed because codes are stored little-endian, so "TrVn"
        // is stored as "nVrT".
        const std::pair<std::string, std::string> expected[] = {
            {"kind", "MFB8"},
            {"name", PaddedPascal(m.name)},
            {"catg", PaddedPascal("Korvane")},
            {"vers", Bytes({0, 0, 4, 0})},
            {"8664", PaddedC("PluginMain")},
            {"hstm", Bytes({0, 0, 0, 0}) + std::string(event.rbegin(), event.rend()) +
                         std::string(event.rbegin(), event.rend()) + Bytes({0x80, 0x3E, 0, 0})},
            {"mode", Bytes({0x18, 0, 0, 0})},
            {"enbl", PaddedC("in (PSHOP_ImageMode, RGBMode, CMYKMode)")},
            {"fici", m.filterCases},
        };
        for (const auto& [key, data] : expected) {
            SCOPED_TRACE(key);
            EXPECT_EQ(r.Code(), "8BIM");
            EXPECT_EQ(r.Code(), key);
            EXPECT_EQ(r.U32(), 0u);
            const uint32_t length = r.U32();
            EXPECT_EQ(length, data.size()); // padded length
            // Exactly `length` bytes are read even when the length is wrong, so the next
            // property's header is still taken from where the module put it.
            std::string stored;
            for (uint32_t i = 0; i < length; ++i)
                stored += char(r.U8());
            EXPECT_EQ(stored, data);
        }
        // Nothing may follow the ninth property.
        EXPECT_TRUE(r.Done());
    }
}

TEST(ModuleResources, TheEntryPointPropertyMatchesTheDocumentedBytes)
{
    const std::vector<uint8_t> pipl = Resource("Torvin.so", "PIPL");
    // One whole entry-point property as stored, from signature to padding; its length word 0x0C
    // counts "PluginMain", its terminating zero and one pad byte. Searching the whole resource
    // leaves the property's position open.
    const std::string expected = Bytes({0x4D, 0x49, 0x42, 0x38, 0x34, 0x36, 0x36, 0x38, 0, 0, 0, 0,
                                        0x0C, 0, 0, 0}) + "PluginMain" + Bytes({0, 0});
    const std::string all(pipl.begin(), pipl.end());
    EXPECT_NE(all.find(expected), std::string::npos);
}

// A module for the other kind of Windows host names its entry point under the other key:
// this host sees it, lists it, and takes no entry point from it.
TEST(ModuleResources, AnEntryPointForTheOtherKindOfCodeIsListedButNotTaken)
{
    std::vector<uint8_t> pipl = Resource("Torvin.so", "PIPL");
    // Both keys are written in stored, reversed order, as Code() reads them back.
    const std::vector<uint8_t> ownKey = {'4', '6', '6', '8'}, otherKey = {'6', '8', 'x', 'w'}; // '8664', 'wx86'
    // The first place the stored key appears is taken as the entry-point property's key; the
    // assertion keeps the copy from writing through the end iterator.
    const auto key = std::search(pipl.begin(), pipl.end(), ownKey.begin(), ownKey.end());
    ASSERT_NE(key, pipl.end());
    std::copy(otherKey.begin(), otherKey.end(), key);
    pihost::PropertyList list;
    std::string error;
    ASSERT_TRUE(pihost::ParsePropertyList(pipl, list, error)) << error;
    // The entry point under the other key is kept apart: not taken as this host's, yet still
    // listed by the description.
    EXPECT_EQ(list.entryPoint, "");
    EXPECT_EQ(list.otherEntryPoint, "PluginMain");
    EXPECT_NE(pihost::DescribePropertyList(list).find("  'wx86' \"PluginMain\"\n"), std::string::npos);
}

TEST(ModuleResources, TerminologiesDeclareOneEventWithTheModulesKeys)
{
    for (const ModuleCase& m : kModules) {
        SCOPED_TRACE(m.module);
        const std::vector<uint8_t> aete = Resource(m.module, "AETE");
        // Read field by field in stored order; the event code appears once after the suite's names
        // and twice after the event's.
        Reader r{aete};
        EXPECT_EQ(r.U16(), 1u);             // leading word
        EXPECT_EQ(r.U8(), 1u);              // version 1.0
        EXPECT_EQ(r.U8(), 0u);
        EXPECT_EQ(r.U16(), 0u);             // language
        EXPECT_EQ(r.U16(), 0u);             // script
        EXPECT_EQ(r.U16(), 1u);             // suites
        EXPECT_EQ(r.Pascal(), "Korvane");
        EXPECT_EQ(r.Pascal(), "plug-ins");
        EXPECT_EQ(r.Code(), m.event);
        EXPECT_EQ(r.U16(), 1u);             // level
        EXPECT_EQ(r.U16(), 1u);             // version
        EXPECT_EQ(r.U16(), 1u);             // events
        EXPECT_EQ(r.Pascal(), m.eventName);
        EXPECT_EQ(r.Pascal(), m.eventDescription);
        EXPECT_EQ(r.Code(), m.event);
        EXPECT_EQ(r.Code(), m.event);
        EXPECT_EQ(r.Code(), "null");        // reply
        EXPECT_EQ(r.Pascal(), "");
        EXPECT_EQ(r.U16(), 0u);
        EXPECT_EQ(r.Code(), "#ImR");        // direct parameter
        EXPECT_EQ(r.Pascal(), "");
        EXPECT_EQ(r.U16(), 0xB000u);
        // Asserted because the loop reads that many entries; each is name, key, type, description
        // and a zero word.
        ASSERT_EQ(r.U16(), m.parameters.size());
        for (const auto& p : m.parameters) {
            SCOPED_TRACE(p[0]);
            EXPECT_EQ(r.Pascal(), p[0]);
            EXPECT_EQ(r.Code(), p[1]);
            EXPECT_EQ(r.Code(), p[2]);
            EXPECT_EQ(r.Pascal(), p[3]);
            EXPECT_EQ(r.U16(), 0u);
        }
        EXPECT_EQ(r.U16(), 0u); // classes
        EXPECT_EQ(r.U16(), 0u); // comparison operators
        EXPECT_EQ(r.U16(), 0u); // enumerations
        EXPECT_TRUE(r.Done());
    }
}

TEST(ModuleResources, TheHostRefusesDamagedResourcesWithAReason)
{
    const std::vector<uint8_t> pipl = Resource("Torvin.so", "PIPL");
    const std::vector<uint8_t> aete = Resource("Torvin.so", "AETE");
    pihost::PropertyList list;
    pihost::Terminology terminology;
    std::string error;
    // The whole resources must parse first, so each refusal below comes from the damage alone.
    ASSERT_TRUE(pihost::ParsePropertyList(pipl, list, error)) << error;
    EXPECT_EQ(list.entryPoint, "PluginMain");
    ASSERT_TRUE(pihost::ParseTerminology(aete, terminology, error)) << error;
    // The test expects the parameter's name in capitals and its key "Tlrn" to give the same
    // answer.
    EXPECT_EQ(terminology.Find("TOLERANCE"), terminology.Find("Tlrn"));

    // Cuts inside the header (3 bytes), inside the first property (20), and one byte short of the
    // end.
    for (size_t cut : {size_t(3), size_t(20), pipl.size() - 1}) {
        SCOPED_TRACE(cut);
        // Cleared so that a message left by an earlier call cannot pass the check that this call
        // gave a reason.
        error.clear();
        EXPECT_FALSE(pihost::ParsePropertyList({pipl.begin(), pipl.begin() + long(cut)}, list, error));
        EXPECT_FALSE(error.empty());
    }
    std::vector<uint8_t> longLength = pipl;
    // The header is 2 + 4 + 4 = 10 bytes and the signature, key and zero long take 12 more, so
    // offset 22 is the low byte of the first property's length word.
    longLength[10 + 12] = 0xFF; // the first property claims 255 + bytes
    EXPECT_FALSE(pihost::ParsePropertyList(longLength, list, error));
    // Cuts in the header, at the middle and one byte short of the end.
    for (size_t cut : {size_t(5), aete.size() / 2, aete.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(pihost::ParseTerminology({aete.begin(), aete.begin() + long(cut)}, terminology, error));
    }
}

} // namespace
