#include "Document.h"

#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WINDOWS_UTF8
#define STBIW_WINDOWS_UTF8
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace pihost {

bool ReadDocument(const std::string& path, DocumentMode mode, Document& document, std::string& error)
{
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels)) {
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe == nullptr) {
            error = "cannot open the file";
        } else {
            std::fclose(probe);
            error = "not a readable image";
        }
        return false;
    }
    if (width > kMaxDocumentSide || height > kMaxDocumentSide) {
        error = "image is " + std::to_string(width) + " x " + std::to_string(height) +
                "; the largest side a host can pass is " + std::to_string(kMaxDocumentSide);
        return false;
    }
    if (mode == DocumentMode::CMYK && channels != 4) {
        error = "a CMYK document needs an image with four channels";
        return false;
    }
    const int planes = mode == DocumentMode::CMYK ? 4 : 3;
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, planes);
    if (data == nullptr) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return false;
    }
    document.width = width;
    document.height = height;
    document.planes = planes;
    document.imageMode = mode == DocumentMode::CMYK ? 4 : 3;
    document.pixels.assign(data, data + size_t(width) * height * planes);
    stbi_image_free(data);
    return true;
}

bool WriteDocument(const std::string& path, const Document& document, std::string& error)
{
    const int components = document.planes > 4 ? 4 : document.planes;
    std::vector<uint8_t> packed;
    const uint8_t* source = document.pixels.data();
    if (components != document.planes) {
        // Extra planes (such as a fifth CMYK plane) are not part of the image file.
        packed.resize(size_t(document.width) * document.height * components);
        for (size_t i = 0, n = size_t(document.width) * document.height; i < n; ++i)
            for (int k = 0; k < components; ++k)
                packed[i * components + k] = document.pixels[i * document.planes + k];
        source = packed.data();
    }
    if (!stbi_write_png(path.c_str(), document.width, document.height, components, source,
                        document.width * components)) {
        error = "cannot write the image";
        return false;
    }
    return true;
}

} // namespace pihost
