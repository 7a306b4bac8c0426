// libFuzzer target for the settings a user hands pihost: the text of a --settings file, and
// --set NAME=VALUE assignments. Whatever is accepted must survive being saved and read
// back unchanged, key for key and bit for bit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/SettingsText.h"
#include "hostapi/FourCC.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// One setting of each kind --set knows, and one it cannot give.
pihost::Terminology Terms()
{
    pihost::Terminology terms;
    using hostapi::FourCC;
    const auto add = [&](const char* name, uint32_t key, uint32_t type) {
        pihost::TerminologyParameter p;
        p.name = name;
        p.key = key;
        p.type = type;
        terms.parameters.push_back(p);
    };
    add("tolerance", FourCC("Tlrn"), FourCC("long"));
    add("randomcolors", FourCC("RanD"), FourCC("bool"));
    add("fillcolor", FourCC("BckC"), FourCC("Clr "));
    add("palette", FourCC("PltF"), FourCC("Pth "));
    add("caption", FourCC("Cptn"), FourCC("TEXT"));
    add("Maximum Depth", FourCC("MxLv"), FourCC("long"));
    add("ratio", FourCC("Rato"), FourCC("doub"));
    return terms;
}

// Saved and read back: the same bytes as the host's handles hold them.
void CheckRoundTrip(const pihost::Descriptor& descriptor)
{
    pihost::Descriptor back;
    std::string error;
    Check(pihost::ParseSettingsFile(pihost::FormatSettingsFile(descriptor), back, error));
    Check(pihost::SerializeDescriptor(back) == pihost::SerializeDescriptor(descriptor));
    pihost::Descriptor fromHandle;
    Check(pihost::ParseDescriptor(pihost::SerializeDescriptor(descriptor), fromHandle));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses: a settings file, or --set assignments one a line.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    pihost::Descriptor descriptor;
    std::string error;
    if (data[0] % 2 == 0) {
        if (pihost::ParseSettingsFile(text, descriptor, error))
            CheckRoundTrip(descriptor);
        else
            Check(!error.empty());
        return 0;
    }
    static const pihost::Terminology terms = Terms();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (!pihost::ApplySetting(terms, text.substr(start, end - start), descriptor, error))
            Check(!error.empty());
        start = end + 1;
    }
    pihost::DescribeSettings(terms, descriptor);
    CheckRoundTrip(descriptor);
    return 0;
}
