// BMP through stb's reader, the one format of it that pihost still reads.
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
    uint64_t pixelsEnd = 0; // where the last row ends
};

const char* CompressionName(uint32_t compression)
{
    switch (compression) {
    case 1: return "RLE8-compressed BMP files";
    case 2: return "RLE4-compressed BMP files";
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
    }
    if (planes != 1 || pixelsAt < kFileHeaderBytes + infoBytes) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    if (const char* name = CompressionName(header.compression)) {
        error = std::string("pihost does not read ") + name + " (it reads uncompressed BMP files)";
        return false;
    }
    if (header.compression != 0 && header.compression != 3) {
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
    header.pixelsEnd = pixelsAt + rowBytes * uint64_t(header.height);
    return true;
}

} // namespace

bool IsBmp(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

uint64_t BmpFileBytes(const uint8_t* bytes, size_t size)
{
    BmpHeader header;
    std::string ignored;
    return IsBmp(bytes, size) && ReadHeader(bytes, size, header, ignored) ? header.pixelsEnd : 0;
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
