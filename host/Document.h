// A document as the stand-in host holds it: interleaved 8-bit planes, and what a host does
// with a layer's transparency.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pihost {

// The kinds of image file pihost reads; it writes PNG and TIFF.
enum class FileFormat { PNG, TIFF, BMP };

struct Document {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 3;
    int16_t imageMode = 3; // plugInModeRGBColor
    // The last plane is a layer's transparency (0 clear to 255 opaque), the others colour.
    bool hasTransparency = false;
    std::vector<uint8_t> pixels; // row after row, planes of a pixel adjacent
    // What the file it came from says that a written copy keeps: its format, and its
    // resolution in pixels per inch (0 when the file gives none), which print work needs.
    FileFormat fileFormat = FileFormat::PNG;
    double xDpi = 0;
    double yDpi = 0;

    uint8_t* Pixel(int32_t x, int32_t y) { return &pixels[(size_t(y) * width + x) * planes]; }
    const uint8_t* Pixel(int32_t x, int32_t y) const { return &pixels[(size_t(y) * width + x) * planes]; }
    int32_t ColourPlanes() const { return hasTransparency ? planes - 1 : planes; }
};

enum class DocumentMode { RGB, CMYK };

// The largest side a host record can describe (int16 coordinates).
constexpr int32_t kMaxDocumentSide = 32767;

// Whether any pixel is less than opaque.
bool HasTransparentPixels(const Document& document);

// Composites the colour planes over a plain `matte` value (255: white paper) by each
// pixel's transparency: value × a + matte × (255 − a), divided by 255 and rounded.
void MatColours(Document& document, uint8_t matte);
// Sets the colour planes of clear pixels (transparency 0) to `value`; others keep theirs.
void ZapClearColours(Document& document, uint8_t value);
// Removes the transparency plane (the colours stay as they are).
void DropTransparency(Document& document);

// Writes the document as an image file in the format its name asks for, whole or not at
// all (ImageFile.h has the rest of reading and writing).
bool WriteDocument(const std::string& path, const Document& document, std::string& error);

// Prepares a layer's colours as a module's input handling asks: 1 straight, 2 to 4 matted
// over black, grey or white, 6 to 8 clear pixels zapped to them. False for any other.
bool ApplyInputHandling(Document& document, uint8_t handling);
bool IsInputHandlingOffered(uint8_t handling);

} // namespace pihost
