/*
 * Treats the last interleaved plane as transparency when hasTransparency is set, and prepares
 * colours as a module's input handling asks: matting over a plain value, zapping clear pixels, or
 * dropping the transparency plane. Each routine does nothing to a document without transparency.
 */
#include "Document.h"

namespace pihost {

bool HasTransparentPixels(const Document& document)
{
    if (!document.hasTransparency)
        return false;
    const size_t planes = size_t(document.planes);
    // Starts at the first pixel's transparency byte and steps one pixel at a time.
    for (size_t i = planes - 1; i < document.pixels.size(); i += planes)
        if (document.pixels[i] != 255)
            return true;
    return false;
}

void MatColours(Document& document, uint8_t matte)
{
    if (!document.hasTransparency)
        return;
    const size_t planes = size_t(document.planes);
    for (size_t i = 0; i + planes <= document.pixels.size(); i += planes) {
        const unsigned alpha = document.pixels[i + planes - 1];
        for (size_t p = 0; p + 1 < planes; ++p) {
            uint8_t& value = document.pixels[i + p];
            // Rounded division: value 200, transparency 128 and matte 255 give (25600 + 32385 +
            // 127) / 255 = 227. The transparency plane itself is not changed.
            value = uint8_t((value * alpha + matte * (255u - alpha) + 127u) / 255u);
        }
    }
}

void ZapClearColours(Document& document, uint8_t value)
{
    if (!document.hasTransparency)
        return;
    const size_t planes = size_t(document.planes);
    for (size_t i = 0; i + planes <= document.pixels.size(); i += planes)
        if (document.pixels[i + planes - 1] == 0)
            for (size_t p = 0; p + 1 < planes; ++p)
                document.pixels[i + p] = value;
}

void DropTransparency(Document& document)
{
    if (!document.hasTransparency)
        return;
    const size_t planes = size_t(document.planes);
    size_t to = 0;
    // Compacts in place: the write position never passes the read position, so no byte is
    // overwritten before it is copied.
    for (size_t from = 0; from + planes <= document.pixels.size(); from += planes)
        for (size_t p = 0; p + 1 < planes; ++p)
            document.pixels[to++] = document.pixels[from + p];
    document.pixels.resize(to);
    document.pixels.shrink_to_fit();
    document.planes -= 1;
    document.hasTransparency = false;
}

namespace {

// The value a handling mats or zaps over; -1 for a handling that does neither.
int MatteOf(uint8_t handling)
{
    switch (handling) {
    case 2: case 6: return 0;
    case 3: case 7: return 128;
    case 4: case 8: return 255;
    default: return -1;
    }
}

} // namespace

bool IsInputHandlingOffered(uint8_t handling) { return handling == 1 || MatteOf(handling) >= 0; }

bool ApplyInputHandling(Document& document, uint8_t handling)
{
    if (handling == 1)
        return true;
    const int matte = MatteOf(handling);
    if (matte < 0)
        return false;
    // Handlings 2 to 4 mat every pixel; 6 to 8 change only fully clear pixels.
    if (handling <= 4)
        MatColours(document, uint8_t(matte));
    else
        ZapClearColours(document, uint8_t(matte));
    return true;
}

} // namespace pihost
