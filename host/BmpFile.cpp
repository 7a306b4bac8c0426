// BMP: pages of runs (RLE8, RLE4) read here, the others through stb's reader, the one
// format of it that pihost still reads.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "ImageCodecs.h"

// stb's readers copy zero bytes from or to a null buffer, which the C library does not
// allow; their copies go through a version that skips those.
namespace {
void* CodecCopy(void* to, const void* from, size_t size) { return size == 0 ? to : std::memcpy(to, from, size); }
} // namespace
#define memcpy CodecCopy

#define STB_IMAGE_IMPLEMENTATION
// Files are read here, never by the codec, and of its formats only BMP, which no library
// of ours reads: crafted files make its other readers write past their tables (JPEG) or
// overflow their sizes (PNM).
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef memcpy

namespace pihost {
namespace {

constexpr size_t kFileHeaderBytes = 14;

uint32_t Le32(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }
uint16_t Le16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// What the headers say, read here rather than by the codec: it takes a top-down page's
// negative height for its size, and reads zeros past the end of a cut file.
struct BmpHeader {
    int64_t width = 0, height = 0; // the height is positive, also for a top-down page
    uint16_t bits = 0;
    uint32_t compression = 0;
    bool isRunLength = false;  // RLE8 or RLE4: rows of runs, of no fixed size
    uint64_t pixelsAt = 0;
    uint64_t pixelsEnd = 0;    // where the last row ends; for runs, where they start
    uint64_t paletteAt = 0;
    uint32_t paletteEntries = 0;
};

constexpr uint32_t kRle8 = 1, kRle4 = 2;

const char* CompressionName(uint32_t compression)
{
    switch (compression) {
    case 4: return "BMP files holding a JPEG";
    case 5: return "BMP files holding a PNG";
    case 6: return "BMP files with alpha bit fields";
    default: return nullptr;
    }
}

bool ReadHeader(const uint8_t* bytes, size_t size, BmpHeader& header, std::string& error)
{
    if (size < kFileHeaderBytes + 4) {
        error = "not a readable image: the file ends before the image does";
        return false;
    }
    const uint32_t pixelsAt = Le32(bytes + 10);
    const uint32_t infoBytes = Le32(bytes + kFileHeaderBytes);
    if (infoBytes != 12 && infoBytes != 40 && infoBytes != 56 && infoBytes != 108 && infoBytes != 124) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    if (size < kFileHeaderBytes + infoBytes) {
        error = "not a readable image: the file ends before the image does";
        return false;
    }
    const uint8_t* info = bytes + kFileHeaderBytes;
    uint16_t planes = 0;
    uint32_t coloursUsed = 0;
    if (infoBytes == 12) {
        header.width = Le16(info + 4);
        header.height = Le16(info + 6);
        planes = Le16(info + 8);
        header.bits = Le16(info + 10);
    } else {
        header.width = int32_t(Le32(info + 4));
        header.height = int32_t(Le32(info + 8));
        planes = Le16(info + 12);
        header.bits = Le16(info + 14);
        header.compression = Le32(info + 16);
        coloursUsed = Le32(info + 32);
    }
    if (planes != 1 || pixelsAt < kFileHeaderBytes + infoBytes) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    if (const char* name = CompressionName(header.compression)) {
        error = std::string("pihost does not read ") + name + " (it reads uncompressed BMP files)";
        return false;
    }
    header.isRunLength = header.compression == kRle8 || header.compression == kRle4;
    if (header.isRunLength && (header.bits != (header.compression == kRle8 ? 8 : 4) || header.height < 0)) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    if (!header.isRunLength && header.compression != 0 && header.compression != 3) {
        error = "pihost does not read BMP compression " + std::to_string(header.compression) +
                " (it reads uncompressed BMP files)";
        return false;
    }
    const uint16_t bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        error = "pihost does not read BMP files of " + std::to_string(bits) +
                " bits a pixel (it reads 1, 4, 8, 16, 24 and 32)";
        return false;
    }
    // A negative height is a page stored top row first.
    header.height = header.height < 0 ? -header.height : header.height;
    if (!CheckDocumentSize(header.width, header.height, error))
        return false;
    const uint64_t rowBytes = (uint64_t(header.width) * bits + 31) / 32 * 4;
    header.pixelsAt = pixelsAt;
    header.pixelsEnd = header.isRunLength ? pixelsAt : pixelsAt + rowBytes * uint64_t(header.height);
    header.paletteAt = kFileHeaderBytes + infoBytes;
    const uint32_t maxEntries = 1u << std::min<uint16_t>(bits, 8);
    header.paletteEntries = coloursUsed == 0 || coloursUsed > maxEntries ? maxEntries : coloursUsed;
    return true;
}

// Walks the runs of an RLE8 or RLE4 page, calling `put(x, y, index)` for each pixel in the
// page, rows counted from the bottom; false when the data ends before the page does.
// Pixels the runs skip are left alone.
template <class Put>
bool WalkRuns(const uint8_t* data, size_t size, const BmpHeader& header, Put put)
{
    const bool isRle4 = header.compression == kRle4;
    int64_t x = 0, y = 0;
    size_t at = 0;
    // Of `count` pixels from x on, those in the page: a long run past its edge costs nothing.
    auto inRow = [&](unsigned count) { return unsigned(std::clamp<int64_t>(header.width - x, 0, count)); };
    while (y < header.height) {
        if (size - at < 2)
            return false;
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) { // a run of one index, or of two alternating
            for (unsigned i = 0, n = inRow(count); i < n; ++i)
                put(x + i, y, isRle4 ? (i % 2 ? value & 15 : value >> 4) : value);
            x += count;
        } else if (value == 0) { // end of the row
            x = 0;
            ++y;
        } else if (value == 1) { // end of the page
            return true;
        } else if (value == 2) { // a move right and up
            if (size - at < 2)
                return false;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else { // indices as they stand, to a whole number of 16-bit words
            const size_t bytes = isRle4 ? (value + 1) / 2 : value, padded = (bytes + 1) / 2 * 2;
            if (size - at < padded)
                return false;
            for (unsigned i = 0, n = inRow(value); i < n; ++i)
                put(x + i, y, isRle4 ? (i % 2 ? data[at + i / 2] & 15 : data[at + i / 2] >> 4) : data[at + i]);
            x += value;
            at += padded;
        }
    }
    return true;
}

bool DecodeRuns(const uint8_t* bytes, size_t size, const BmpHeader& header, DocumentMode mode, Document& document,
                std::string& error)
{
    if (header.paletteAt + uint64_t(header.paletteEntries) * 4 > std::min<uint64_t>(size, header.pixelsAt) ||
        header.pixelsAt > size) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    if (mode == DocumentMode::CMYK) {
        error = "a CMYK document needs an image with four channels";
        return false;
    }
    // The runs are walked once before the page is allocated: a cut file costs nothing.
    const uint8_t* data = bytes + header.pixelsAt;
    const size_t dataBytes = size - size_t(header.pixelsAt);
    if (!WalkRuns(data, dataBytes, header, [](int64_t, int64_t, unsigned) {})) {
        error = "not a readable image: the file ends before the image does";
        return false;
    }
    Document decoded;
    decoded.width = int32_t(header.width);
    decoded.height = int32_t(header.height);
    decoded.planes = 3;
    decoded.imageMode = 3;
    decoded.fileFormat = FileFormat::BMP;
    if (!AllocatePixels(decoded, error))
        return false;
    // Indices past the palette are black; skipped pixels take the palette's first colour.
    uint8_t palette[256][3] = {};
    for (uint32_t i = 0; i < header.paletteEntries; ++i)
        for (int c = 0; c < 3; ++c)
            palette[i][c] = bytes[header.paletteAt + i * 4 + 2 - c];
    for (size_t i = 0; i < decoded.pixels.size(); i += 3)
        std::memcpy(&decoded.pixels[i], palette[0], 3);
    WalkRuns(data, dataBytes, header, [&](int64_t x, int64_t y, unsigned index) {
        std::memcpy(decoded.Pixel(int32_t(x), int32_t(header.height - 1 - y)), palette[index], 3);
    });
    document = std::move(decoded);
    return true;
}

} // namespace

bool IsBmp(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

uint64_t BmpFileBytes(const uint8_t* bytes, size_t size)
{
    BmpHeader header;
    std::string ignored;
    if (!IsBmp(bytes, size) || !ReadHeader(bytes, size, header, ignored) || header.isRunLength)
        return 0;
    return header.pixelsEnd;
}

bool ProbeBmpSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    BmpHeader header;
    std::string ignored;
    if (!ReadHeader(bytes, size, header, ignored))
        return false;
    width = int32_t(header.width);
    height = int32_t(header.height);
    return true;
}

bool DecodeBmp(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error)
{
    BmpHeader header;
    if (!ReadHeader(bytes, size, header, error))
        return false;
    if (header.isRunLength)
        return DecodeRuns(bytes, size, header, mode, document, error);
    if (header.pixelsEnd > size) {
        error = "not a readable image: the file ends before the image does";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    if (size > size_t(INT_MAX) || !stbi_info_from_memory(bytes, int(size), &width, &height, &channels)) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    if (mode == DocumentMode::CMYK && channels != 4) {
        error = "a CMYK document needs an image with four channels";
        return false;
    }
    const bool hasTransparency = mode == DocumentMode::RGB && channels == 4;
    const int planes = mode == DocumentMode::CMYK || hasTransparency ? 4 : 3;
    stbi_uc* data = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, planes);
    if (data == nullptr) {
        const char* reason = stbi_failure_reason();
        error = std::string("not a readable image: ") +
                (reason != nullptr && std::strcmp(reason, "outofmem") == 0 ? "not enough memory to decode it"
                                                                             : "the BMP data is damaged");
        return false;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(data, stbi_image_free);
    if (width != header.width || height != header.height) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    Document decoded;
    decoded.width = width;
    decoded.height = height;
    decoded.planes = planes;
    decoded.imageMode = mode == DocumentMode::CMYK ? 4 : 3;
    decoded.hasTransparency = hasTransparency;
    decoded.fileFormat = FileFormat::BMP;
    if (!AllocatePixels(decoded, error))
        return false;
    std::memcpy(decoded.pixels.data(), data, decoded.pixels.size());
    document = std::move(decoded);
    return true;
}

} // namespace pihost
