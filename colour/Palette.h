// Colour palettes read from swatch files (.aco), and the inputs for converting a swatch
// through the host's colour services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// One swatch as stored in the file, in host byte order.
struct SwatchEntry {
    uint16_t colorSpace;    // the file's colour space id
    uint16_t components[4]; // meaning depends on colorSpace
};

// The swatches of one file, handed out in file order and round again. A file is
// untrusted input: whatever it holds, the palette keeps the complete entries of its
// first section that could be read, and is empty when the file cannot be read at all.
class CPSPalette {
public:
    // The file at `path`, a narrow text as filters keep paths (PathEncoding::CodePageOrUtf8).
    explicit CPSPalette(const char* path);
    explicit CPSPalette(const std::string& path) : CPSPalette(path.c_str()) {}
    // Reads the same format from any stream positioned at the file's first byte.
    explicit CPSPalette(std::istream& in);
    virtual ~CPSPalette() = default;

    // Copies the next swatch into `swatch` and advances, starting again at the first
    // after the last. Leaves `swatch` unchanged when the palette is empty.
    void NextSwatch(SwatchEntry& swatch);
    bool IsEmpty() const { return swatches.empty(); }
    std::size_t Size() const { return swatches.size(); }

private:
    void Read(std::istream& in);

    std::vector<SwatchEntry> swatches;
    std::size_t nextSwatch = 0;
};

// The host's colour-space number for a swatch (RGB 0, HSB 1, CMYK 2, Lab 3, grey 4),
// or -1 when the file's id names a space the host cannot convert from.
int16_t HostColorSpace(const SwatchEntry& swatch);

// The four components the host's conversion expects for a swatch: 8-bit RGB and CMYK,
// hue in degrees, Lab and grey lightness in 0..256, Lab a and b offset to 0..255.
// Returns false, with all four set to 0, when HostColorSpace is -1.
bool SwatchComponents(const SwatchEntry& swatch, int16_t out[4]);
