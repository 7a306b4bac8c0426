#include "SmallAreas.h"

#include <cstring>

#include "FillEngine.h"
#include "colour/PixelDistance.h"

bool IsSmallArea(uint32_t pixelCount, uint32_t width, uint32_t height, uint32_t limit,
                 bool measuresPixelCount)
{
    if (measuresPixelCount)
        return pixelCount <= limit;
    return width <= limit && height <= limit;
}

void FillEngine::RecordJoinSeed(int32_t x, int32_t y)
{
    joinSeeds.push_back(uint32_t(y) << 16 | (uint32_t(x) & 0xFFFFu));
}

void FillEngine::CheckSmallArea(int32_t x, int32_t y, const FillSettings& settings)
{
    if (!settings.flagAreas && !settings.joinAreas)
        return;
    const uint32_t width = uint32_t(areaRight - areaLeft + 1);
    const uint32_t height = uint32_t(areaBottom - areaTop + 1);
    auto isSmall = [&](uint32_t limit) {
        return IsSmallArea(areaPixelCount, width, height, limit, settings.measureArea);
    };
    const bool isFlagged = settings.flagAreas && isSmall(settings.flagSize);
    const bool isJoined = settings.joinAreas && isSmall(settings.joinSize);
    if (isJoined)
        RecordJoinSeed(x, y);
    if (!isFlagged && !isJoined)
        return;

    // The flag colour replaces the area's colour; a failed conversion leaves the area's
    // colour, which the area's own window then refuses.
    uint8_t flag[4];
    std::memcpy(flag, paintColor, sizeof flag);
    host->ConvertRGBColor(settings.flagColor, flag);
    // A flag colour inside the target window would be found again by the scan, and every
    // pixel of the area would start a fill of its own: the area keeps its colour.
    if (!IsOutsideWindow(flag))
        return;

    // The window holds exactly the area's colour while it is repainted.
    std::memcpy(windowLow, paintColor, sizeof windowLow);
    std::memcpy(windowHigh, paintColor, sizeof windowHigh);
    std::memcpy(paintColor, flag, sizeof paintColor);
    if (IsAcceptablePaint(paintColor))
        PaintFrom(x, y);
    SetTargetWindow(settings.fillColor, settings.tolerance);
}

void FillEngine::JoinSmallAreas(const FillSettings& settings)
{
    // The window holds exactly the flag colour: the marker of areas still waiting.
    SetTargetWindow(settings.flagColor, 0);
    // One search object for all seeds, so the rings one seed grows serve the next.
    CPixelDistance distance;
    for (const uint32_t seed : joinSeeds) {
        const int32_t x = int32_t(seed & 0xFFFFu);
        const int32_t y = int32_t(seed >> 16);
        distance.minDx = -x;
        distance.minDy = -y;
        distance.maxDx = image.width - 1 - x;
        distance.maxDy = image.height - 1 - y;

        int32_t dx = 0, dy = 0;
        for (bool hasOffset = distance.StartSearch(0, dx, dy); hasOffset;
             hasOffset = distance.NextOffset(dx, dy)) {
            const uint8_t* pixel = PixelAt(x + dx, y + dy);
            bool isZero = true;
            for (int k = 0; k < channelCount; ++k)
                isZero = isZero && pixel[k * image.planeStep] == 0;
            // Lines (all zero) and areas still in the flag colour are never taken.
            if (isZero || IsInWindow(pixel, image.planeStep, channelCount, windowLow, windowHigh))
                continue;
            for (int k = 0; k < channelCount && k < 4; ++k)
                paintColor[k] = pixel[k * image.planeStep];
            if (IsAcceptablePaint(paintColor)) {
                PaintFrom(x, y);
                break;
            }
        }
    }
}
