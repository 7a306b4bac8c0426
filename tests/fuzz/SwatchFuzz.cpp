// libFuzzer target for swatch file reading: any bytes must give the palette of the
// complete entries of the first section, and every swatch must survive conversion.
#include "colour/Palette.h"

#include <cstddef>
#include <cstdint>
#include <istream>

#include "MemoryBuffer.h"

namespace {

uint16_t Word(const uint8_t* bytes)
{
    return uint16_t((bytes[0] << 8) | bytes[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryBuffer buffer(data, size);
    std::istream in(&buffer);
    CPSPalette palette(in);

    // What the palette must hold: min(count, whole entries present), nothing for a
    // short header or a version above 2.
    size_t expected = 0;
    if (size >= 4 && Word(data) <= 2) {
        expected = Word(data + 2);
        if (expected > (size - 4) / 10)
            expected = (size - 4) / 10;
    }
    if (palette.Size() != expected)
        __builtin_trap();

    // Twice round: the second pass starts again at the first entry.
    for (size_t i = 0; i < 2 * expected; ++i) {
        SwatchEntry swatch{};
        palette.NextSwatch(swatch);
        const uint8_t* entry = data + 4 + 10 * (i % expected);
        if (swatch.colorSpace != Word(entry))
            __builtin_trap();
        for (int c = 0; c < 4; ++c)
            if (swatch.components[c] != Word(entry + 2 + 2 * c))
                __builtin_trap();
        int16_t components[4];
        if (SwatchComponents(swatch, components) != (HostColorSpace(swatch) >= 0))
            __builtin_trap();
    }
    return 0;
}
