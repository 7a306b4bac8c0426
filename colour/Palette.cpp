// Swatch file reading and swatch conversion inputs.
#include "Palette.h"

#include <fstream>
#include <istream>

#include "framework/FileOpen.h"
#include "hostapi/PluginInterface.h"

namespace {

// Swatch files store big-endian 16-bit words.
uint16_t ReadBigEndian16(const unsigned char* bytes)
{
    return uint16_t((unsigned(bytes[0]) << 8) | unsigned(bytes[1]));
}

// File colour space ids.
constexpr uint16_t kFileRGB = 0;
constexpr uint16_t kFileHSB = 1;
constexpr uint16_t kFileCMYK = 2;
constexpr uint16_t kFileLab = 7;
constexpr uint16_t kFileGray = 8;

// Versions 0 and 1 are the plain list; version 2 files start with the same list and
// add a named copy after it, which we never read.
constexpr uint16_t kNewestVersion = 2;
constexpr std::size_t kEntryBytes = 10;

int16_t HighByte(uint16_t value)
{
    return int16_t(value >> 8);
}

} // namespace

CPSPalette::CPSPalette(const char* path)
{
    if (path == nullptr)
        return;
    // Hosts and older records hand over paths in the system's code page; palette discovery
    // keeps those that the code page cannot hold in UTF-8.
    std::filebuf file;
    if (!OpenFileBuf(file, path, PathEncoding::CodePageOrUtf8, std::ios::in))
        return;
    std::istream in(&file);
    Read(in);
}

CPSPalette::CPSPalette(std::istream& in)
{
    Read(in);
}

void CPSPalette::Read(std::istream& in)
{
    unsigned char header[4];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return;
    if (ReadBigEndian16(header) > kNewestVersion)
        return;
    const unsigned count = ReadBigEndian16(header + 2);

    // The count is not trusted: entries are appended as they are read, so a short file
    // costs only what it holds.
    for (unsigned n = 0; n < count; ++n) {
        unsigned char bytes[kEntryBytes];
        if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes))
            break;
        SwatchEntry entry;
        entry.colorSpace = ReadBigEndian16(bytes);
        for (int c = 0; c < 4; ++c)
            entry.components[c] = ReadBigEndian16(bytes + 2 + 2 * c);
        swatches.push_back(entry);
    }
    nextSwatch = 0;
}

void CPSPalette::NextSwatch(SwatchEntry& swatch)
{
    if (swatches.empty())
        return;
    if (nextSwatch >= swatches.size())
        nextSwatch = 0;
    swatch = swatches[nextSwatch++];
}

int16_t HostColorSpace(const SwatchEntry& swatch)
{
    switch (swatch.colorSpace) {
    case kFileRGB:
        return plugIncolorServicesRGBSpace;
    case kFileHSB:
        return plugIncolorServicesHSBSpace;
    case kFileCMYK:
        return plugIncolorServicesCMYKSpace;
    case kFileLab:
        return plugIncolorServicesLabSpace;
    case kFileGray:
        return plugIncolorServicesGraySpace;
    default:
        return -1;
    }
}

bool SwatchComponents(const SwatchEntry& swatch, int16_t out[4])
{
    const uint16_t* c = swatch.components;
    out[0] = out[1] = out[2] = out[3] = 0;
    switch (swatch.colorSpace) {
    case kFileRGB:
        out[0] = HighByte(c[0]);
        out[1] = HighByte(c[1]);
        out[2] = HighByte(c[2]);
        return true;
    case kFileHSB:
        // Hue runs 0..65535 over the full circle; the host wants degrees.
        out[0] = int16_t(c[0] / 182);
        out[1] = HighByte(c[1]);
        out[2] = HighByte(c[2]);
        return true;
    case kFileCMYK:
        out[0] = HighByte(c[0]);
        out[1] = HighByte(c[1]);
        out[2] = HighByte(c[2]);
        out[3] = HighByte(c[3]);
        return true;
    case kFileLab:
        // Lightness 0..10000; a and b are signed hundredths, -12800..12700.
        out[0] = int16_t(c[0] / 39);
        out[1] = int16_t(int16_t(c[1]) / 100 + 128);
        out[2] = int16_t(int16_t(c[2]) / 100 + 128);
        return true;
    case kFileGray:
        out[0] = int16_t(c[0] / 39);
        return true;
    default:
        return false;
    }
}
