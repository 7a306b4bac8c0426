// libFuzzer target for reading Torvin's preferences file as the module reads it (as text):
// any bytes must leave a valid record with a terminated palette path, and that record must
// write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "PrefsText.h"
#include "framework/SettingsFilter.h"
#include "torvin/TorvinSettings.h"

namespace {

bool SameRecord(const TorvinSettings& a, const TorvinSettings& b)
{
    const auto same = [](const RGBColor& x, const RGBColor& y) {
        return x.red == y.red && x.green == y.green && x.blue == y.blue;
    };
    return a.signature == b.signature && a.version == b.version && same(a.fillColor, b.fillColor) &&
           std::strcmp(a.paletteFile, b.paletteFile) == 0 && a.tolerance == b.tolerance &&
           a.reservedFlag == b.reservedFlag && a.randomColors == b.randomColors &&
           a.measureArea == b.measureArea && a.flagAreas == b.flagAreas &&
           same(a.flagColor, b.flagColor) && a.flagSize == b.flagSize &&
           a.joinAreas == b.joinAreas && a.joinSize == b.joinSize &&
           a.paintGreyPixels == b.paintGreyPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TorvinSettings first;
    ReadAsText(data, size, first, ReadPrefs<TorvinSettings>);
    if (!first.IsValid() || std::memchr(first.paletteFile, 0, sizeof(first.paletteFile)) == nullptr)
        __builtin_trap();

    const std::string bytes = WriteAsText(first, WritePrefs<TorvinSettings>);
    TorvinSettings second;
    ReadAsText(bytes.data(), bytes.size(), second, ReadPrefs<TorvinSettings>);
    if (!SameRecord(first, second))
        __builtin_trap();
    return 0;
}
