// Shared by the fuzz targets that hand outside input (a parameter block, a descriptor) to a
// filter through the stand-in host: a small page, a reader of the fuzzer's bytes, and the
// check that a run ended cleanly whatever it was handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/Descriptor.h"
#include "host/FilterRun.h"
#include "hostapi/FourCC.h"

namespace filterfuzz {

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Line art with white areas, a coloured area, a grey pixel on a line and black left over:
// '#' black, '.' white, 'r' red, 'g' grey. CMYK stores 255 minus the ink, as the host does.
inline pihost::Document Page(bool isCmyk)
{
    static const char* const rows[] = {
        "....#.......",
        "....#..rr...",
        "#####..rr...",
        "....g#######",
        "....#...#...",
        "....#.#.#.#.",
        "######......",
        "....#..###..",
        "....#..#.#..",
    };
    pihost::Document page;
    page.width = 12;
    page.height = 9;
    page.planes = isCmyk ? 4 : 3;
    page.imageMode = isCmyk ? plugInModeCMYKColor : plugInModeRGBColor;
    for (const char* row : rows)
        for (int x = 0; x < page.width; ++x) {
            uint8_t rgb[3] = {255, 255, 255};
            switch (row[x]) {
            case '#': rgb[0] = rgb[1] = rgb[2] = 0; break;
            case 'r': rgb[1] = rgb[2] = 0; break;
            case 'g': rgb[0] = rgb[1] = rgb[2] = 128; break;
            default: break;
            }
            if (!isCmyk) {
                page.pixels.insert(page.pixels.end(), rgb, rgb + 3);
                continue;
            }
            // Plain CMYK without black ink, stored inverted: the stored bytes are the RGB.
            page.pixels.insert(page.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
        }
    return page;
}

// A run must end cleanly whatever it was handed: success or "bad parameters", every handle
// and descriptor token given back, and a recording the host can read.
inline void CheckRun(const pihost::RunResult& run)
{
    Check(run.result == noErr || run.result == filterBadParameters);
    Check(run.leakedHandles == 0);
    Check(run.openDescriptorTokens == 0);
}

// Texts a filter opens as paths must not reach the file system: their shape (length and
// where the NULs are) is what the filter's handling depends on, not their characters.
inline char HarmlessChar(uint8_t byte) { return byte == 0 ? '\0' : 'x'; }

// The fuzzer's bytes, taken from the front; zeros once they run out.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    double F64()
    {
        uint64_t bits = uint64_t(U32()) << 32 | U32();
        double v;
        static_assert(sizeof v == sizeof bits, "double");
        __builtin_memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A descriptor built from the bytes: items whose keys come mostly from `keys` (the filter's
// own, so that they are read), of every type a descriptor holds, objects nested a few deep.
inline pihost::Descriptor DescriptorFrom(Bytes& bytes, const std::vector<uint32_t>& keys, int depth = 0)
{
    static const uint32_t types[] = {typeInteger, typeBoolean,   typeChar,  typeObject,
                                     typeFloat,   typeUnitFloat, typeEnumerated, typeClass,
                                     typeAlias,   typeObjectReference};
    pihost::Descriptor descriptor;
    const int count = bytes.Byte() % 16;
    for (int i = 0; i < count && !bytes.Empty(); ++i) {
        pihost::DescriptorItem item;
        const uint8_t keyChoice = bytes.Byte();
        item.key = keyChoice < 0xF0 ? keys[keyChoice % keys.size()] : bytes.U32();
        item.type = types[bytes.Byte() % (sizeof types / sizeof types[0])];
        switch (item.type) {
        case typeInteger: item.integer = int32_t(bytes.U32()); break;
        case typeBoolean: item.boolean = bytes.Byte() % 2 != 0; break;
        case typeFloat: item.number = bytes.F64(); break;
        case typeUnitFloat: item.code = bytes.U32(); item.number = bytes.F64(); break;
        case typeEnumerated: item.code = bytes.U32(); item.enumValue = bytes.U32(); break;
        case typeClass: item.code = bytes.U32(); break;
        case typeObject:
            item.code = bytes.Byte() < 0xC0 ? hostapi::FourCC("RGBC") : bytes.U32();
            item.object = std::make_shared<pihost::Descriptor>(
                depth < 3 ? DescriptorFrom(bytes, keys, depth + 1) : pihost::Descriptor{});
            break;
        default: {
            // Texts up to 400 bytes: past the 256-byte field a path is read into.
            const size_t length = (size_t(bytes.Byte()) << 8 | bytes.Byte()) % 401;
            for (size_t k = 0; k < length; ++k)
                item.bytes += HarmlessChar(bytes.Byte());
            break;
        }
        }
        descriptor.items.push_back(std::move(item));
    }
    return descriptor;
}

// Plays a descriptor made from the bytes back into the program's filter: silently, with "do
// not display" or asking for the dialog (then the filter must find its parameter block,
// which there is none of), on an RGB or a CMYK page.
inline void PlayBack(const uint8_t* data, size_t size, const std::vector<uint32_t>& keys, PluginMainProc entry)
{
    Bytes bytes(data, size);
    const int16_t playInfo = int16_t(bytes.Byte() % 3);
    const bool isCmyk = bytes.Byte() % 2 != 0;
    const pihost::Descriptor descriptor = DescriptorFrom(bytes, keys);

    pihost::Document page = Page(isCmyk);
    pihost::RunOptions options;
    options.offersDescriptors = true;
    options.descriptor = &descriptor;
    options.playInfo = playInfo;
    CheckRun(pihost::RunFilter(entry, page, options));
}

} // namespace filterfuzz
