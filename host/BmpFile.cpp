// BMP through stb's reader, the one format of it that pihost still reads.
#include <climits>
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

bool IsBmp(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

bool ProbeBmpSize(const uint8_t* bytes, size_t size, int32_t& width, int32_t& height)
{
    int w = 0, h = 0, channels = 0;
    if (size > size_t(INT_MAX) || !stbi_info_from_memory(bytes, int(size), &w, &h, &channels))
        return false;
    width = w;
    height = h;
    return true;
}

bool DecodeBmp(const uint8_t* bytes, size_t size, DocumentMode mode, Document& document, std::string& error)
{
    int width = 0, height = 0, channels = 0;
    if (size > size_t(INT_MAX) || !stbi_info_from_memory(bytes, int(size), &width, &height, &channels)) {
        error = "not a readable image: the BMP header is damaged";
        return false;
    }
    if (!CheckDocumentSize(width, height, error))
        return false;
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
