#include "AntiAliasCleanUp.h"

#include <cassert>

#include "hostapi/PluginInterface.h"

namespace {

// Walks the image with a running pointer and hands every pixel to `clean`.
template <class Clean>
void ForEachPixel(const PixelView& image, Clean clean)
{
    const int64_t columnStep = image.columnStep;
    const int64_t rowRest = image.rowBytes - int64_t(image.width) * columnStep;
    uint8_t* pixel = image.base;
    for (int32_t y = 0; y < image.height; ++y, pixel += rowRest)
        for (int32_t x = 0; x < image.width; ++x, pixel += columnStep)
            clean(pixel);
}

template <int kChannels>
void CleanUpRgb(const PixelView& image)
{
    const int64_t planeStep = image.planeStep;
    ForEachPixel(image, [planeStep](uint8_t* pixel) {
        int sum = 0;
        for (int k = 0; k < kChannels; ++k)
            sum += pixel[k * planeStep];
        const uint8_t v = sum >= 384 ? 255 : 0;
        for (int k = 0; k < kChannels; ++k)
            pixel[k * planeStep] = v;
    });
}

template <int kChannels>
void CleanUpCmyk(const PixelView& image)
{
    const int64_t planeStep = image.planeStep;
    ForEachPixel(image, [planeStep](uint8_t* pixel) {
        // 128 or less in the black byte is at least half ink: pure black, no colour ink.
        const uint8_t last = pixel[3 * planeStep] <= 128 ? 0 : 255;
        for (int k = 0; k < kChannels - 1; ++k)
            pixel[k * planeStep] = 255;
        pixel[(kChannels - 1) * planeStep] = last;
    });
}

} // namespace

void CleanUpAntiAliasing(const PixelView& image, int channelCount, int16_t imageMode)
{
    assert(channelCount >= 1 && channelCount <= 4);
    if (imageMode == plugInModeRGBColor) {
        switch (channelCount) {
        case 1: CleanUpRgb<1>(image); break;
        case 2: CleanUpRgb<2>(image); break;
        case 3: CleanUpRgb<3>(image); break;
        default: CleanUpRgb<4>(image); break;
        }
    } else if (imageMode == plugInModeCMYKColor && channelCount == 4) {
        // The black byte is the fourth channel; without it there is nothing to decide on.
        CleanUpCmyk<4>(image);
    }
}
