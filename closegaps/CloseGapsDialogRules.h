// What the main dialog decides, apart from its window: which number fields it has and how
// they correct themselves, what OK stores, and the preview (the line art as the engine
// sees it, scaled down, with the closures drawn over it in a highlight colour).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CloseGaps.h"
#include "CloseGapsParams.h"

// The number fields, in tab order.
extern const int32_t kCloseGapsFields[3];

// The closures the settings would draw on `page`, or none when they are out of range.
std::vector<ClosureStroke> PreviewClosures(const PixelView& page, int32_t channelCount, int16_t imageMode,
                                           const CloseGapsParams& settings);

// A picture of 32-bit pixels (blue, green, red, unused), top row first.
struct PreviewPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t scale = 1; // page pixels per picture pixel, along each axis
    std::vector<uint32_t> pixels;
};

constexpr uint32_t kPreviewPaper = 0xFFFFFF;
constexpr uint32_t kPreviewLine = 0x000000;
constexpr uint32_t kPreviewClosure = 0xFF2020; // a red no line art has

// The page scaled down by the smallest whole factor that fits it into maxWidth by maxHeight:
// a picture pixel is line when any page pixel it covers is line, a closure when a pixel of
// a stroke falls in it or in a picture pixel beside it.
PreviewPicture DrawPreview(const PixelView& page, int32_t channelCount, int16_t imageMode, uint32_t lineLevel,
                           const std::vector<ClosureStroke>& strokes, int32_t maxWidth, int32_t maxHeight);

// The count shown under the preview, such as "3 gaps closed".
std::string ClosureCountText(std::size_t count);
