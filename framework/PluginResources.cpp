/*
 * Builds the two resources that declare a module, the plug-in property list and the scripting
 * terminology, as little-endian byte vectors from one PluginDescription. ByteWriter appends
 * numbers, four-character codes and strings to a single vector. Property wraps a filled writer
 * with the vendor code, its key, a zero word and its padded length. BuildPropertyList and
 * BuildTerminology lay out the whole resources. BuildResource and ModuleResourceBytes pick one by
 * type and id, and GeneratorMain writes both to files at build time.
 */
#include "PluginResources.h"

#include <cstring>
#include <fstream>

#include "hostapi/FourCC.h"

namespace resources {

namespace {

// Grows one byte vector. Values are appended low byte first, and nothing is aligned except by
// PadTo4.
class ByteWriter {
public:
    // Only the low 16 bits are kept, low byte first: 0x1234 becomes 34 12.
    void Int16(int32_t value)
    {
        bytes.push_back(uint8_t(value & 0xFF));
        bytes.push_back(uint8_t((value >> 8) & 0xFF));
    }
    void Int32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t((value >> shift) & 0xFF));
    }
    // Four-character codes are stored as little-endian numbers: their characters reversed.
    void Code(uint32_t code) { Int32(code); }
    void Byte(uint8_t value) { bytes.push_back(value); }
    // A length byte followed by the characters, with no terminator. Text longer than 255 bytes is
    // cut to 255.
    void Pascal(const char* text)
    {
        const std::size_t length = std::strlen(text);
        Byte(uint8_t(length > 255 ? 255 : length));
        bytes.insert(bytes.end(), text, text + (length > 255 ? 255 : length));
    }
    // The terminating NUL is copied too, so "ab" takes three bytes.
    void CString(const char* text) { bytes.insert(bytes.end(), text, text + std::strlen(text) + 1); }
    // Appends zeros up to the next multiple of four: 6 bytes become 8, and 8 stay 8.
    void PadTo4()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    std::vector<uint8_t> bytes;
};

// Written before the key of every property.
constexpr uint32_t kVendor = hostapi::FourCC("8BIM");

// Appends one property; the stored length includes the zero padding.
void Property(ByteWriter& out, uint32_t key, const ByteWriter& data)
{
    // The copy keeps the caller's writer unpadded. A Pascal name of 5 bytes is stored as 8 bytes,
    // and its length word is 8.
    ByteWriter padded = data;
    padded.PadTo4();
    out.Code(kVendor);
    out.Code(key);
    out.Int32(0);
    out.Int32(uint32_t(padded.bytes.size()));
    out.bytes.insert(out.bytes.end(), padded.bytes.begin(), padded.bytes.end());
}

void Property(ByteWriter& out, const char (&key)[5], const ByteWriter& data)
{
    Property(out, hostapi::FourCC(key), data);
}

} // namespace

std::vector<uint8_t> BuildPropertyList(const PluginDescription& d, uint32_t codeProperty)
{
    ByteWriter kind, name, category, version, entry, terminology, modes, enable, cases;
    kind.Code(d.kind);
    name.Pascal(d.menuName);
    category.Pascal(d.category);
    // Major goes in the high half and minor in the low half: version 1.2 gives 0x00010002.
    version.Int32(uint32_t(d.interfaceMajor) << 16 | d.interfaceMinor);
    entry.CString(d.entryPoint);
    terminology.Int32(0);
    terminology.Code(d.terminologyClass);
    terminology.Code(d.terminologyEvent);
    terminology.Int16(d.terminologyResource);
    terminology.CString(d.terminologyScope);
    // Mode m is bit (15 - m) of the big-endian word in the first two bytes.
    uint16_t modeWord = 0;
    // Entries outside 0 to 15 are skipped. Mode 3 sets 0x8000 >> 3 = 0x1000, which is written as
    // bytes 10 00, high byte first, unlike the rest of the list.
    for (std::size_t i = 0; i < d.modeCount; ++i)
        if (d.modes[i] >= 0 && d.modes[i] < 16)
            modeWord |= uint16_t(0x8000u >> d.modes[i]);
    modes.Byte(uint8_t(modeWord >> 8));
    modes.Byte(uint8_t(modeWord & 0xFF));
    // Two zero bytes complete the four-byte mode field.
    modes.Byte(0);
    modes.Byte(0);
    enable.CString(d.enableRule);
    // Each case takes four bytes, the last one zero, so the seven cases make 28 bytes.
    for (const FilterCaseInfo& info : d.filterCases) {
        cases.Byte(info.inputHandling);
        cases.Byte(info.outputHandling);
        cases.Byte(info.flags);
        cases.Byte(0);
    }

    ByteWriter out;
    out.Int16(1); // leading word of the Windows form
    out.Int32(0); // list version
    // This must equal the number of Property calls below. Adding or removing a property means
    // changing it.
    out.Int32(9); // property count
    Property(out, "kind", kind);
    Property(out, "name", name);
    Property(out, "catg", category);
    Property(out, "vers", version);
    // The entry point's name is filed under the key for x64 or x86 code.
    Property(out, codeProperty, entry);
    Property(out, "hstm", terminology);
    Property(out, "mode", modes);
    Property(out, "enbl", enable);
    Property(out, "fici", cases);
    return out.bytes;
}

std::vector<uint8_t> BuildTerminology(const PluginDescription& d)
{
    ByteWriter out;
    out.Int16(1);  // leading word
    out.Byte(1);   // format version 1.0
    out.Byte(0);
    out.Int16(0);  // language
    out.Int16(0);  // script
    out.Int16(1);  // suites
    out.Pascal(d.suiteName);
    out.Pascal(d.suiteDescription);
    out.Code(d.suiteID);
    out.Int16(1);  // suite level
    out.Int16(1);  // suite version
    out.Int16(1);  // events
    out.Pascal(d.eventName);
    out.Pascal(d.eventDescription);
    out.Code(d.eventClass);
    out.Code(d.eventID);
    out.Code(d.replyType);
    // An empty Pascal string is a single zero length byte.
    out.Pascal("");
    out.Int16(0);  // reply flags
    out.Code(d.directParameterType);
    out.Pascal("");
    out.Int16(d.directParameterFlags);
    // The count is written as 16 bits, matching the loop that follows.
    out.Int16(int32_t(d.parameterCount));
    for (std::size_t i = 0; i < d.parameterCount; ++i) {
        const TerminologyParameter& p = d.parameters[i];
        out.Pascal(p.name);
        out.Code(p.key);
        out.Code(p.type);
        out.Pascal(p.description);
        out.Int16(p.flags);
    }
    out.Int16(0);  // classes
    out.Int16(0);  // comparison operators
    out.Int16(0);  // enumerations
    return out.bytes;
}

std::vector<uint8_t> BuildResource(const PluginDescription& description, const std::string& type,
                                   int id, uint32_t codeProperty)
{
    // Both resources use the same id, so only the type tells them apart.
    if (type == "PIPL" && id == KORVANE_PIPL_RESOURCE_ID)
        return BuildPropertyList(description, codeProperty);
    if (type == "AETE" && id == KORVANE_AETE_RESOURCE_ID)
        return BuildTerminology(description);
    return {};
}

namespace {

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes)
{
    // An existing file is truncated. The stream state reports a failed open or a failed write as
    // false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int WriteResourceFiles(const PluginDescription& description, const char* propertyListPath,
                       const char* terminologyPath, uint32_t codeProperty)
{
    // The terminology file is not written when the property list fails, and either failure gives
    // 1.
    const bool isWritten = WriteFile(propertyListPath, BuildPropertyList(description, codeProperty)) &&
                           WriteFile(terminologyPath, BuildTerminology(description));
    return isWritten ? 0 : 1;
}

int GeneratorMain(const PluginDescription& description, int argc, char** argv)
{
    // The generator runs on the build machine, so the module's code is named, not assumed.
    uint32_t codeProperty = kCodePropertyX64;
    // Three arguments give x64, and a fourth argument of "x86" or "x64" chooses that code. Any
    // other count or fourth word returns 2 without writing anything.
    if (argc == 4 && std::strcmp(argv[3], "x86") == 0)
        codeProperty = kCodePropertyX86;
    else if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "x64") == 0))
        return 2;
    return WriteResourceFiles(description, argv[1], argv[2], codeProperty);
}

const unsigned char* ModuleResourceBytes(const PluginDescription& description, const char* type,
                                         int id, std::size_t* size)
{
    // Both vectors are built on the first call, from that call's description and the native code
    // key. Later calls never rebuild them, and the returned pointers stay valid for the life of
    // the module.
    static const std::vector<uint8_t> propertyList = BuildPropertyList(description);
    static const std::vector<uint8_t> terminology = BuildTerminology(description);
    const std::vector<uint8_t>* found = nullptr;
    if (type != nullptr && std::strcmp(type, "PIPL") == 0 && id == KORVANE_PIPL_RESOURCE_ID)
        found = &propertyList;
    else if (type != nullptr && std::strcmp(type, "AETE") == 0 && id == KORVANE_AETE_RESOURCE_ID)
        found = &terminology;
    // The size pointer may be null. An unknown type or id, or a null type, gives a null result and
    // size 0.
    if (size != nullptr)
        *size = found != nullptr ? found->size() : 0;
    return found != nullptr ? found->data() : nullptr;
}

} // namespace resources
