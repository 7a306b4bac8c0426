// A document as the stand-in host holds it: interleaved 8-bit planes, plus reading and
// writing it as an image file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pihost {

struct Document {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 3;
    int16_t imageMode = 3; // plugInModeRGBColor
    std::vector<uint8_t> pixels; // row after row, planes of a pixel adjacent

    uint8_t* Pixel(int32_t x, int32_t y) { return &pixels[(size_t(y) * width + x) * planes]; }
    const uint8_t* Pixel(int32_t x, int32_t y) const { return &pixels[(size_t(y) * width + x) * planes]; }
};

enum class DocumentMode { RGB, CMYK };

// The largest side a host record can describe (int16 coordinates).
constexpr int32_t kMaxDocumentSide = 32767;

// Reads a PNG (or any format the image reader knows). RGB documents take three planes;
// CMYK documents take the four channels of the file as the planes the host stores.
bool ReadDocument(const std::string& path, DocumentMode mode, Document& document, std::string& error);
bool WriteDocument(const std::string& path, const Document& document, std::string& error);

} // namespace pihost
