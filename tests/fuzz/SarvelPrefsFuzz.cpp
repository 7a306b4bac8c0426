// libFuzzer target for reading Sarvel's preferences file as the module reads it (as text):
// any bytes must leave a record of Sarvel's signature and version, and that record must
// write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PrefsText.h"
#include "framework/SettingsFilter.h"
#include "sarvel/SarvelSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SarvelSettings first;
    ReadAsText(data, size, first, ReadPrefs<SarvelSettings>);
    if (first.signature != kSarvelSignature || first.version != kSarvelParamsVersion)
        __builtin_trap();

    const std::string bytes = WriteAsText(first, WritePrefs<SarvelSettings>);
    SarvelSettings second;
    ReadAsText(bytes.data(), bytes.size(), second, ReadPrefs<SarvelSettings>);
    if (!(first == second))
        __builtin_trap();
    return 0;
}
