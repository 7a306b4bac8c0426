#include "CloseGapsDialogRules.h"

#include <algorithm>

#include "CloseGapsDialogResources.h"
#include "framework/SettingsCodec.h"

const int32_t kCloseGapsFields[3] = {kCloseGapsMaxGapFieldId, kCloseGapsLineLevelFieldId, kCloseGapsMinAreaFieldId};

std::vector<ClosureStroke> PreviewClosures(const PixelView& page, int32_t channelCount, int16_t imageMode,
                                           const CloseGapsParams& settings)
{
    std::vector<ClosureStroke> strokes;
    CloseGapsJob job;
    job.image = page;
    job.channelCount = channelCount;
    job.imageMode = imageMode;
    job.settings = EngineSettings(settings);
    if (page.base == nullptr || page.width <= 0 || page.height <= 0 || !IsWithinRunLimits(CloseGapsParams::Codec(), &settings) ||
        !AreValid(job.settings))
        return strokes;
    FindClosures(job, nullptr, strokes);
    return strokes;
}

PreviewPicture DrawPreview(const PixelView& page, int32_t channelCount, int16_t imageMode, uint32_t lineLevel,
                           const std::vector<ClosureStroke>& strokes, int32_t maxWidth, int32_t maxHeight)
{
    PreviewPicture picture;
    if (page.base == nullptr || page.width <= 0 || page.height <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return picture;
    const int32_t scale = std::max((page.width + maxWidth - 1) / maxWidth, (page.height + maxHeight - 1) / maxHeight);
    picture.scale = std::max(scale, 1);
    picture.width = (page.width + picture.scale - 1) / picture.scale;
    picture.height = (page.height + picture.scale - 1) / picture.scale;
    picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height), kPreviewPaper);

    // Line as the engine reads it: the mean of the colour bytes (CMYK: the black plane's
    // byte) below the line level.
    const bool isCmyk = imageMode == plugInModeCMYKColor;
    const int32_t planes = isCmyk ? 1 : std::min(channelCount, 3);
    const int32_t firstPlane = isCmyk ? 3 : 0;
    const int32_t below = int32_t(lineLevel) * planes;
    for (int32_t y = 0; y < page.height; ++y) {
        const uint8_t* pixel = page.Row(y) + int64_t(firstPlane) * page.planeStep;
        uint32_t* row = &picture.pixels[std::size_t(y / picture.scale) * std::size_t(picture.width)];
        for (int32_t x = 0; x < page.width; ++x, pixel += page.columnStep) {
            int32_t sum = 0;
            for (int32_t k = 0; k < planes; ++k)
                sum += pixel[k * page.planeStep];
            if (sum < below)
                row[x / picture.scale] = kPreviewLine;
        }
    }
    // A closure is a few page pixels, often less than one picture pixel: each is marked
    // with the picture pixels around it too, so that it shows on a whole page.
    for (const ClosureStroke& stroke : strokes)
        ForEachStrokePixel(stroke, [&](int32_t x, int32_t y) {
            if (uint32_t(x) >= uint32_t(page.width) || uint32_t(y) >= uint32_t(page.height))
                return;
            const int32_t px = x / picture.scale, py = y / picture.scale;
            for (int32_t v = std::max(py - 1, 0); v <= std::min(py + 1, picture.height - 1); ++v)
                for (int32_t u = std::max(px - 1, 0); u <= std::min(px + 1, picture.width - 1); ++u)
                    picture.pixels[std::size_t(v) * std::size_t(picture.width) + std::size_t(u)] = kPreviewClosure;
        });
    return picture;
}

std::string ClosureCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " gap closed" : " gaps closed");
}
