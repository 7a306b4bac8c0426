// The built Windows files of both builds, read as a host's loader reads them, without running
// them: the kind of code, the exports a host looks up, the DLLs they need, and the property
// list and terminology of the 32-bit modules against the 64-bit ones. Where Wine cannot start
// 32-bit programs this is what checks the 32-bit build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

namespace {

// An empty folder string marks a build as absent: HasBuild skips it, and a test then skips that
// build or the whole test.
const std::string kDist64 = KORVANE_WINDOWS_DIST;
const std::string kDist32 = KORVANE_WINDOWS_X86_DIST;

// A PE file, 32- or 64-bit; reads past the end give 0 and mark the file damaged.
class PeFile {
public:
    // The whole file is read into memory. The 32-bit word at 0x3C gives the offset of the "PE\0\0"
    // signature, and every later field is read relative to that offset. A missing or empty file
    // leaves bytes_ empty, so isPe_ stays false.
    explicit PeFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        header_ = U32(0x3C);
        isPe_ = !bytes_.empty() && U32(header_) == 0x00004550; // "PE\0\0"
    }

    // isShort_ is sticky: once any read has run past the end, this stays false for the life of the
    // object.
    bool IsPe() const { return isPe_ && !isShort_; }
    // The COFF header follows the 4-byte signature, so the machine word is at +4 and the
    // characteristics are at +22. The optional header's magic follows the 20-byte COFF header, at
    // +24.
    uint16_t Machine() const { return U16(header_ + 4); }
    uint16_t Characteristics() const { return U16(header_ + 22); }
    uint16_t OptionalMagic() const { return U16(header_ + 24); }

    // Data directory 0 is the export table. Its word at +24 is the number of names, and the word
    // at +32 is the address of an array of 4-byte name addresses. Each name address is turned into
    // a file offset and read up to its NUL. When there is no export directory, the list is empty.
    std::vector<std::string> Exports() const
    {
        std::vector<std::string> names;
        const size_t directory = Offset(Directory(0));
        if (directory == kNowhere)
            return names;
        const uint32_t count = U32(directory + 24);
        const size_t table = Offset(U32(directory + 32));
        for (uint32_t i = 0; i < count && table != kNowhere; ++i)
            names.push_back(Text(Offset(U32(table + 4 * i))));
        return names;
    }

    // Data directory 1 is the import table: 20-byte descriptors whose word at +12 is the address
    // of the DLL name. The list ends at the first descriptor with a zero name, or earlier if a
    // read runs past the end of the file.
    std::vector<std::string> ImportedDlls() const
    {
        std::vector<std::string> names;
        const size_t directory = Offset(Directory(1));
        for (size_t entry = directory; directory != kNowhere && U32(entry + 12) != 0 && !isShort_; entry += 20)
            names.push_back(Text(Offset(U32(entry + 12))));
        return names;
    }

    // The first language of resource `id` of the type named `type`; empty when absent.
    std::vector<uint8_t> NamedResource(const std::string& type, uint32_t id) const
    {
        // The resource tree has three levels: type, then id, then language. In an entry's first
        // word, the high bit marks a name. In its second word, the high bit marks a subdirectory.
        // The low 31 bits of either are an offset from the root.
        const size_t root = Offset(Directory(2));
        if (root == kNowhere)
            return {};
        const int64_t names = Find(root, [&](uint32_t name) {
            return (name & 0x80000000u) && ResourceName(root + (name & 0x7FFFFFFF)) == type;
        });
        // The type entry must lead to a subdirectory; otherwise there is no id level to search.
        if (names < 0 || !(names & 0x80000000))
            return {};
        const int64_t languages = Find(root + (names & 0x7FFFFFFF), [&](uint32_t name) { return name == id; });
        if (languages < 0 || !(languages & 0x80000000))
            return {};
        // The first entry of the language level is taken, whatever its language. It must be a leaf
        // (high bit clear) that points to a data entry.
        const int64_t data = Find(root + (languages & 0x7FFFFFFF), [](uint32_t) { return true; });
        if (data < 0 || (data & 0x80000000))
            return {};
        // A data entry holds the data's address and, at +4, its size. The address goes through
        // Offset like any other.
        const size_t at = Offset(U32(root + size_t(data)));
        const size_t size = U32(root + size_t(data) + 4);
        // Data that would run past the end of the file gives an empty result instead of a partial
        // copy.
        if (at == kNowhere || at + size > bytes_.size())
            return {};
        return {bytes_.begin() + long(at), bytes_.begin() + long(at + size)};
    }

private:
    static constexpr size_t kNowhere = SIZE_MAX;

    // A read past the end yields 0 and records the shortfall, so a damaged file gives zeros
    // instead of undefined reads. U16 and U32 build on this, little-endian.
    uint32_t U8(size_t at) const
    {
        if (at >= bytes_.size()) {
            isShort_ = true;
            return 0;
        }
        return bytes_[at];
    }
    uint16_t U16(size_t at) const { return uint16_t(U8(at) | U8(at + 1) << 8); }
    uint32_t U32(size_t at) const { return U16(at) | uint32_t(U16(at + 2)) << 16; }

    // The address of data directory `index`: they follow the fields of the optional header,
    // which are 16 bytes longer in a 64-bit file.
    uint32_t Directory(int index) const
    {
        // Each directory entry is 8 bytes: an address, then a size. Only the address is returned.
        const size_t directories = header_ + 24 + (OptionalMagic() == 0x20B ? 112 : 96);
        return U32(directories + 8 * size_t(index));
    }

    // The section table follows the optional header, whose length is the word at header_+20; the
    // section count is at header_+6. Each 40-byte entry gives the virtual size (+8), address
    // (+12), raw size (+16) and raw offset (+20). For example, a section at 0x1000 with raw offset
    // 0x400 maps address 0x1234 to 0x634. Address 0 always maps to kNowhere.
    size_t Offset(uint32_t rva) const
    {
        const size_t sections = header_ + 24 + U16(header_ + 20);
        for (size_t s = 0; s < U16(header_ + 6); ++s) {
            const size_t section = sections + s * 40;
            const uint32_t address = U32(section + 12);
            // The larger of the virtual and raw sizes is used, so addresses in either span are
            // found.
            const uint32_t size = std::max(U32(section + 8), U32(section + 16));
            if (rva != 0 && rva >= address && rva < address + size)
                return U32(section + 20) + (rva - address);
        }
        return kNowhere;
    }

    // This stops at a NUL, the end of the file or kNowhere without marking the file short.
    std::string Text(size_t at) const
    {
        std::string text;
        for (; at != kNowhere && at < bytes_.size() && bytes_[at] != 0; ++at)
            text += char(bytes_[at]);
        return text;
    }

    // A resource name is a 16-bit length followed by that many UTF-16 units; each unit keeps only
    // its low byte.
    std::string ResourceName(size_t at) const
    {
        std::string name;
        for (uint32_t i = 0, n = U16(at); i < n; ++i)
            name += char(U16(at + 2 + 2 * i));
        return name;
    }

    template <class Match>
    int64_t Find(size_t directory, Match matches) const
    {
        // A resource directory has a 16-byte header whose words at +12 and +14 count the named and
        // id entries. The 8-byte entries follow, named ones first.
        const size_t count = size_t(U16(directory + 12)) + U16(directory + 14);
        for (size_t e = 0; e < count && !isShort_; ++e) {
            const size_t entry = directory + 16 + e * 8;
            if (matches(U32(entry)))
                return U32(entry + 4);
        }
        // The result is int64_t so that -1 stays apart from any 32-bit entry value, including
        // those with the high bit set.
        return -1;
    }

    std::vector<uint8_t> bytes_;
    size_t header_ = 0;
    bool isPe_ = false;
    // mutable so that the const readers can record a read past the end.
    mutable bool isShort_ = false;
};

struct Build {
    const char* name;
    const std::string& dist;
    uint16_t machine;     // IMAGE_FILE_MACHINE_AMD64 or _I386
    uint16_t magic;       // PE32+ or PE32
    uint32_t codeProperty;
};

// Later tests use kBuilds[0] for the 64-bit build and kBuilds[1] for the 32-bit one.
const Build kBuilds[] = {
    {"64-bit", kDist64, 0x8664, 0x20B, kCodePropertyX64},
    {"32-bit", kDist32, 0x014C, 0x10B, kCodePropertyX86},
};

// These are the PE characteristics bits for a DLL and for a large-address-aware image.
constexpr uint16_t kDll = 0x2000, kLargeAddressAware = 0x20;

// pihost.exe stands for the whole build: if it is not a readable PE file, the build counts as
// absent.
bool HasBuild(const Build& build) { return !build.dist.empty() && PeFile(build.dist + "/pihost.exe").IsPe(); }

// The key of each property of a property list, in order; empty when it does not parse.
std::vector<uint32_t> PropertyKeys(const std::vector<uint8_t>& pipl)
{
    std::vector<uint32_t> keys;
    // Words are little-endian. A word past the end reads as 0, so a list too short to hold its
    // count parses as zero properties, and then fails the final length check.
    const auto u32 = [&](size_t at) {
        return at + 4 <= pipl.size() ? uint32_t(pipl[at] | pipl[at + 1] << 8 | pipl[at + 2] << 16 | uint32_t(pipl[at + 3]) << 24)
                                     : 0u;
    };
    // The property count is at offset 6, and the properties start at offset 10.
    size_t at = 10;
    for (uint32_t i = 0, n = u32(6); i < n; ++i) {
        if (at + 16 > pipl.size())
            return {};
        keys.push_back(u32(at + 4));
        // Each property is a 16-byte header, with the key at +4 and the data length at +12,
        // followed by the data padded to a multiple of 4. For example, a length of 5 moves the
        // reading position on by 16 + 8 = 24.
        at += 16 + ((u32(at + 12) + 3) & ~3u);
    }
    // The properties must end exactly at the end of the resource; otherwise the list does not
    // parse.
    return at == pipl.size() ? keys : std::vector<uint32_t>{};
}

TEST(ModuleFiles, EachBuildIsOfItsKindAndExportsUndecoratedNames)
{
    // The test is skipped only when neither build is present; one present build is enough.
    int builds = 0;
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.name);
        if (!HasBuild(build))
            continue;
        ++builds;
        for (const char* file : {"Torvin.8bf", "Sarvel.8bf", "CloseGaps.8bf", "pihost.exe"}) {
            SCOPED_TRACE(file);
            const PeFile pe(build.dist + "/" + file);
            ASSERT_TRUE(pe.IsPe());
            EXPECT_EQ(pe.Machine(), build.machine);
            EXPECT_EQ(pe.OptionalMagic(), build.magic);
            const bool isModule = std::string(file) != "pihost.exe";
            EXPECT_EQ(bool(pe.Characteristics() & kDll), isModule);
            // The runtime is linked in: nothing but the system's DLLs, which never start "lib".
            for (const std::string& dll : pe.ImportedDlls())
                EXPECT_NE(dll.rfind("lib", 0), 0u) << dll;
            if (!isModule)
                continue;
            const std::vector<std::string> exports = pe.Exports();
            // Decorated 32-bit names contain '@', so a host looking up the plain name would not
            // find them.
            EXPECT_NE(std::find(exports.begin(), exports.end(), "PluginMain"), exports.end());
            for (const std::string& name : exports)
                EXPECT_EQ(name.find('@'), std::string::npos) << name;
            if (std::string(file) == "Torvin.8bf") {
                EXPECT_NE(std::find(exports.begin(), exports.end(), "GenericProc"), exports.end());
            }
        }
    }
    if (builds == 0)
        GTEST_SKIP() << "no Windows build at hand";
}

TEST(ModuleFiles, ThirtyTwoBitPihostMayUseMoreThanTwoGigabytes)
{
    if (!HasBuild(kBuilds[1]))
        GTEST_SKIP() << "no 32-bit Windows build at hand";
    EXPECT_TRUE(PeFile(kDist32 + "/pihost.exe").Characteristics() & kLargeAddressAware);
}

TEST(ModuleFiles, PropertyListsNameTheEntryPointForTheirOwnCodeOnly)
{
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.name);
        if (!HasBuild(build))
            continue;
        for (const char* file : {"Torvin.8bf", "Sarvel.8bf", "CloseGaps.8bf"}) {
            SCOPED_TRACE(file);
            const std::vector<uint32_t> keys = PropertyKeys(PeFile(build.dist + "/" + file).NamedResource("PIPL", 16000));
            // Each module's property list must parse to exactly nine properties.
            ASSERT_EQ(keys.size(), 9u);
            EXPECT_EQ(std::count(keys.begin(), keys.end(), build.codeProperty), 1);
            // The other build's code key must not appear at all.
            const uint32_t other = build.codeProperty == kCodePropertyX64 ? kCodePropertyX86 : kCodePropertyX64;
            EXPECT_EQ(std::count(keys.begin(), keys.end(), other), 0);
        }
    }
}

// The code property's key is the only difference between the builds' resources.
TEST(ModuleFiles, ThirtyTwoBitResourcesEqualTheSixtyFourBitOnesButForTheCodeKey)
{
    if (!HasBuild(kBuilds[0]) || !HasBuild(kBuilds[1]))
        GTEST_SKIP() << "needs both Windows builds";
    for (const char* file : {"Torvin.8bf", "Sarvel.8bf", "CloseGaps.8bf"}) {
        SCOPED_TRACE(file);
        const PeFile x64(kDist64 + "/" + file), x86(kDist32 + "/" + file);
        std::vector<uint8_t> pipl = x86.NamedResource("PIPL", 16000);
        const std::vector<uint8_t> stored = {'6', '8', 'x', 'w'}; // 'wx86', little-endian
        const auto key = std::search(pipl.begin(), pipl.end(), stored.begin(), stored.end());
        ASSERT_NE(key, pipl.end());
        // Only the four characters are copied; the string's terminating NUL is not.
        std::copy_n("4668", 4, key); // '8664', little-endian
        EXPECT_EQ(pipl, x64.NamedResource("PIPL", 16000));
        const std::vector<uint8_t> aete = x86.NamedResource("AETE", 16000);
        // The terminology resource must be present, so that comparing it to the 64-bit one cannot
        // pass on two empty results.
        EXPECT_FALSE(aete.empty());
        EXPECT_EQ(aete, x64.NamedResource("AETE", 16000));
    }
}

} // namespace
