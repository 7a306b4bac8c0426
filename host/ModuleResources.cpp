/*
 * Parses a module's little-endian PIPL and AETE resources into PropertyList and Terminology, and
 * formats them for display. Every read goes through Cursor, which checks each field against the
 * end of its buffer and reports failure instead of reading past it, so short data becomes an error
 * message. ParsePropertyList splits the list into raw properties and hands each one to
 * DecodeProperty, which fills the decoded fields for the keys it knows. The Describe functions
 * walk those stored properties and print the decoded fields again. The terminology lookups search
 * the parsed parameters.
 */
#include "ModuleResources.h"

#include <cctype>
#include <sstream>

#include "PrintedText.h"
#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

namespace pihost {

namespace {

// A host calls code of its own kind only; the other kind's entry point tells a module
// built for the other kind from a broken one.
constexpr uint32_t kOtherCodeProperty = kNativeCodeProperty == kCodePropertyX64 ? kCodePropertyX86 : kCodePropertyX64;

// Reads little-endian fields one after another from a byte range; a read that would go past the
// end returns false instead.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool U8(uint8_t& v)
    {
        if (at_ + 1 > size_)
            return false;
        v = data_[at_++];
        return true;
    }
    bool I16(int16_t& v)
    {
        if (at_ + 2 > size_)
            return false;
        // Low byte first: the bytes 0x34 0x12 give 0x1234.
        v = int16_t(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool U16(uint16_t& v)
    {
        int16_t s = 0;
        if (!I16(s))
            return false;
        v = uint16_t(s);
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (at_ + 4 > size_)
            return false;
        v = uint32_t(data_[at_]) | uint32_t(data_[at_ + 1]) << 8 | uint32_t(data_[at_ + 2]) << 16 |
            uint32_t(data_[at_ + 3]) << 24;
        at_ += 4;
        return true;
    }
    bool Pascal(std::string& s)
    {
        uint8_t length = 0;
        // One length byte, then that many bytes of text, so at most 255; a length beyond the data
        // fails after the length byte has already been consumed.
        if (!U8(length) || at_ + length > size_)
            return false;
        s.assign(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return true;
    }
    // A NUL-terminated text; false when no NUL lies inside the data.
    bool CString(std::string& s)
    {
        size_t end = at_;
        while (end < size_ && data_[end] != 0)
            ++end;
        if (end >= size_)
            return false;
        s.assign(reinterpret_cast<const char*>(data_ + at_), end - at_);
        // Steps past the NUL as well, so the next field starts after it.
        at_ = end + 1;
        return true;
    }
    // at_ never passes size_, because every advance is checked first, so this cannot underflow.
    size_t Remaining() const { return size_ - at_; }
    size_t At() const { return at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Fills the decoded fields from one property's data. Data longer than the fields need is accepted
// and the rest ignored; shorter data fails. A key stored twice overwrites the first one's values.
bool DecodeProperty(const PiplProperty& p, PropertyList& list, std::string& error)
{
    Cursor c(p.data.data(), p.data.size());
    const std::string name = CodeText(p.key);
    bool ok = true;
    switch (p.key) {
    case hostapi::FourCC("kind"): ok = c.U32(list.kind); break;
    case hostapi::FourCC("name"): ok = c.Pascal(list.menuName); break;
    case hostapi::FourCC("catg"): ok = c.Pascal(list.category); break;
    // The minor version is stored first, then the major.
    case hostapi::FourCC("vers"): ok = c.U16(list.versionMinor) && c.U16(list.versionMajor); break;
    case kNativeCodeProperty: ok = c.CString(list.entryPoint); break;
    case kOtherCodeProperty: ok = c.CString(list.otherEntryPoint); break;
    case hostapi::FourCC("hstm"): {
        ok = c.U32(list.terminologyVersion) && c.U32(list.terminologyClass) && c.U32(list.terminologyEvent) &&
             c.I16(list.terminologyResource) && c.CString(list.terminologyScope);
        // Set only when all five fields were read.
        list.hasTerminology = ok;
        break;
    }
    case hostapi::FourCC("mode"):
        // All four bytes are read, though SupportsMode looks only at the first two; `ok &&` stops
        // reading at the first missing byte.
        for (uint8_t& b : list.modeBytes)
            ok = ok && c.U8(b);
        break;
    case hostapi::FourCC("enbl"): ok = c.CString(list.enableRule); break;
    case hostapi::FourCC("fici"): {
        // Seven cases of four bytes each, 28 in all; the fourth byte of each is read and dropped.
        for (FilterCaseHandling& h : list.filterCases) {
            uint8_t reserved = 0;
            ok = ok && c.U8(h.input) && c.U8(h.output) && c.U8(h.flags) && c.U8(reserved);
        }
        list.hasFilterCases = ok;
        break;
    }
    default: break; // properties a host does not know are skipped
    }
    if (!ok)
        error = "property " + name + " is too short or malformed";
    return ok;
}

const char* HandlingName(uint8_t handling)
{
    // Indexed by a filter case's handling byte: 0 is cannot filter, 1 straight data, and so on up
    // to 11.
    static const char* const names[] = {"cannot filter", "straight data", "black mat",
                                        "grey mat",      "white mat",     "defringe",
                                        "black zap",     "grey zap",      "white zap",
                                        "fill mask",     "background zap", "foreground zap"};
    // Values of 12 and above have no name here.
    return handling < sizeof(names) / sizeof(names[0]) ? names[handling] : "unknown";
}

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

} // namespace

bool PropertyList::SupportsMode(int16_t imageMode) const
{
    // Outside 0 to 15 the shift would fall outside the 16-bit word, so such modes are never
    // supported.
    if (imageMode < 0 || imageMode > 15)
        return false;
    // The first two mode bytes form a big-endian word with mode 0 at the top bit: bytes 0x18 0x00
    // give 0x1800, so mode 3 (0x1000) and mode 4 (0x0800) are supported.
    const unsigned word = unsigned(modeBytes[0]) << 8 | modeBytes[1];
    return (word & (0x8000u >> imageMode)) != 0;
}

bool ParsePropertyList(const std::vector<uint8_t>& bytes, PropertyList& list, std::string& error)
{
    // Reset first, so nothing from a list parsed earlier stays behind.
    list = PropertyList{};
    Cursor c(bytes.data(), bytes.size());
    int16_t leading = 0;
    uint32_t version = 0, count = 0;
    // The header is a 16-bit value that is read but not checked, then the version and the property
    // count.
    if (!c.I16(leading) || !c.U32(version) || !c.U32(count)) {
        error = "PIPL header is too short";
        return false;
    }
    if (version != 0) {
        error = "PIPL version " + std::to_string(version) + " is not 0";
        return false;
    }
    // count comes from the data, but each round reads a 16-byte property header or fails, so a
    // huge count stops at the end of the bytes.
    for (uint32_t i = 0; i < count; ++i) {
        PiplProperty p;
        uint32_t id = 0, length = 0;
        if (!c.U32(p.vendor) || !c.U32(p.key) || !c.U32(id) || !c.U32(length)) {
            error = "PIPL property " + std::to_string(i + 1) + " is cut short";
            return false;
        }
        p.id = int32_t(id);
        // Some writers store the unpadded length; the data always starts padded to 4.
        const size_t padded = (size_t(length) + 3) & ~size_t(3);
        // Only the unpadded length has to fit; the padding may be cut off by the end of the data.
        if (length > c.Remaining()) {
            error = "PIPL property " + CodeText(p.key) + " runs past the end";
            return false;
        }
        const size_t at = c.At();
        p.data.assign(bytes.begin() + long(at), bytes.begin() + long(at + length));
        // Skips the data and its padding to reach the next property: a length of 5 copies 5 bytes
        // and skips 8, or skips fewer when the data ends first.
        for (size_t k = 0, n = padded <= c.Remaining() ? padded : c.Remaining(); k < n; ++k) {
            uint8_t ignored = 0;
            c.U8(ignored);
        }
        // A malformed known property rejects the whole list; properties with unknown keys are
        // still kept in properties.
        if (!DecodeProperty(p, list, error))
            return false;
        list.properties.push_back(std::move(p));
    }
    return true;
}

// Accepts only the layout with one suite and one event and reads the fields in stored order; any
// shortfall ends in the single error message at the end.
bool ParseTerminology(const std::vector<uint8_t>& bytes, Terminology& t, std::string& error)
{
    t = Terminology{};
    Cursor c(bytes.data(), bytes.size());
    int16_t leading = 0, suites = 0, events = 0, count = 0;
    bool ok = c.I16(leading) && c.U8(t.versionMajor) && c.U8(t.versionMinor) &&
              c.I16(t.language) && c.I16(t.script) && c.I16(suites);
    if (ok && suites != 1) {
        error = "AETE holds " + std::to_string(suites) + " suites, not 1";
        return false;
    }
    ok = ok && c.Pascal(t.suiteName) && c.Pascal(t.suiteDescription) && c.U32(t.suiteID) &&
         c.I16(t.suiteLevel) && c.I16(t.suiteVersion) && c.I16(events);
    if (ok && events != 1) {
        error = "AETE holds " + std::to_string(events) + " events, not 1";
        return false;
    }
    ok = ok && c.Pascal(t.eventName) && c.Pascal(t.eventDescription) && c.U32(t.eventClass) &&
         c.U32(t.eventID) && c.U32(t.replyType) && c.Pascal(t.replyDescription) &&
         c.U16(t.replyFlags) && c.U32(t.directType) && c.Pascal(t.directDescription) &&
         c.U16(t.directFlags) && c.I16(count);
    // A negative parameter count is treated as malformed data.
    if (ok && count < 0)
        ok = false;
    // The loop stops at the first parameter that does not fit, and the call then fails; parameters
    // read before it stay in t.
    for (int16_t i = 0; ok && i < count; ++i) {
        TerminologyParameter p;
        ok = c.Pascal(p.name) && c.U32(p.key) && c.U32(p.type) && c.Pascal(p.description) &&
             c.U16(p.flags);
        if (ok)
            t.parameters.push_back(std::move(p));
    }
    int16_t classes = 0, comparisons = 0, enumerations = 0;
    // The three counts after the parameters are read only to check that the data reaches them;
    // their values are not used.
    ok = ok && c.I16(classes) && c.I16(comparisons) && c.I16(enumerations);
    if (!ok) {
        error = "AETE is cut short or malformed";
        return false;
    }
    return true;
}

const TerminologyParameter* Terminology::Find(const std::string& nameOrKey) const
{
    // Names match without regard to case, and a name match wins: the key search below runs only
    // when no name matched.
    const std::string wanted = Lower(nameOrKey);
    for (const TerminologyParameter& p : parameters)
        if (Lower(p.name) == wanted)
            return &p;
    // Keys are compared exactly, case included, unlike names.
    if (nameOrKey.size() == 4)
        for (const TerminologyParameter& p : parameters)
            if (hostapi::FourCCText(p.key) == nameOrKey)
                return &p;
    return nullptr;
}

// The first parameter with this key, or null.
const TerminologyParameter* Terminology::FindKey(uint32_t key) const
{
    for (const TerminologyParameter& p : parameters)
        if (p.key == key)
            return &p;
    return nullptr;
}

// Walks the stored properties in order and prints each from the decoded fields, so a key stored
// twice prints the later value both times.
std::string DescribePropertyList(const PropertyList& list)
{
    std::ostringstream out;
    out << "PIPL: " << list.properties.size() << " properties\n";
    for (const PiplProperty& p : list.properties) {
        out << "  " << CodeText(p.key) << " ";
        switch (p.key) {
        case hostapi::FourCC("kind"): out << CodeText(list.kind); break;
        case hostapi::FourCC("name"): out << QuoteText(list.menuName); break;
        case hostapi::FourCC("catg"): out << QuoteText(list.category); break;
        case hostapi::FourCC("vers"): out << list.versionMajor << "." << list.versionMinor; break;
        case kNativeCodeProperty: out << QuoteText(list.entryPoint); break;
        case kOtherCodeProperty: out << QuoteText(list.otherEntryPoint); break;
        case hostapi::FourCC("hstm"):
            out << "version " << list.terminologyVersion << ", class " << CodeText(list.terminologyClass) << ", event "
                << CodeText(list.terminologyEvent) << ", terminology "
                << list.terminologyResource << ", scope " << QuoteText(list.terminologyScope);
            break;
        case hostapi::FourCC("mode"): {
            static const char* const modes[] = {"Bitmap", "GrayScale", "Indexed", "RGB",
                                                "CMYK", "HSL", "HSB", "Multichannel",
                                                "Duotone", "Lab"};
            const char* separator = "";
            // Only modes 0 to 9 have names here; bits for other modes show only in the hex bytes
            // that follow.
            for (int16_t m = 0; m < 10; ++m)
                if (list.SupportsMode(m)) {
                    out << separator << modes[m];
                    separator = " ";
                }
            out << " (" << Hex(list.modeBytes[0], 2) << " " << Hex(list.modeBytes[1], 2) << ")";
            break;
        }
        case hostapi::FourCC("enbl"): out << QuoteText(list.enableRule); break;
        case hostapi::FourCC("fici"):
            out << "filter cases:";
            // Numbered from 1, the way FilterCaseOf numbers the cases.
            for (int i = 0; i < 7; ++i) {
                const FilterCaseHandling& h = list.filterCases[i];
                out << "\n    case " << i + 1 << ": in " << int(h.input) << " ("
                    << HandlingName(h.input) << "), out " << int(h.output) << " ("
                    << HandlingName(h.output) << "), flags " << Hex(h.flags, 2);
            }
            break;
        // Properties without a decoder show only their size.
        default: out << p.data.size() << " bytes"; break;
        }
        out << "\n";
    }
    return out.str();
}

// Prints the fields in the order ParseTerminology reads them, with one parameter on each line.
std::string DescribeTerminology(const Terminology& t)
{
    std::ostringstream out;
    out << "AETE: format " << int(t.versionMajor) << "." << int(t.versionMinor) << ", language "
        << t.language << ", script " << t.script << "\n";
    out << "  suite " << QuoteText(t.suiteName) << " " << QuoteText(t.suiteDescription) << " "
        << CodeText(t.suiteID) << ", level " << t.suiteLevel << ", version " << t.suiteVersion
        << "\n";
    out << "  event " << QuoteText(t.eventName) << " " << QuoteText(t.eventDescription) << " class "
        << CodeText(t.eventClass) << ", id " << CodeText(t.eventID) << "\n";
    out << "  reply " << CodeText(t.replyType) << " " << QuoteText(t.replyDescription) << ", flags "
        << Hex(t.replyFlags, 4) << "\n";
    out << "  direct parameter " << CodeText(t.directType) << " " << QuoteText(t.directDescription)
        << ", flags " << Hex(t.directFlags, 4) << "\n";
    out << "  " << t.parameters.size() << " parameters:\n";
    for (const TerminologyParameter& p : t.parameters)
        out << "    " << QuoteText(p.name) << " key " << CodeText(p.key) << ", type "
            << CodeText(p.type) << ", flags " << Hex(p.flags, 4) << ", " << QuoteText(p.description)
            << "\n";
    return out.str();
}

} // namespace pihost
