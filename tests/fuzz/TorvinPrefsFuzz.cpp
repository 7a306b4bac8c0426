// libFuzzer target for reading Torvin's preferences file as the module reads it (as text):
// any bytes must leave a valid record with a terminated palette path, and that record must
// write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "MemoryBuffer.h"
#include "framework/PrefsFile.h"
#include "torvin/TorvinPrefs.h"

namespace {

CTorvinParams ReadText(const uint8_t* data, size_t size)
{
    MemoryBuffer raw(data, size);
    TextReadBuf text(raw);
    std::istream in(&text);
    CTorvinParams params;
    ReadTorvinPrefs(in, params);
    return params;
}

bool SameRecord(const _STorvinParams& a, const _STorvinParams& b)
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
    const CTorvinParams first = ReadText(data, size);
    if (!first.IsValid() || std::memchr(first.paletteFile, 0, sizeof(first.paletteFile)) == nullptr)
        __builtin_trap();

    std::stringbuf file;
    {
        TextWriteBuf text(file);
        std::ostream out(&text);
        WriteTorvinPrefs(out, first);
        out.flush();
    }
    const std::string bytes = file.str();
    const CTorvinParams second = ReadText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!SameRecord(first, second))
        __builtin_trap();
    return 0;
}
